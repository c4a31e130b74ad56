"""What a person expects of a browser window, on the site's terms: find in page, zoom, the browsers' keys
and mouse buttons, and the menus' mnemonics."""

import json
import time

from harness import E2EFailure, wait_until
from harness.accessibility import accessible_tree, start_accessibility_bus

# Reports the page's viewport width each time it changes: a zoom shows in it at the next layout.
WIDTH_WATCH = """
var e2eWidth = innerWidth;
setInterval(function () {
  if (innerWidth !== e2eWidth) { e2eWidth = innerWidth; e2eReport('width', innerWidth); }
}, 50);
"""

# Asks for the zoom factor each click names next, and reports how each call came back.
ZOOM_CALLS = """
var e2eFactors = %s;
var e2eCall = 0;
function e2eNextZoom() {
  var factor = e2eFactors[e2eCall++];
  window.webkit.messageHandlers.kavetta.postMessage({command: 'set_page_zoom', args: [factor]}).then(
    function () { e2eReport('zoom call', {factor: String(factor), ok: true}); },
    function (error) { e2eReport('zoom call', {factor: String(factor), ok: false, message: error.message}); });
}
"""




def _width_at(h, mark, full_width, level):
    """Waits until the page reports the width it has at zoom `level`, after `mark`."""
    expected = full_width / level
    report = h.wait_for_report_after(mark, "width", match=lambda r: abs(r["data"] - expected) <= 2)
    return report["data"]


def _open_zoom_page(h, factors=()):
    h.site.page("/", title="Zoom", body="<p>Zoom test page</p>", script=WIDTH_WATCH + ZOOM_CALLS % json.dumps(factors),
                on_click="e2eNextZoom();")
    app, window = h.start_on_page("Zoom")
    full_width = h.wait_for_report("load")["data"]["innerWidth"]
    return app, window, full_width


# Each step: what is pressed (xdotool key names, or "menu" with the mnemonics after Alt+V), and the
# level the page is then shown at. Each step starts from the level the step before it left.
ZOOM_KEYS = [
    ("Ctrl+plus", ["ctrl+plus"], 1.1),
    ("Ctrl+=", ["ctrl+equal"], 1.2),
    ("Ctrl+keypad plus", ["ctrl+KP_Add"], 1.33),
    ("Ctrl+minus", ["ctrl+minus"], 1.2),
    ("Ctrl+keypad minus", ["ctrl+KP_Subtract"], 1.1),
    ("Ctrl+0", ["ctrl+0"], 1.0),
    ("View, Zoom In", ["alt+v", "i"], 1.1),
    ("Ctrl+keypad 0", ["ctrl+KP_0"], 1.0),
    ("View, Zoom Out", ["alt+v", "o"], 0.9),
    ("View, Actual Size", ["alt+v", "a"], 1.0),
]


def test_zoom_keys_and_menu_items_step_the_pages_level(h):
    app, window, full_width = _open_zoom_page(h)
    for name, keys, level in ZOOM_KEYS:
        h.step(f"pressing {name}")
        mark = h.report_mark()
        h.key(window, *keys)
        _width_at(h, mark, full_width, level)


def test_control_and_the_wheel_zoom(h):
    app, window, full_width = _open_zoom_page(h)
    geometry = h.geometry(window)
    for button, level in (("4", 1.1), ("4", 1.2), ("5", 1.1)):
        h.step(f"turning the wheel ({'up' if button == '4' else 'down'}) with Control held")
        mark = h.report_mark()
        h.activate(window)
        h.desktop._x("xdotool", "mousemove", "--window", str(window), str(geometry.width // 2),
                     str(geometry.height // 2), "keydown", "ctrl", "click", button, "keyup", "ctrl")
        _width_at(h, mark, full_width, level)


def test_the_wheel_and_the_mouse_buttons_act_on_the_window_under_the_pointer(h):
    # The pointer reaches a window without giving it the keyboard focus: a pop-up beside the focused main
    # window is the one the user turns the wheel or presses a button over.
    h.site.page("/", title="Opener", script=WIDTH_WATCH,
                on_click="window.open('/popup', 'beside', 'left=900,top=100,width=600,height=500');")
    h.site.page("/popup", title="Popup", script=WIDTH_WATCH + SHOWN, on_click="location.href = '/popup/next';")
    h.site.page("/popup/next", title="Popup next", script=SHOWN)
    app, window = h.start_on_page("Opener")
    # The two windows side by side, so that the focused one, raised, covers nothing of the other.
    mark = h.report_mark()
    h.move(window, 0, 0)
    h.resize(window, 800, 600)
    h.wait_for_report_after(mark, "width", match=lambda r: r["data"] == 800)
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])
    h.wait_for_title(popup, "Popup")
    popup_width = h.wait_for_report("load", match=lambda r: r["href"] == h.url("/popup"))["data"]["innerWidth"]
    geometry = h.geometry(popup)

    def over_popup(*actions):
        h.activate(window)
        h.desktop._x("xdotool", "mousemove", "--window", str(popup), str(geometry.width // 2),
                     str(geometry.height // 2), *actions)

    h.step("turning the wheel with Control held over the pop-up while the main window has the focus")
    mark = h.report_mark()
    over_popup("keydown", "ctrl", "click", "4", "keyup", "ctrl")
    expected = popup_width / 1.1
    h.wait_for_report_after(mark, "width", match=lambda r: r["href"] == h.url("/popup") and abs(r["data"] - expected) <= 2)
    h.expect(h.desktop.active_window() == window, "the wheel took the focus to the pop-up")
    main_widths = [r["data"] for r in h.site.reports("width")[mark:] if r["href"] == h.url("/")]
    h.expect(not main_widths, f"the focused main window zoomed instead: {main_widths}")

    h.step("pressing the back button over the pop-up while the main window has the focus")
    h.click(popup, geometry.width // 2, geometry.height // 2)
    h.wait_for_title(popup, "Popup next")
    mark = h.report_mark()
    over_popup("click", "8")
    h.wait_for_report_after(mark, "shown", match=lambda r: r["data"]["path"] == "/popup")
    h.wait_for_title(popup, "Popup")
    h.expect(h.window_name(window) == "Opener", f"the main window went elsewhere: {h.window_name(window)!r}")


def test_the_pages_zoom_and_the_keys_act_on_one_level_within_the_keys_range(h):
    # Absurd factors are held to the keys' range (30 % to 300 %); what is not a positive number stays
    # refused, with the page's level unchanged.
    app, window, full_width = _open_zoom_page(h, [1.5, 1e6, 1e-9, 1e308, "NaN", None])
    h.step("asking for 150 % from the page")
    mark = h.report_mark()
    h.click_page(window)
    _width_at(h, mark, full_width, 1.5)
    h.step("zooming in from there with Ctrl+plus")
    mark = h.report_mark()
    h.key(window, "ctrl+plus")
    _width_at(h, mark, full_width, 1.7)

    for factor, level in (("1000000", 3.0), ("1e-9", 0.3), ("1e+308", 3.0)):
        h.step(f"asking for the factor {factor} from the page")
        mark = h.report_mark()
        h.click_page(window)
        call = h.wait_for_report_after(mark, "zoom call")["data"]
        h.expect(call == {"factor": factor, "ok": True}, f"set_page_zoom({factor}) came back as {call}")
        _width_at(h, mark, full_width, level)

    for factor in ("NaN", "null"):
        h.step(f"asking for the factor {factor} from the page")
        mark = h.report_mark()
        h.click_page(window)
        call = h.wait_for_report_after(mark, "zoom call")["data"]
        h.expect(not call["ok"] and call["message"] == "set_page_zoom expects a positive number",
                 f"set_page_zoom({factor}) came back as {call}")
    h.step("zooming out with Ctrl+minus from the largest level, which the refusals left as it was")
    mark = h.report_mark()
    h.key(window, "ctrl+minus")
    _width_at(h, mark, full_width, 2.4)


# Five matches of "apple" in three spellings, each in an element of its own, and a report of the element
# the selection is in whenever it moves: the web view selects the match it shows. Keys the page itself
# gets are reported too. The page is slow to answer the Control key, as a busy page is: the find bar
# then has the focus by the time the web view hands the unhandled Control key back to the window.
FIND_BODY = ('<p style="font-size: 40px"><span id="m1">apple</span> pear <span id="m2">Apple</span> plum '
             '<span id="m3">APPLE</span></p><p style="font-size: 40px">fig <span id="m4">apple</span> '
             '<span id="m5">aPPle</span> <span id="k1">kiwi</span></p>')
FIND_WATCH = """
document.addEventListener('selectionchange', function () {
  var node = getSelection().anchorNode;
  var element = node && (node.nodeType === 1 ? node : node.parentElement);
  if (element && element.id) e2eReport('match', element.id);
});
document.addEventListener('keydown', function (event) {
  e2eReport('page key', event.key);
  if (event.key === 'Control') for (var end = Date.now() + 400; Date.now() < end;) {}
});
addEventListener('focus', function () { e2eReport('page focus'); });
"""


def test_find_in_page_goes_through_the_matches_both_ways_and_escape_gives_the_page_its_keys(h):
    h.site.page("/", title="Find", body=FIND_BODY, script=FIND_WATCH)
    app, window = h.start_on_page("Find")

    h.step("opening the find bar with Ctrl+F and typing the search text")
    mark = h.report_mark()
    h.key(window, "ctrl+f")
    h.type_text(window, "apple")
    h.wait_for_report_after(mark, "match", match=lambda r: r["data"] == "m1")
    # The page sees Control go down before Ctrl+F is a shortcut; the letters are the bar's.
    typed = [r["data"] for r in h.site.reports("page key") if len(r["data"]) == 1]
    h.expect(not typed, f"the page got the keys typed into the find bar: {typed}")
    h.screenshot("find-bar")

    # Each step: the keys, and the match then shown; the search wraps at both ends.
    for keys, match in ((["Return"], "m2"), (["F3"], "m3"), (["ctrl+g"], "m4"), (["Return"], "m5"),
                        (["Return"], "m1"), (["shift+Return"], "m5"), (["shift+F3"], "m4"),
                        (["ctrl+shift+g"], "m3")):
        h.step(f"pressing {'+'.join(keys)}")
        mark = h.report_mark()
        h.key(window, *keys)
        h.wait_for_report_after(mark, "match", match=lambda r, match=match: r["data"] == match)

    h.step("closing the bar with Escape; the page has its focus back, and the next key is the page's")
    mark = h.report_mark()
    h.key(window, "Escape")
    h.wait_for_report_after(mark, "page focus")
    h.key(window, "x")
    h.wait_for_report_after(mark, "page key", match=lambda r: r["data"] == "x")

    h.step("opening it again from Edit, Find, the seventh entry of the third menu, and searching for another word")
    mark = h.report_mark()
    h.key(window, "F10", "Right", "Right", *["Down"] * 7, "Return")
    h.type_text(window, "kiwi")
    h.wait_for_report_after(mark, "match", match=lambda r: r["data"] == "k1")
    h.key(window, "Escape")
    h.wait_for_report_after(mark, "page focus")
    h.key(window, "y")
    h.wait_for_report_after(mark, "page key", match=lambda r: r["data"] == "y")
    typed = [r["data"] for r in h.site.reports("page key", match=lambda r: len(r["data"]) == 1) if r["data"] not in "xy"]
    h.expect(not typed, f"the page got the keys typed into the find bar: {typed}")


# A page slow to answer the keys it leaves unhandled: "k" and Alt keep it busy. The web view hands such
# keys back to the window in order, after the find bar, a menu or a dialog may have taken the keyboard.
SLOW_KEYS = """
document.addEventListener('keydown', function (event) {
  if (event.key === 'k' || event.key === 'Alt') for (var end = Date.now() + 400; Date.now() < end;) {}
  e2eReport('answered', event.key);
});
"""


def test_keys_a_busy_page_hands_back_late_reach_neither_the_find_bar_nor_a_menu_and_the_next_key_is_the_pages(h):
    h.site.page("/", title="Find", body=FIND_BODY, script=FIND_WATCH + SLOW_KEYS)
    app, window = h.start_on_page("Find")

    h.step("typing k, then Ctrl+F and the search text, before the page has answered the k")
    mark = h.report_mark()
    h.key(window, "k", "ctrl+f")
    h.type_text(window, "apple")
    h.wait_for_report_after(mark, "answered", match=lambda r: r["data"] == "k")
    h.step("the bar searches for what was typed into it alone: Return shows the next apple")
    h.key(window, "Return")
    h.wait_for_report_after(mark, "match", match=lambda r: r["data"] == "m2")
    h.key(window, "Escape")
    h.wait_for_report_after(mark, "page focus")

    h.step("opening the Edit menu with Alt+E before the page has answered the Alt, and closing it")
    mark = h.report_mark()
    h.key(window, "alt+e")
    h.wait_for_report_after(mark, "answered", match=lambda r: r["data"] == "Alt")
    h.key(window, "Escape")
    h.step("the next key is the page's")
    h.key(window, "x")
    h.wait_for_report_after(mark, "page key", match=lambda r: r["data"] == "x")

    h.step("opening the print dialog with Ctrl+P, which takes the keyboard before the page answers the Control")
    mark = h.report_mark()
    h.key(window, "ctrl+p")
    dialog = h.wait_for_new_window(app, [window])
    h.wait_for_report_after(mark, "answered", match=lambda r: r["data"] == "Control")
    h.key(dialog, "Escape")
    wait_until("the dialog to close", lambda: dialog not in h.windows(pid=app.pid, visible=True))
    h.step("after the dialog, the next key is the page's")
    mark = h.report_mark()
    h.key(window, "y")
    h.wait_for_report_after(mark, "page key", match=lambda r: r["data"] == "y")


SHOWN = ("addEventListener('pageshow', function (e) {"
         " e2eReport('shown', {path: location.pathname,"
         " navigation: (performance.getEntriesByType('navigation')[0] || {}).type}); });")


def test_alt_arrows_and_the_mouse_buttons_move_through_the_history(h):
    h.site.page("/", title="First", script=SHOWN, on_click="location.href = '/second';")
    h.site.page("/second", title="Second", script=SHOWN)
    app, window = h.start_on_page("First")
    h.click_page(window)
    h.wait_for_title(window, "Second")
    geometry = h.geometry(window)
    for name, act, title in (("Alt+Left", lambda: h.key(window, "alt+Left"), "First"),
                             ("Alt+Right", lambda: h.key(window, "alt+Right"), "Second"),
                             ("the mouse's back button", lambda: h.click(window, geometry.width // 2,
                                                                          geometry.height // 2, button=8), "First"),
                             ("the mouse's forward button", lambda: h.click(window, geometry.width // 2,
                                                                             geometry.height // 2, button=9),
                              "Second")):
        h.step(f"going with {name}")
        act()
        h.wait_for_title(window, title)


def test_f5_reloads_and_ctrl_shift_r_and_shift_f5_reload_past_the_cache(h):
    h.site.page("/", title="Reload", script=SHOWN)
    app, window = h.start_on_page("Reload")
    h.wait_for_report("shown")
    for keys, no_cache in (("F5", False), ("ctrl+shift+r", True), ("shift+F5", True)):
        h.step(f"pressing {keys}")
        mark = h.report_mark()
        requests = len(h.site.requests(path="/"))
        h.key(window, keys)
        shown = h.wait_for_report_after(mark, "shown")
        h.expect(shown["data"]["navigation"] == "reload", f"after {keys} the page came back by {shown['data']}")
        request = wait_until("the reload's request", lambda: h.site.requests(path="/")[requests:])[0]
        cache_control = request.headers.get("cache-control", "")
        h.expect(("no-cache" in cache_control) == no_cache,
                 f"{keys} sent Cache-Control {cache_control!r}")


# Reports the page's viewport height whenever it changes, and asks for full screen on a click.
HEIGHT_WATCH = """
var e2eHeight = innerHeight;
setInterval(function () {
  if (innerHeight !== e2eHeight) { e2eHeight = innerHeight; e2eReport('height', innerHeight); }
}, 50);
"""


def _height(h, mark, match):
    return h.wait_for_report_after(mark, "height", match=lambda r: match(r["data"]))["data"]


def test_full_screen_leaves_the_whole_screen_to_the_page_and_gives_the_menu_bar_back(h):
    h.site.page("/", title="Full", script=HEIGHT_WATCH, on_click="document.documentElement.requestFullscreen();")
    app, window = h.start_on_page("Full")
    windowed = h.wait_for_report("load")["data"]["innerHeight"]
    screen_height = 1080

    for enter, leave in ((["F11"], ["F11"]), (["F11"], ["Escape"]), (None, ["Escape"])):
        h.step(f"entering full screen by {'+'.join(enter) if enter else 'the page'}")
        mark = h.report_mark()
        if enter:
            h.key(window, *enter)
        else:
            h.click_page(window)
        _height(h, mark, lambda height: height == screen_height)
        h.screenshot("full-screen")
        h.step(f"leaving it by {'+'.join(leave)}")
        mark = h.report_mark()
        h.key(window, *leave)
        _height(h, mark, lambda height: height == windowed)

    h.step("leaving the page's full screen by the page's own exit")
    h.site.page("/", title="Full", script=HEIGHT_WATCH,
                on_click="if (document.fullscreenElement) document.exitFullscreen();"
                         " else document.documentElement.requestFullscreen();")
    mark = h.report_mark()
    h.key(window, "ctrl+r")
    h.wait_for_report_after(mark, "load")
    mark = h.report_mark()
    h.click_page(window)
    _height(h, mark, lambda height: height == screen_height)
    mark = h.report_mark()
    h.click_page(window)
    _height(h, mark, lambda height: height == windowed)


def test_escape_in_the_find_bar_closes_the_bar_and_leaves_full_screen_as_it_is(h):
    h.site.page("/", title="Find", body=FIND_BODY, script=HEIGHT_WATCH + FIND_WATCH)
    app, window = h.start_on_page("Find")
    screen_height = 1080
    h.step("entering full screen with F11 and opening the find bar")
    mark = h.report_mark()
    h.key(window, "F11")
    _height(h, mark, lambda height: height == screen_height)
    h.key(window, "ctrl+f")
    h.type_text(window, "apple")
    h.wait_for_report_after(mark, "match", match=lambda r: r["data"] == "m1")

    h.step("pressing Escape in the find bar")
    mark = h.report_mark()
    h.key(window, "Escape")
    h.wait_for_report_after(mark, "page focus")
    heights = [r["data"] for r in h.site.reports("height")[mark:]]
    h.expect(all(height == screen_height for height in heights), f"Escape left full screen: {heights}")

    h.step("pressing Escape again, now in the page")
    mark = h.report_mark()
    h.key(window, "Escape")
    _height(h, mark, lambda height: height < screen_height)


NOTIFY = """
e2eReport('permission at load', Notification.permission);
function e2eNotify(title) {
  return Notification.requestPermission().then(function (permission) {
    e2eReport('permission', permission);
    if (permission !== 'granted') return;
    var notification = new Notification(title, {body: 'From ' + location.host});
    notification.onshow = function () { e2eReport('notification shown', title); };
    notification.onclick = function () { e2eReport('notification clicked', title); };
  });
}
"""


def test_the_sites_notifications_reach_the_desktop_and_a_click_brings_the_window_forward(h):
    h.site.page("/", title="Notify", script=NOTIFY, on_click="e2eNotify('Rota changed');")
    app, window = h.start_on_page("Notify")
    permission = h.wait_for_report("permission at load")["data"]
    h.expect(permission == "granted", f"the site page found notifications {permission!r}")

    h.step("showing a notification from the site page")
    h.click_page(window)
    h.expect(h.wait_for_report("permission")["data"] == "granted", "requestPermission() did not resolve granted")
    notification = wait_until("the desktop's notification", lambda: next(iter(h.notifications()), None))
    h.expect(notification["summary"] == "Rota changed" and h.primary_host in notification["body"],
             f"the desktop was sent {notification}")

    h.step("minimising the window and clicking the notification")
    h.minimize(window)
    wait_until("the window to be minimised", lambda: h.is_minimized(window))
    h.click_notification(notification["id"])
    h.wait_for_report("notification clicked")
    wait_until("the window to come forward",
               lambda: not h.is_minimized(window) and h.active_window() == window)


def test_the_sites_page_asking_for_notifications_as_it_loads_finds_them_granted(h):
    # A chat or rota page asks as it loads, with no click: through the promise and the older callback;
    # and so does the site's own chat box, framed in its page.
    h.site.page("/", title="Chat", body='<iframe src="/chat-box"></iframe>', script=NOTIFY + """
Notification.requestPermission(function (permission) { e2eReport('callback permission', permission); });
e2eNotify('New message');
""")
    h.site.page("/chat-box", title="Chat box", script="""
Notification.requestPermission().then(function (permission) {
  e2eReport('frame permission', {requested: permission, permission: Notification.permission});
});
""")
    app, window = h.start_on_page("Chat")
    h.expect(h.wait_for_report("permission")["data"] == "granted", "requestPermission() did not resolve granted")
    callback = h.wait_for_report("callback permission")["data"]
    h.expect(callback == "granted", f"requestPermission's callback was given {callback!r}")
    framed = h.wait_for_report("frame permission")
    h.expect(not framed["top"] and framed["data"] == {"requested": "granted", "permission": "granted"},
             f"the site's framed page was told {framed}")
    notification = wait_until("the desktop's notification", lambda: next(iter(h.notifications()), None))
    h.expect(notification["summary"] == "New message", f"the desktop was sent {notification}")


FRAME_NOTIFY = """
Notification.requestPermission().then(function (permission) {
  e2eReport('frame permission', {requested: permission, permission: Notification.permission});
  try { new Notification('From a frame'); } catch (error) {}
});
"""


def test_a_foreign_frame_is_refused_notifications(h):
    # The main window loads no frame of another site, so the frame is in a pop-up's site page.
    h.site.page("/", title="Opener", on_click="window.open('/framed');")
    h.site.page("/framed", title="Framed", body=f'<iframe src="https://{h.other_host}/frame"></iframe>',
                script=NOTIFY, on_click="e2eNotify('Rota changed');")
    h.site.page("/frame", title="Frame", host=h.other_host, script=FRAME_NOTIFY)
    app, window = h.start_on_page("Opener")
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])
    report = h.wait_for_report("frame permission")
    h.expect(not report["top"] and report["host"] == h.other_host, f"the report came from {report}")
    h.expect(report["data"]["requested"] == "denied" and report["data"]["permission"] != "granted",
             f"the foreign frame found notifications {report['data']}")
    h.step("showing the site's own notification, which comes after any the frame could have sent")
    h.click_page(popup)
    wait_until("the site's notification", lambda: h.notifications())
    summaries = [n["summary"] for n in h.notifications()]
    h.expect(summaries == ["Rota changed"], f"the desktop was sent {summaries}")


LINK = ('<a id="link" href="{href}" style="position: fixed; left: 0; top: 0; width: 100%; height: 100%; '
        'display: block; font-size: 40px">the link</a>')


def _choose_from_link_menu(h, window, downs, name):
    """Opens the context menu over the page's link and chooses the entry `downs` steps down."""
    geometry = h.geometry(window)
    h.click(window, geometry.width // 2, geometry.height // 2, button=3)
    h.screenshot(f"context-menu-{name}")
    h.desktop._x("xdotool", "key", *["Down"] * downs, "Return")


def test_the_link_menu_opens_web_links_in_the_browser_and_new_windows_only_where_a_pop_up_would_open(h):
    foreign = f"https://{h.other_host}/elsewhere"
    h.site.page("/", title="Links", body=LINK.format(href=foreign))
    app, window = h.start_on_page("Links")

    h.step("choosing Open Link in Browser, the second entry, for a link to another site")
    _choose_from_link_menu(h, window, 2, "foreign")
    launch = h.wait_for_launch()
    h.expect(launch[-2:] == ["--", foreign], f"the desktop was handed {launch}")

    h.step("choosing the third entry for that link, which is no new window: it downloads the link")
    _choose_from_link_menu(h, window, 3, "foreign-third")
    h.wait_for_request(host=h.other_host, path="/elsewhere")
    h.expect(len(h.launches()) == 1, f"the link went to the desktop again: {h.launches()}")
    h.expect(len(h.windows(pid=app.pid, visible=True)) == 1, "a window opened for the foreign link")

    h.step("choosing the third entry, Open Link in New Window, for a link on the site")
    h.site.page("/", title="Site link", body=LINK.format(href="/inside"))
    h.site.page("/inside", title="Inside")
    h.key(window, "ctrl+r")
    h.wait_for_title(window, "Site link")
    _choose_from_link_menu(h, window, 3, "site")
    popup = h.wait_for_new_window(app, [window])
    h.wait_for_title(popup, "Inside")


# Each way of opening a link apart from the page, and the modifier held with the left button for it.
APART_CLICKS = [
    ("middle-click", 2, None),
    ("Ctrl+click", 1, "ctrl"),
]


def _click_link_apart(h, window, button, modifier):
    geometry = h.geometry(window)
    h.activate(window)
    command = ["xdotool", "mousemove", "--window", str(window), str(geometry.width // 2), str(geometry.height // 2)]
    if modifier:
        command += ["keydown", modifier]
    command += ["click", str(button)]
    if modifier:
        command += ["keyup", modifier]
    h.desktop._x(*command)


def test_a_link_opened_apart_goes_where_the_link_menu_sends_it_and_the_page_stays(h):
    foreign = f"https://{h.other_host}/elsewhere"
    h.site.page("/", title="Site link", body=LINK.format(href="/inside"))
    h.site.page("/inside", title="Inside", body=LINK.format(href=foreign))
    app, window = h.start_on_page("Site link")
    known = [window]
    for name, button, modifier in APART_CLICKS:
        h.step(f"opening the link to a site page with a {name}")
        _click_link_apart(h, window, button, modifier)
        popup = h.wait_for_new_window(app, known)
        h.wait_for_title(popup, "Inside")
        known.append(popup)
        h.expect(h.window_name(window) == "Site link", f"the main window shows {h.window_name(window)!r}")

    h.step("following the link in the main window to the page with a link to another site")
    h.click_page(window)
    h.wait_for_title(window, "Inside")
    for index, (name, button, modifier) in enumerate(APART_CLICKS):
        h.step(f"opening the link to another site with a {name}")
        _click_link_apart(h, window, button, modifier)
        wait_until("the link to reach the desktop", lambda index=index: len(h.launches()) == index + 1)
        h.expect(h.launches()[-1][-2:] == ["--", foreign], f"the desktop was handed {h.launches()}")
        h.expect(h.window_name(window) == "Inside", f"the main window shows {h.window_name(window)!r}")
    h.expect(not h.site.requests(host=h.other_host), "the foreign link was loaded in the window")
    h.expect(len(h.windows(pid=app.pid, visible=True)) == len(known), "a window opened for the foreign link")


EDITOR = ('<textarea id="field" autofocus style="position: fixed; left: 0; top: 0; width: 100%; height: 100%">'
          '</textarea>')
# The editor takes Control with these keys for itself (as web editors indent with Ctrl+[ and Ctrl+]) until
# its text holds "pass", and reports each.
EDITOR_KEYS = """
var e2eKeys = ['BracketLeft', 'BracketRight', 'KeyG', 'KeyM', 'KeyP'];
document.getElementById('field').addEventListener('keydown', function (e) {
  if (!e.ctrlKey || e2eKeys.indexOf(e.code) < 0) return;
  var handled = this.value.indexOf('pass') < 0;
  if (handled) e.preventDefault();
  e2eReport('key', {code: e.code, handled: handled});
});
"""


def test_a_focused_field_gets_the_keys_browsers_leave_to_pages_first_and_the_program_those_it_leaves(h):
    h.site.page("/", title="Start", on_click="location.href = '/editor';")
    h.site.page("/editor", title="Editor", body=EDITOR, script=EDITOR_KEYS)
    app, window = h.start_on_page("Start")
    h.click_page(window)
    h.wait_for_title(window, "Editor")
    h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Editor")

    # Ctrl+G, the find bar's next match, would take the focus from the field to the bar.
    for keys, code in (("ctrl+bracketleft", "BracketLeft"), ("ctrl+bracketright", "BracketRight"),
                       ("ctrl+g", "KeyG"), ("ctrl+m", "KeyM")):
        h.step(f"pressing {keys} in the focused field of a page that takes it")
        mark = h.report_mark()
        h.key(window, keys)
        report = h.wait_for_report_after(mark, "key", match=lambda r, code=code: r["data"]["code"] == code)
        h.expect(report["data"]["handled"], f"the page reported {report['data']}")
        h.expect(h.window_name(window) == "Editor", f"the window went to {h.window_name(window)!r}")
        h.expect(not h.is_minimized(window), "the window was minimised")

    h.step("pressing Ctrl+P, which stays the program's")
    mark = h.report_mark()
    h.key(window, "ctrl+p")
    dialog = h.wait_for_new_window(app, [window])
    h.expect(h.window_name(dialog) == "Print", f"the new window is {h.window_name(dialog)!r}")
    h.key(dialog, "Escape")
    wait_until("the print dialog to close", lambda: dialog not in h.windows(pid=app.pid, visible=True))
    h.expect(not h.site.reports("key", after=mark), f"the page saw Ctrl+P: {h.site.reports('key', after=mark)}")

    h.step("typing in the field, which then leaves Ctrl+[ to the program: the window goes back")
    h.type_text(window, "pass")
    mark = h.report_mark()
    h.key(window, "ctrl+bracketleft")
    report = h.wait_for_report_after(mark, "key", match=lambda r: r["data"]["code"] == "BracketLeft")
    h.expect(not report["data"]["handled"], f"the page reported {report['data']}")
    h.wait_for_title(window, "Start")


FRAMED_EDITOR = ('<input id="title" autofocus style="position: fixed; left: 0; top: 0; width: 60px; height: 20px">'
                 '<iframe src="/editor-frame" style="position: fixed; left: 0; top: 30px; width: 100%;'
                 ' height: calc(100% - 30px); border: 0"></iframe>')
# The editor in the frame, as web editors that edit in a frame of their own; the field takes the focus only
# when clicked.
FRAME_EDITOR = EDITOR.replace(" autofocus", "")


def test_a_field_in_a_frame_gets_the_keys_first_after_the_focus_came_from_a_field_of_the_page(h):
    h.site.page("/", title="Start", on_click="location.href = '/framed-editor';")
    h.site.page("/framed-editor", title="Framed editor", body=FRAMED_EDITOR)
    h.site.page("/editor-frame", title="Frame", body=FRAME_EDITOR,
                script=EDITOR_KEYS + "document.getElementById('field').onfocus = function () {"
                " e2eReport('frame-focus'); };")
    app, window = h.start_on_page("Start")
    h.click_page(window)
    h.wait_for_title(window, "Framed editor")
    h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Frame")

    h.step("clicking from the page's focused field into the field of its frame")
    mark = h.report_mark()
    h.click_page(window)
    h.wait_for_report_after(mark, "frame-focus")
    # The page's field says it lost the focus a moment after the frame's field said it has it.
    time.sleep(0.5)
    mark = h.report_mark()
    h.key(window, "ctrl+bracketleft")
    report = h.wait_for_report_after(mark, "key", match=lambda r: r["data"]["code"] == "BracketLeft")
    h.expect(report["data"]["handled"], f"the frame reported {report['data']}")
    h.expect(h.window_name(window) == "Framed editor", f"the window went to {h.window_name(window)!r}")


# The page takes Ctrl+[ for itself whenever it sees the key first; F4 removes its field, F8 and F9 turn its
# design mode on and off, each with no focus event.
CHANGING_EDITOR = """
addEventListener('keydown', function (e) {
  if (e.key === 'F4') { document.getElementById('field').remove(); e2eReport('changed', 'removed'); }
  if (e.key === 'F8') { document.designMode = 'on'; e2eReport('changed', 'design'); }
  if (e.key === 'F9') { document.designMode = 'off'; e2eReport('changed', 'plain'); }
  if (e.ctrlKey && e.code === 'BracketLeft') { e.preventDefault(); e2eReport('key', {code: e.code}); }
}, true);
"""


def test_what_takes_typing_follows_a_removed_field_and_the_documents_design_mode(h):
    # The second visit is the page with no field.
    h.site.page("/", title="Start", on_click="location.href = '/field' + (sessionStorage.e2eSeen ? '?design' : '');"
                " sessionStorage.e2eSeen = 1;")
    h.site.page("/field", title="Field", script=CHANGING_EDITOR + """
if (location.search !== '?design') {
  var field = document.createElement('input');
  field.id = 'field';
  document.body.appendChild(field);
  field.focus();
}
""")
    app, window = h.start_on_page("Start")

    def press_and_see(keys, change):
        mark = h.report_mark()
        h.key(window, keys)
        h.wait_for_report_after(mark, "changed", match=lambda r: r["data"] == change)
        # The program hears of the change a moment after the page made it.
        time.sleep(0.5)

    def ctrl_bracket_goes_to_the_page():
        mark = h.report_mark()
        h.key(window, "ctrl+bracketleft")
        h.wait_for_report_after(mark, "key")
        h.expect(h.window_name(window) == "Field", f"the window went to {h.window_name(window)!r}")

    def ctrl_bracket_goes_back():
        mark = h.report_mark()
        h.key(window, "ctrl+bracketleft")
        h.wait_for_title(window, "Start")
        h.expect(not h.site.reports("key", after=mark), "the page took Ctrl+[ first")

    h.step("the focused field is removed: Ctrl+[ is the program's again and goes back")
    h.click_page(window)
    h.wait_for_title(window, "Field")
    h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Field")
    ctrl_bracket_goes_to_the_page()
    press_and_see("F4", "removed")
    ctrl_bracket_goes_back()

    h.step("a page with no field turns its design mode on: Ctrl+[ goes to the page first")
    h.click_page(window)
    h.wait_for_title(window, "Field")
    wait_until("the design page's load",
               lambda: len(h.site.reports("load", match=lambda r: r["data"]["title"] == "Field")) == 2)
    press_and_see("F8", "design")
    ctrl_bracket_goes_to_the_page()

    h.step("it turns design mode off: Ctrl+[ goes back")
    press_and_see("F9", "plain")
    ctrl_bracket_goes_back()


# Web components keep their fields in a shadow root, where the document's focused element is the component.
SHADOW_FIELDS = [
    ("an input in a shadow root", "<input id='field'>"),
    ("an editable element in a shadow root", "<div id='field' contenteditable='true'>text</div>"),
]


def test_a_field_in_a_shadow_root_gets_the_keys_browsers_leave_to_pages_first(h):
    for number, (name, field) in enumerate(SHADOW_FIELDS):
        h.site.page(f"/component-{number}", title=f"Component {number}", script=f"""
var host = document.createElement('e2e-field');
document.body.appendChild(host);
host.attachShadow({{mode: 'open'}}).innerHTML = "{field}";
host.shadowRoot.getElementById('field').focus();
addEventListener('keydown', function (e) {{
  if (e.ctrlKey && e.code === 'BracketLeft') {{ e.preventDefault(); e2eReport('key', {{code: e.code}}); }}
  if (e.key === 'F2') location.href = '/';
}}, true);
""")
    h.site.page("/", title="Start", on_click="location.href = '/component-' + (sessionStorage.e2eSeen || 0);"
                " sessionStorage.e2eSeen = 1;")
    app, window = h.start_on_page("Start")
    for number, (name, _) in enumerate(SHADOW_FIELDS):
        h.step(f"Ctrl+[ in {name}")
        h.click_page(window)
        h.wait_for_title(window, f"Component {number}")
        h.wait_for_report("load", match=lambda r, number=number: r["data"]["title"] == f"Component {number}")
        time.sleep(0.5)
        mark = h.report_mark()
        h.key(window, "ctrl+bracketleft")
        h.wait_for_report_after(mark, "key")
        time.sleep(0.5)
        h.expect(h.window_name(window) == f"Component {number}", f"the window went to {h.window_name(window)!r}")
        if number + 1 < len(SHADOW_FIELDS):
            h.key(window, "F2")
            h.wait_for_title(window, "Start")


def test_a_frame_in_design_mode_gets_the_keys_browsers_leave_to_pages_first(h):
    h.site.page("/", title="Start", on_click="location.href = '/framed-design';")
    h.site.page("/framed-design", title="Framed design",
                body='<iframe src="/design-frame" style="position: fixed; left: 0; top: 0; width: 100%;'
                     ' height: 100%; border: 0"></iframe>')
    h.site.page("/design-frame", title="Design frame", script="document.designMode = 'on';"
                " addEventListener('focus', function () { e2eReport('frame-focus'); });"
                " addEventListener('keydown', function (e) {"
                "  if (e.ctrlKey && e.code === 'BracketLeft') { e.preventDefault(); e2eReport('key'); } }, true);")
    app, window = h.start_on_page("Start")
    h.click_page(window)
    h.wait_for_title(window, "Framed design")
    h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Design frame")

    h.step("clicking into the frame, whose document is in design mode, and pressing Ctrl+[")
    mark = h.report_mark()
    h.click_page(window)
    h.wait_for_report_after(mark, "frame-focus")
    time.sleep(0.5)
    mark = h.report_mark()
    h.key(window, "ctrl+bracketleft")
    h.wait_for_report_after(mark, "key")
    time.sleep(0.5)
    h.expect(h.window_name(window) == "Framed design", f"the window went to {h.window_name(window)!r}")


def _luminance(rgb):
    def channel(value):
        value /= 255
        return value / 12.92 if value <= 0.03928 else ((value + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def _contrast(a, b):
    lighter, darker = sorted((_luminance(a), _luminance(b)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def _menu_bar_contrast(h, window, name):
    """The contrast of the menu bar's labels against its background: the background is the bar's most
    common colour, a label's the colour farthest from it in the bar."""
    geometry = h.geometry(window)
    page_height = h.site.reports("load")[-1]["data"]["innerHeight"]
    bar_height = geometry.height - page_height
    shot = h.screenshot(name)
    histogram = h.desktop._x("convert", shot, "-crop", f"400x{bar_height}+{geometry.x}+{geometry.y}", "+repage",
                             "-format", "%c", "histogram:info:-")
    colours = []
    for line in histogram.splitlines():
        count, _, rest = line.partition(":")
        values = rest.strip().split(")")[0].strip("( ").split(",")
        colours.append((int(count), tuple(int(float(v)) for v in values[:3])))
    background = max(colours)[1]
    return background, max(_contrast(background, colour) for _, colour in colours)


SCHEME = "e2eReport('scheme', matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light');"


# A dark theme named by GTK_THEME, and the desktop's preference through the settings portal.
DARK_DESKTOPS = [
    ("a dark GTK theme", {"GTK_THEME": "Adwaita:dark"}, None, None),
    ("the portal's dark preference", {}, 1, "dark"),
    ("the portal's light preference", {}, 2, "light"),
]


def test_the_menu_bar_is_drawn_by_the_theme_and_pages_follow_the_desktops_colour_scheme(h):
    h.site.page("/", title="Scheme", script=SCHEME)
    for name, env, scheme, page_scheme in DARK_DESKTOPS:
        h.step(f"starting on a desktop with {name}")
        portal = h.desktop.start_settings_portal(scheme) if scheme is not None else None
        try:
            app, window = h.start_on_page("Scheme", env=env)
            background, contrast = _menu_bar_contrast(h, window, name.replace(" ", "-"))
            h.expect(contrast >= 4.5, f"the menu bar's labels have a contrast of {contrast:.1f} against {background}")
            if scheme == 1:
                h.expect(_luminance(background) < 0.2, f"the dark preference left the menu bar {background}")
            if page_scheme:
                seen = h.wait_for_report("scheme", match=lambda r: True)["data"]
                h.expect(seen == page_scheme, f"the page saw prefers-color-scheme {seen}, not {page_scheme}")
            app.stop()
            h.site.reset()
            h.site.page("/", title="Scheme", script=SCHEME)
        finally:
            if portal:
                from harness.desktop import stop_process
                stop_process(portal)


SPELLING_FIELD = ('<textarea id="field" autofocus spellcheck="true" style="position: fixed; left: 0; top: 0; '
                  'width: 100%; height: 200px; margin: 0; border: 0; padding: 10px; font: 40px sans-serif; '
                  'color: black; background: white"></textarea>')
SPELLING_WATCH = "document.getElementById('field').addEventListener('input', function () {" \
                 " e2eReport('field', this.value); });"


def _red_pixels(h, shot, x, y, width, height):
    """How many pixels of the region are the red of a spelling mark."""
    histogram = h.desktop._x("convert", shot, "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-format", "%c",
                             "histogram:info:-")
    red = 0
    for line in histogram.splitlines():
        count, _, rest = line.partition(":")
        r, g, b = (int(float(v)) for v in rest.strip().split(")")[0].strip("( ").split(",")[:3])
        if r > 150 and g < 110 and b < 110:
            red += int(count)
    return red


def test_a_misspelled_word_in_a_text_field_is_marked_and_the_menu_suggests_the_word(h):
    h.site.page("/", title="Spelling", body=SPELLING_FIELD, script=SPELLING_WATCH)
    app, window = h.start_on_page("Spelling")
    geometry = h.geometry(window)
    bar_height = geometry.height - h.site.reports("load")[-1]["data"]["innerHeight"]

    h.step("typing a misspelled word and a space into the field")
    h.type_text(window, "Thsi ")
    h.wait_for_report("field", match=lambda r: r["data"] == "Thsi ")
    # The word is checked once it is ended; the mark is a red line under it.
    region = (geometry.x, geometry.y + bar_height, 200, 80)
    wait_until("the red mark under the word",
               lambda: _red_pixels(h, h.screenshot("marked"), *region) > 20)

    h.step("choosing the first suggestion from the word's context menu")
    mark = h.report_mark()
    h.click(window, 50, bar_height + 35, button=3)
    h.screenshot("suggestions")
    h.desktop._x("xdotool", "key", "Down", "Return")
    # The dictionary orders the suggestions; whichever is first replaces the word.
    replaced = h.wait_for_report_after(mark, "field")["data"]
    h.expect(replaced.endswith(" ") and replaced.strip() and replaced != "Thsi ",
             f"the suggestion left the field {replaced!r}")


def test_another_sites_page_in_a_popup_is_refused_notifications(h):
    h.site.page("/", title="Opener", on_click="window.open('/hop');")
    h.site.page("/hop", title="Hop", script=f"location.href = 'https://{h.other_host}/foreign';")
    h.site.page("/foreign", title="Foreign", host=h.other_host, script=NOTIFY, on_click="e2eNotify('Foreign');")
    app, window = h.start_on_page("Opener")
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])
    h.wait_for_title(popup, "Foreign")
    at_load = h.wait_for_report("permission at load")["data"]
    h.expect(at_load != "granted", f"the foreign page found notifications {at_load!r}")
    h.step("asking for notifications from the foreign page")
    h.click_page(popup)
    permission = h.wait_for_report("permission")["data"]
    h.expect(permission == "denied", f"requestPermission() resolved {permission!r}")
    h.expect(not h.notifications(), f"the desktop was sent {h.notifications()}")


def _find_bar_shows(h, app, match, what):
    """Waits until the labels the app shows, read as assistive technology reads them, `match`."""
    seen = []

    def shown():
        seen[:] = [node["name"] for node in accessible_tree(h.desktop, app.pid)
                   if node["role"] == "label" and node["showing"]]
        return match(seen)
    try:
        wait_until(what, shown)
    except E2EFailure as failure:
        raise E2EFailure(f"{failure}; the labels shown: {seen}") from failure


# The last two in the module: the accessibility bus they start stays for the tests after them, and a page's
# keys are not to be judged with it.
def test_the_find_bar_counts_the_matches_and_says_when_there_is_none(h):
    h.site.page("/", title="Find", body=FIND_BODY, script=FIND_WATCH)
    # The bar's count is read as assistive technology reads it.
    start_accessibility_bus(h.desktop)
    app, window = h.start_on_page("Find")

    def shows_status(text):
        _find_bar_shows(h, app, lambda labels: text in labels, f"the find bar to show {text!r}")

    h.step("searching for the five matches")
    h.key(window, "ctrl+f")
    h.type_text(window, "apple")
    shows_status("1 of 5")
    for keys, status in ((["Return"], "2 of 5"), (["F3"], "3 of 5"), (["shift+Return"], "2 of 5"),
                         (["shift+F3"], "1 of 5"), (["ctrl+shift+g"], "5 of 5"), (["ctrl+g"], "1 of 5")):
        h.step(f"pressing {'+'.join(keys)}")
        h.key(window, *keys)
        shows_status(status)
    h.step("searching for one word that the page has once, then for one it lacks")
    h.key(window, "ctrl+f")
    h.type_text(window, "kiwi")
    shows_status("1 of 1")
    h.type_text(window, "s")
    shows_status("No matches")


def test_the_find_bar_open_across_a_new_page_shows_no_count_of_the_page_before(h):
    h.site.page("/", title="One", body='<p style="font-size: 40px">one apple</p>', on_click="location.href = '/find';")
    h.site.page("/find", title="Find", body=FIND_BODY, script=FIND_WATCH)
    start_accessibility_bus(h.desktop)
    app, window = h.start_on_page("One")
    h.click_page(window)
    h.wait_for_title(window, "Find")

    h.step("searching the page's five matches")
    h.key(window, "ctrl+f")
    h.type_text(window, "apple")
    _find_bar_shows(h, app, lambda labels: "1 of 5" in labels, "the find bar to show '1 of 5'")

    h.step("going back to the page before with the bar open")
    h.key(window, "alt+Left")
    h.wait_for_title(window, "One")
    _find_bar_shows(h, app, lambda labels: not any(label.endswith(" of 5") for label in labels),
                    "the find bar to forget the count of the page it left")

    h.step("searching again: the page shown is counted")
    h.key(window, "Return")
    _find_bar_shows(h, app, lambda labels: "1 of 1" in labels, "the find bar to show '1 of 1'")


def _menu_items(h, app, names):
    """Whether each of the main window's menu items named is sensitive, as assistive technology reads it."""
    found = {}
    for node in accessible_tree(h.desktop, app.pid):
        if node["role"] == "menu item" and node["name"] in names and node["name"] not in found:
            found[node["name"]] = node["sensitive"]
    return found


def _wait_for_items(h, app, expected, what):
    return wait_until(what, lambda: (lambda seen: seen if seen == expected else None)(
        _menu_items(h, app, set(expected))))


def _items(back, forward, zoom_in, zoom_out, actual_size):
    return {"Back": back, "Forward": forward, "Zoom In": zoom_in, "Zoom Out": zoom_out, "Actual Size": actual_size,
            "Reload": True}


def test_items_that_cannot_act_are_insensitive_and_come_back_when_they_can(h):
    start_accessibility_bus(h.desktop)
    h.site.page("/", title="First", on_click="location.href = '/second';")
    h.site.page("/second", title="Second")
    app, window = h.start_on_page("First")

    h.step("on the first page at its actual size: Back, Forward and Actual Size cannot act")
    _wait_for_items(h, app, _items(False, False, True, True, False), "the first page's items")
    h.key(window, "alt+v")
    h.screenshot("view-menu-first-page")
    h.key(window, "Escape", "Escape")

    h.step("following a link: Back can act")
    h.click_page(window)
    h.wait_for_title(window, "Second")
    _wait_for_items(h, app, _items(True, False, True, True, False), "Back to come back")

    h.step("going back: Forward can act, Back cannot")
    h.key(window, "ctrl+bracketleft")
    h.wait_for_title(window, "First")
    _wait_for_items(h, app, _items(False, True, True, True, False), "Forward to come back")

    h.step("zooming out to the smallest level: Zoom Out cannot act, Actual Size can")
    h.key(window, *["ctrl+minus"] * 7)
    _wait_for_items(h, app, _items(False, True, True, False, True), "Zoom Out to go at 30 %")
    h.step("zooming in to the largest level: Zoom In cannot act")
    h.key(window, *["ctrl+plus"] * 14)
    _wait_for_items(h, app, _items(False, True, False, True, True), "Zoom In to go at 300 %")
    h.key(window, "alt+v")
    h.screenshot("view-menu-largest-zoom")
    h.key(window, "Escape", "Escape")
    h.step("back to the actual size")
    h.key(window, "ctrl+0")
    _wait_for_items(h, app, _items(False, True, True, True, False), "Actual Size to go at 100 %")


def _shown_labels(h, app):
    return {node["name"] or node.get("text", "") for node in accessible_tree(h.desktop, app.pid)
            if node["role"] == "label" and node["showing"]}


# What the list of the keyboard shortcuts names: each item with a shortcut, the application's own and the
# standard ones, and the commands only keys reach.
SHORTCUT_TITLES = {"Keyboard Shortcuts", "Quit Kavetta", "Print\u2026", "Close Window", "Undo", "Redo", "Cut", "Copy",
                   "Paste", "Select All", "Find\u2026", "Next Match", "Previous Match", "Reload",
                   "Reload Without the Cache", "Back", "Forward", "Toggle Full Screen", "Zoom In", "Zoom Out",
                   "Actual Size", "Minimize"}


def test_the_keyboard_shortcuts_window_lists_every_shortcut_by_its_key_and_by_the_menu(h):
    start_accessibility_bus(h.desktop)
    h.site.page("/", title="Shortcuts")
    app, window = h.start_on_page("Shortcuts")
    wait_until("the app's accessible tree", lambda: accessible_tree(h.desktop, app.pid))
    for name, keys in (("menu", ["F10", "Down", "Down", "Return"]), ("key", ["ctrl+question"])):
        h.step(f"opening the keyboard shortcuts by the {name}")
        h.key(window, *keys)
        shortcuts = h.wait_for_new_window(app, [window])
        labels = wait_until("the shortcuts' titles",
                            lambda: (lambda seen: seen if SHORTCUT_TITLES <= seen else None)(_shown_labels(h, app)))
        h.expect("Copy Page Address" not in labels and "About Kavetta" not in labels,
                 f"items without a shortcut are listed: {sorted(labels)}")
        h.screenshot(f"shortcuts-by-the-{name}")
        h.key(shortcuts, "Escape")
        wait_until("the shortcuts window to close", lambda: shortcuts not in h.windows(pid=app.pid, visible=True))
