"""The web process behind a window ends unexpectedly (killed here, as a crash or the kernel's memory
killer would): the window shows its page again by itself, and the main window stops on the loader's retry
block after three ends within a minute. The program's other windows and the window-state file stay as
they were. Also: programs the launcher starts do not inherit the program's own tuning of the web engine."""

import os
import signal
import time

from harness import Response, page_html, wait_until
from test_everyday import HEIGHT_WATCH
from test_local_content import LOADER_TITLE, _loader_look, _shows_loader, _shows_retry_block

OPEN_POPUP = "window.open('/popup', '', 'width=500,height=400');"


def configure(h):
    h.site.page("/", title="Staff home", host=h.primary_host, on_click=OPEN_POPUP)
    h.site.page("/popup", title="Pop-up page", host=h.primary_host)


def _descendants(pid):
    """The processes below `pid`, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parent = int(stat.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def _web_processes(app):
    def comm(pid):
        try:
            with open(f"/proc/{pid}/comm") as name:
                return name.read().strip()
        except OSError:
            return ""
    return [pid for pid in _descendants(app.pid) if comm(pid).startswith("WebKitWebProces")]


def _kill_web_process(h, app):
    """Kills the one web process of the app and waits until a new one runs in its place."""
    before = wait_until("the app's web process", lambda: _web_processes(app) or None)
    h.expect(len(before) == 1, f"expected one web process, found {before}")
    os.kill(before[0], signal.SIGKILL)
    return before[0]


def _loads(h, title):
    return h.site.reports("load", match=lambda r: r["top"] and r["data"]["title"] == title)


def _wait_for_new_load(h, title, seen):
    return wait_until(f"a new load of {title!r}", lambda: len(_loads(h, title)) > seen or None, timeout=30)


def test_killed_under_a_site_page_the_windows_show_their_pages_again_and_nothing_else_changes(h):
    h.step("starting on the site's page and opening a pop-up, which shares the main window's web process")
    app, main = h.start_on_page("Staff home")
    h.click_page(main)
    popup = h.wait_for_new_window(app, [main])
    h.wait_for_title(popup, "Pop-up page")
    geometries = {w: h.geometry(w) for w in (main, popup)}
    h.expect(not os.path.exists(h.window_state_path), "the window-state file exists before any exit")

    def expect_untouched():
        h.expect(app.running(), f"the app ended: {app.stderr_tail()}")
        h.expect(sorted(h.desktop.windows(app.pid, visible=True)) == sorted([main, popup]),
                 f"the windows changed: {h.desktop.windows(app.pid)}")
        now = {w: h.geometry(w) for w in (main, popup)}
        h.expect(now == geometries, f"a window moved or changed size: {geometries} -> {now}")
        h.expect(not os.path.exists(h.window_state_path), "the window-state file was written")

    h.step("killing the shared web process: both windows show their pages again")
    main_loads, popup_loads = len(_loads(h, "Staff home")), len(_loads(h, "Pop-up page"))
    _kill_web_process(h, app)
    _wait_for_new_load(h, "Staff home", main_loads)
    _wait_for_new_load(h, "Pop-up page", popup_loads)
    h.wait_for_title(main, "Staff home")
    h.wait_for_title(popup, "Pop-up page")
    expect_untouched()

    h.step("each window now has a process of its own: killing one reloads that window alone")
    processes = wait_until("a web process per window", lambda: (lambda found: found if len(found) == 2 else None)(
        _web_processes(app)))
    main_loads, popup_loads = len(_loads(h, "Staff home")), len(_loads(h, "Pop-up page"))
    os.kill(max(processes), signal.SIGKILL)
    wait_until("one window to load its page again", lambda: (len(_loads(h, "Staff home")) > main_loads)
               or (len(_loads(h, "Pop-up page")) > popup_loads) or None, timeout=30)
    time.sleep(2)
    reloaded = [title for title, seen in (("Staff home", main_loads), ("Pop-up page", popup_loads))
                if len(_loads(h, title)) > seen]
    h.expect(len(reloaded) == 1, f"windows that loaded their page again: {reloaded}")
    expect_untouched()

    h.step("the reloaded page answers a click again (it is alive, not a picture)")
    known = h.desktop.windows(app.pid, visible=True)
    h.click_page(main)
    h.wait_for_new_window(app, known)


def _page_height_after(h, mark):
    """The page's viewport height as it last told it after `mark`, by its load or a change."""
    heights = [r["data"]["innerHeight"] if r["kind"] == "load" else r["data"] for r in h.site.reports(after=mark)
               if r["kind"] in ("load", "height") and r["top"]]
    return heights[-1] if heights else None


def test_killed_under_a_page_shown_full_screen_the_window_leaves_full_screen_and_escape_works_again(h):
    h.site.page("/", title="Full", host=h.primary_host, script=HEIGHT_WATCH,
                on_click="document.documentElement.requestFullscreen();")
    app, window = h.start_on_page("Full")
    windowed = h.wait_for_report("load")["data"]["innerHeight"]
    screen_height = 1080

    def shows_height(mark, height):
        wait_until(f"the page to be {height} high", lambda: _page_height_after(h, mark) == height)

    h.step("showing the page full screen from its own click")
    mark = h.report_mark()
    h.click_page(window)
    shows_height(mark, screen_height)

    h.step("killing the web process: the page comes back in the window with its menu bar")
    mark = h.report_mark()
    _kill_web_process(h, app)
    h.wait_for_report_after(mark, "load")
    wait_until("the window to leave full screen", lambda: "FULLSCREEN" not in h.wm_state(window))
    shows_height(mark, windowed)

    # The page's own requestFullscreen() is not tried again: WebKitGTK never settles it in a view whose
    # process ended in full screen, with or without the program.
    h.step("entering full screen by F11 and leaving it by Escape")
    mark = h.report_mark()
    h.key(window, "F11")
    shows_height(mark, screen_height)
    mark = h.report_mark()
    h.key(window, "Escape")
    shows_height(mark, windowed)


def _reload_from_the_page_menu(h, window):
    """Chooses Reload, by its mnemonic, from the web view's own menu over the page's empty lower corner."""
    geometry = h.geometry(window)
    h.click(window, 20, geometry.height - 20, button=3)
    h.screenshot("page-menu")
    h.desktop._x("xdotool", "key", "r")


# The ways that try the site again from the retry block the main window was left on: the block's own
# button, and the menu's Reload and the web view's own, either of which would otherwise show the block
# again.
RETRY_KEYS = [
    ("return_on_its_button", lambda h, window: h.key(window, "Return")),
    ("reload", lambda h, window: h.key(window, "ctrl+r")),
    ("the_page_menus_reload", _reload_from_the_page_menu),
]


def _three_kills_test(retry):
    def test(h):
        h.step("starting on the site's page")
        app, main = h.start_on_page("Staff home")

        for kill in (1, 2):
            h.step(f"killing the web process ({kill}): the page comes back")
            loads = len(_loads(h, "Staff home"))
            _kill_web_process(h, app)
            _wait_for_new_load(h, "Staff home", loads)

        h.step("killing it a third time: the loader with its retry block, and no attempt of its own")
        requests = len(h.site.requests(host=h.primary_host, path="/"))
        _kill_web_process(h, app)
        h.wait_for_title(main, LOADER_TITLE, timeout=30)
        look = wait_until("the retry block on screen",
                          lambda: (lambda seen: seen if _shows_loader(seen) and _shows_retry_block(seen) else None)(
                              _loader_look(h, main)), timeout=10)
        h.screenshot("given-up")
        h.site.expect_no_request(host=h.primary_host, path="/",
                                 match=lambda r: r in h.site.requests(host=h.primary_host, path="/")[requests:])
        h.expect(_shows_retry_block(_loader_look(h, main)), f"the retry block went away: {look}")

        h.step("trying again from the retry block opens the site")
        retry(h, main)
        h.wait_for_title(main, "Staff home", timeout=30)
    return test


for _name, _retry in RETRY_KEYS:
    globals()[f"test_three_kills_within_a_minute_leave_the_main_window_on_the_loader_until_{_name}"] = \
        _three_kills_test(_retry)


def test_killed_under_the_loader_the_loader_comes_back_and_tries_again(h):
    h.site.route("/", Response(delay=None), host=h.primary_host)

    h.step("starting against a site that does not answer")
    app = h.start_app()
    main = h.wait_for_window(app)
    h.wait_for_request(host=h.primary_host, path="/")
    wait_until("the loader on screen", lambda: _shows_loader(_loader_look(h, main)) or None)

    h.step("killing the web process under the loader")
    _kill_web_process(h, app)
    wait_until("a second attempt at the site", lambda: len(h.site.requests(host=h.primary_host, path="/")) >= 2
               or None, timeout=30)
    look = wait_until("the loader on screen again",
                      lambda: (lambda seen: seen if _shows_loader(seen) else None)(_loader_look(h, main)))
    h.screenshot("loader-again")
    h.expect(h.window_name(main) == LOADER_TITLE, f"the window shows {h.window_name(main)!r}")

    h.step("the site answers, and the retry block's Return reaches it")
    h.site.route("/", Response(body=page_html("Staff home")), host=h.primary_host)
    wait_until("the retry block on screen", lambda: _shows_retry_block(_loader_look(h, main)) or None, timeout=30)
    h.key(main, "Return")
    h.wait_for_title(main, "Staff home", timeout=30)
    h.expect(look is not None, "no look")


def test_launched_programs_do_not_inherit_the_programs_compositing_setting(h):
    h.site.link_page("/", ["https://other.example/elsewhere"], title="Links", host=h.primary_host)

    h.step("starting on a page with a link to another website, and clicking it")
    app, main = h.start_on_page("Links")
    h.click(main, 100, 100)
    h.wait_for_launch(lambda argv: argv[-1] == "https://other.example/elsewhere")

    h.step("checking the launched program's environment")
    environment = h.launch_environments()[-1]
    ours = {name: value for name, value in environment.items() if name.startswith("WEBKIT_")}
    h.expect(not ours, f"the launched program inherited {ours}")
    h.expect(environment.get("HOME") == h.home, "the launched program lost the user's environment")


# Each page asks the page channel for something harmless once it has loaded and reports the answer.
CHANNEL_CHECK = """
addEventListener('load', function () {
  window.webkit.messageHandlers.kavetta.postMessage({command: 'set_page_zoom', args: [1]})
    .then(function () { e2eReport('channel', {title: document.title, ok: true}); },
          function (error) { e2eReport('channel', {title: document.title, ok: false, message: String(error)}); });
});
"""


def test_after_a_kill_each_window_keeps_its_own_bridge_object_and_page_channel(h):
    # A window-state file without the marker makes the start choose the alternate site, whose main
    # window's bridge object differs from the one every pop-up gets.
    h.write_window_state({})
    h.site.page("/", title="Alternate home", host=h.alternate_host, on_click=OPEN_POPUP, script=CHANNEL_CHECK)
    h.site.page("/popup", title="Alternate pop-up", host=h.alternate_host, script=CHANNEL_CHECK)

    def seen(title, after):
        report = wait_until(f"a load of {title!r}", lambda: next(iter(
            h.site.reports("load", match=lambda r: r["top"] and r["data"]["title"] == title)[after:]), None),
            timeout=30)
        channel = wait_until(f"the channel's answer in {title!r}", lambda: next(iter(
            h.site.reports("channel", match=lambda r: r["data"]["title"] == title)[after:]), None), timeout=30)
        return report["data"]["bridge"].get("site"), channel["data"]["ok"]

    h.step("starting on the alternate site and opening a pop-up")
    app, main = h.start_on_page("Alternate home", host=h.alternate_host)
    h.click_page(main)
    popup = h.wait_for_new_window(app, [main])
    h.wait_for_title(popup, "Alternate pop-up")
    expected = {"Alternate home": (h.alternate_site, True), "Alternate pop-up": (h.primary_site, True)}
    before = {title: seen(title, 0) for title in expected}
    h.expect(before == expected, f"before the kill the windows saw {before}")

    for kill in (1, 2):
        h.step(f"killing the web process ({kill}): each window sees its own site and has its channel again")
        loads = {title: len(_loads(h, title)) for title in expected}
        channels = {title: len(h.site.reports("channel", match=lambda r, t=title: r["data"]["title"] == t))
                    for title in expected}
        processes = wait_until("the app's web processes", lambda: _web_processes(app) or None)
        for pid in processes:
            os.kill(pid, signal.SIGKILL)
        after = {}
        for title in expected:
            _wait_for_new_load(h, title, loads[title])
            report = _loads(h, title)[loads[title]]
            channel = wait_until(f"the channel's answer in {title!r}", lambda t=title: next(iter(
                h.site.reports("channel", match=lambda r: r["data"]["title"] == t)[channels[t]:]), None),
                timeout=30)
            after[title] = (report["data"]["bridge"].get("site"), channel["data"]["ok"])
        h.expect(after == expected, f"after kill {kill} the windows saw {after}")
