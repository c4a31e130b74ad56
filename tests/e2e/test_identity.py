"""What the program says of itself: its answers to --help and --version, given before anything starts,
and its windows' icon, which the icon theme gives by the application identifier, with the compiled-in
picture standing in where no theme has it."""

import glob
import os
import struct
import zlib

from Xlib import X, display

from harness import E2ESkip, wait_until

VERSION = "Kavetta 1.1.0\n"
USAGE = "Usage: Kavetta [--help | --version]\n"
# The mark's teal, which fills its square above the two curves.
TEAL = (0x13, 0x8C, 0x77)
RED = (0xFF, 0x00, 0x00)


def configure(h):
    h.site.page("/", title="Staff home")


def _ask(h, args, env=None):
    """Runs one launch to its end; returns (status, standard output, standard error)."""
    app = h.start_app(args, env)
    status = app.wait()
    return status, app.stdout(), app.stderr()


def test_help_and_version_answer_at_once_without_a_display(h):
    no_display = {"DISPLAY": None, "WAYLAND_DISPLAY": None}
    for option, expected in (("--version", VERSION), ("--help", USAGE)):
        h.step(f"{option} with no display to open")
        status, out, err = _ask(h, [option], no_display)
        h.expect(status == 0 and out.startswith(expected) and err == "",
                 f"{option} ended with status {status}, printing {out!r} and {err!r}")
    h.expect(not os.path.lexists(h.socket_path), "answering took the single-instance socket path")
    h.expect(not os.path.exists(h.config_dir), "answering made the configuration directory")

    h.step("a plain start with no display still fails as it always has")
    status, out, err = _ask(h, [], no_display)
    h.expect(status != 0 and "Kavetta could not start" in err, f"status {status}, {err!r}")


def test_a_running_copy_hears_of_neither_and_other_arguments_still_hand_over(h):
    app, window = h.start_on_page("Staff home")
    h.step("asking for the version while a copy runs")
    # A launch that handed over would end with status 0 as well, but print nothing.
    status, out, err = _ask(h, ["--version"])
    h.expect((status, out, err) == (0, VERSION, ""), f"status {status}, printing {out!r} and {err!r}")

    h.step("a launch whose options come after -- hands over as any launch does")
    h.minimize(window)
    wait_until("the main window to be minimised", lambda: h.is_minimized(window))
    status, out, err = _ask(h, ["--", "--help", "--version"])
    h.expect((status, out) == (0, ""), f"status {status}, printing {out!r} and {err!r}")
    wait_until("the main window to come back in front",
               lambda: not h.is_minimized(window) and h.is_viewable(window))
    h.quit(app, window)


def _window_icons(h, window):
    """The window's _NET_WM_ICON: {(width, height): [ARGB pixel, ...]}."""
    connection = display.Display(h.desktop.env["DISPLAY"])
    try:
        atom = connection.intern_atom("_NET_WM_ICON")
        found = connection.create_resource_object("window", window).get_full_property(atom, X.AnyPropertyType)
    finally:
        connection.close()
    data = list(found.value) if found else []
    icons = {}
    while len(data) >= 2:
        width, height = data[0], data[1]
        icons[(width, height)] = data[2:2 + width * height]
        data = data[2 + width * height:]
    return icons


def _colour(icons, size, x, y):
    pixel = icons[(size, size)][y * size + x]
    return (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF


def _near(colour, expected):
    return all(abs(a - b) <= 8 for a, b in zip(colour, expected))


def _icons_of_a_start(h, env=None):
    app = h.start_app(env=env)
    window = h.wait_for_window(app)
    icons = wait_until("the window to have an icon", lambda: _window_icons(h, window))
    h.quit(app, window)
    return icons


def test_without_a_themed_icon_the_window_has_the_compiled_in_one(h):
    installed = [path for base in ("/usr/local/share", "/usr/share")
                 for path in glob.glob(f"{base}/icons/*/*/apps/{h.app_id}.*")]
    if installed:
        raise E2ESkip(f"this machine's icon theme has the program's icon: {installed[0]}")
    icons = _icons_of_a_start(h)
    h.expect(list(icons) == [(32, 32)], f"the window's icons have the sizes {list(icons)}")
    h.expect(_near(_colour(icons, 32, 16, 4), TEAL), f"the icon's top is {_colour(icons, 32, 16, 4)}")


def test_the_installed_icons_are_the_windows_by_the_application_identifier(h):
    share = os.path.join(os.path.dirname(os.path.dirname(os.path.realpath(h.binary))), "share")
    h.expect(os.path.exists(f"{share}/icons/hicolor/scalable/apps/{h.app_id}.svg"), f"no icons in {share}")
    icons = _icons_of_a_start(h, {"XDG_DATA_DIRS": f"{share}:/usr/local/share:/usr/share"})
    big = max(size for size, _ in icons)
    h.expect(len(icons) > 1 and big >= 128, f"the window's icons have the sizes {list(icons)}")
    h.expect(_near(_colour(icons, big, big // 2, big // 8), TEAL), "the largest icon is not the mark")


def _write_png(path, size, colour):
    rows = b"".join(b"\0" + bytes(colour) * size for _ in range(size))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def test_a_users_icon_theme_replaces_the_icon(h):
    _write_png(os.path.join(h.data_home, "icons", "hicolor", "48x48", "apps", f"{h.app_id}.png"), 48, RED)
    icons = _icons_of_a_start(h)
    h.expect((48, 48) in icons and _near(_colour(icons, 48, 24, 24), RED),
             f"the window's icons have the sizes {list(icons)}, not the user's red one")
