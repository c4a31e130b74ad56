"""The program on a Wayland session: Weston on its headless backend, with Xwayland beside it, so the
program sees both WAYLAND_DISPLAY and DISPLAY as on a GNOME or KDE Wayland login, and talks Wayland.

A Wayland compositor tells no client where its window is and lets none place itself; Weston's headless
backend has no input devices either, so nothing here is typed or clicked: pages act through their own
scripts, the program is ended with SIGTERM, and what it asked of the compositor comes from Weston's
protocol log.
"""

import os
import signal

from harness.util import wait_until
from harness.wayland import SCREEN_HEIGHT, SCREEN_WIDTH, WaylandDesktop

DESKTOP = WaylandDesktop

# Runs the page's calls through the page channel in order and reports each outcome, with the page's
# width after each, which a zoom shrinks.
COMMANDS_SCRIPT = """
(async function () {
  var results = [];
  var calls = [{command: 'set_page_zoom', args: [2]}, {command: 'open_devtools'}];
  for (var i = 0; i < calls.length; i++) {
    try {
      await window.webkit.messageHandlers.kavetta.postMessage(calls[i]);
      results.push({ok: true, innerWidth: innerWidth});
    } catch (error) {
      results.push({ok: false, message: String(error && error.message), innerWidth: innerWidth});
    }
  }
  e2eReport('commands', {before: e2eBefore, results: results});
})();
"""


def configure(h):
    h.site.page("/", title="Staff home", body="<p>Welcome</p>")
    h.desktop.mark()


def start_natively(h, page_title="Staff home"):
    """Starts the program as a Wayland session would and waits for its window and the page's load. A
    window-state file is a sign of earlier use, which keeps an installation on the alternate site."""
    host = h.alternate_host if h.read_window_state() else h.primary_host
    app = h.start_app()
    toplevel = h.desktop.wait_for_toplevel(h.app_id)
    load = h.wait_for_report("load", match=lambda r: r["host"] == host and r["data"]["title"] == page_title)
    h.desktop.wait_for_toplevel_title(toplevel, page_title)
    return app, toplevel, load


def window_width(h, toplevel):
    """The width of the window's visible part as the program last set it (its content width: the
    title bar and menu bar are above the content, not beside it)."""
    return wait_until("a window geometry", lambda: h.desktop.window_geometries(toplevel))[-1][2]


def test_starts_as_a_wayland_client_and_shows_the_site(h):
    h.step("start with both WAYLAND_DISPLAY and DISPLAY set")
    app, toplevel, load = start_natively(h)
    h.expect(h.desktop.toplevel_titles(toplevel)[0] == "Kavetta",
             f"the window's first title is {h.desktop.toplevel_titles(toplevel)}")
    bridge = load["data"]["bridge"]
    h.expect(bridge.get("version") == "1.1.0" and bridge.get("site") == h.primary_site and bridge.get("frozen"),
             f"the site's page sees {bridge}")
    h.expect(window_width(h, toplevel) == 1280, f"window geometries {h.desktop.window_geometries(toplevel)}")
    h.step("no window on the X server: the program did not fall back to Xwayland")
    h.expect(h.desktop.windows(pid=app.pid) == [], "the program made a window on Xwayland")
    h.expect(len(h.desktop.toplevels(h.app_id)) == 1, f"windows: {h.desktop.toplevels(h.app_id)}")


def test_page_commands_work_and_others_are_refused(h):
    h.site.page("/", title="Commands", script="var e2eBefore = innerWidth;\n" + COMMANDS_SCRIPT)
    h.step("the site's page runs a permitted and a refused command")
    start_natively(h, "Commands")
    report = h.wait_for_report("commands")["data"]
    zoom, refused = report["results"]
    h.expect(zoom["ok"] and abs(zoom["innerWidth"] * 2 - report["before"]) <= 2,
             f"set_page_zoom 2: {zoom}, width before {report['before']}")
    h.expect(refused == {"ok": False, "message": "Command open_devtools not allowed by ACL",
                         "innerWidth": zoom["innerWidth"]}, f"open_devtools: {refused}")


def record(width, height, x, y, prev_x, prev_y, maximized):
    return {"width": width, "height": height, "x": x, "y": y, "prev_x": prev_x, "prev_y": prev_y,
            "maximized": maximized, "visible": True, "decorated": True, "fullscreen": False}


def test_saved_size_is_restored(h):
    h.write_window_state({"main": record(1000, 700, 300, 200, 300, 200, False)})
    h.step("start with a saved size and position")
    _, toplevel, load = start_natively(h)
    h.expect(window_width(h, toplevel) == 1000, f"window geometries {h.desktop.window_geometries(toplevel)}")
    h.expect(load["data"]["innerWidth"] == 1000, f"the page is {load['data']['innerWidth']} wide")
    h.expect(h.desktop.toplevel_requests(toplevel, "set_maximized") == [], "the window asked to be maximised")


def test_saved_maximised_state_is_restored(h):
    h.write_window_state({"main": record(1000, 700, 300, 200, 310, 210, True)})
    h.step("start with a record saved maximised")
    _, toplevel, _ = start_natively(h)
    h.expect(h.desktop.toplevel_requests(toplevel, "set_maximized"), "the window never asked to be maximised")
    h.step("the compositor gives it the whole width of the screen")
    wait_until("the maximised width", lambda: window_width(h, toplevel) == SCREEN_WIDTH)


# What the state file holds after a run ended by SIGTERM: the size and maximised state from the run, and
# the position as it was on file, since the compositor never told the program where its window was.
QUIT_CASES = [
    ("position_saved_on_x11_is_kept", record(1000, 700, 300, 200, 310, 210, False),
     record(1000, 700, 300, 200, 310, 210, False)),
    ("maximised_window_keeps_its_positions", record(1000, 700, 300, 200, 310, 210, True),
     record(1000, 700, 300, 200, 310, 210, True)),
    # A first start has no position to keep: the window is recorded centred on the screen, so that a
    # later start on an X11 session opens it there.
    ("first_start_is_recorded_centred", None,
     record(1280, 800, (SCREEN_WIDTH - 1280) // 2, (SCREEN_HEIGHT - 800) // 2, (SCREEN_WIDTH - 1280) // 2,
            (SCREEN_HEIGHT - 800) // 2,
            False)),
]


def _quit_case(saved, expected):
    def test(h):
        if saved:
            h.write_window_state({"main": saved})
        h.step("start, then end the program with SIGTERM as a session's log-out does")
        app, toplevel, _ = start_natively(h)
        if saved and saved["maximized"]:
            wait_until("the maximised width", lambda: window_width(h, toplevel) == SCREEN_WIDTH)
        app.process.send_signal(signal.SIGTERM)
        status = app.wait()
        h.expect(status == 0, f"the program ended with status {status}")
        h.expect(h.read_window_state() == {"main": expected}, f"the state file holds {h.read_window_state()}")
    return test


for _name, _saved, _expected in QUIT_CASES:
    globals()[f"test_state_file_after_sigterm_{_name}"] = _quit_case(_saved, _expected)


# The tests after this one run on the compositor that replaced the lost one.
def test_a_lost_display_keeps_what_the_program_knew(h):
    h.step("a first start, then the compositor ends at once, as a crash does")
    app, _, _ = start_natively(h)
    h.desktop.replace_compositor()
    status = app.wait()
    h.expect(status == 1, f"the program ended with status {status}")
    h.step("the state file holds the window as the run knew it, and the socket file is gone")
    centred = ((SCREEN_WIDTH - 1280) // 2, (SCREEN_HEIGHT - 800) // 2)
    h.expect(h.read_window_state() == {"main": record(1280, 800, *centred, *centred, False)},
             f"the state file holds {h.read_window_state()}")
    h.expect(not os.path.lexists(h.socket_path), f"the socket file {h.socket_path} was left behind")


def test_second_launch_hands_over_and_exits_0(h):
    h.step("start the running copy")
    first, _, _ = start_natively(h)
    h.step("a second launch, from another folder with arguments")
    second = h.start_app(args=["--ignored", "https://elsewhere.example/"], cwd="/")
    h.expect(second.wait(15) == 0, f"the second launch ended with status {second.returncode}")
    h.expect(second.stderr().strip() == "", f"the second launch wrote: {second.stderr_tail()}")
    h.expect(first.running(), "the running copy ended")
    h.expect(len(h.desktop.toplevels(h.app_id)) == 1, f"windows: {h.desktop.toplevels(h.app_id)}")


def test_through_xwayland_when_told(h):
    h.step("start with GDK_BACKEND=x11")
    h.start_on_page("Staff home", env={"GDK_BACKEND": "x11"})
    h.expect(h.desktop.toplevels(h.app_id) == [], "the program made a Wayland window of its own")



def _descendants(pid):
    children = []
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/children") as listed:
            children += [int(child) for child in listed.read().split()]
    return children + [grandchild for child in children for grandchild in _descendants(child)]


def test_a_launchs_activation_tokens_are_not_handed_on(h):
    h.step("start with a launcher's activation token and startup id")
    env = {"XDG_ACTIVATION_TOKEN": "token-of-this-launch", "DESKTOP_STARTUP_ID": "id-of-this-launch"}
    app = h.start_app(env=env)
    h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Staff home")
    h.step("the processes it has started (the web engine's among them) see neither")
    started = _descendants(app.pid)
    h.expect(started, "the program started no process")
    for pid in started:
        with open(f"/proc/{pid}/environ", "rb") as environ:
            names = {entry.split(b"=", 1)[0] for entry in environ.read().split(b"\0")}
        h.expect(not names & {b"XDG_ACTIVATION_TOKEN", b"DESKTOP_STARTUP_ID"},
                 f"process {pid} was given {sorted(names & {b'XDG_ACTIVATION_TOKEN', b'DESKTOP_STARTUP_ID'})}")
