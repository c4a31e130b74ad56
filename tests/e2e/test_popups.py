"""Pop-up page windows: which new-window requests get a window of the application's own, what that
window gets (size, position, the bridge object, the opener's hold on it), and where it may go."""

import json
import time

from harness import wait_until

LINK_STYLE = "position: fixed; left: 0; top: 0; width: 100%; height: 100%; display: block"

# Reports, from the opener, what it can read of the window it opened once that window has loaded: only a
# page that received the new window itself can read its document.
WATCH_OPENED = """
function e2eWatch(opened, title) {
  var poll = setInterval(function () {
    try {
      if (opened.document.readyState === 'complete' && opened.document.title === title) {
        clearInterval(poll);
        e2eReport('opener-sees', {title: opened.document.title, href: opened.location.href});
      }
    } catch (error) {}
  }, 100);
}
"""


def test_popup_gets_the_size_and_position_it_asked_for_and_the_opener_gets_the_window(h):
    h.site.page("/", title="Opener", head=f"<script>{WATCH_OPENED}</script>",
                on_click="var w = window.open('/popup', 'sized', 'left=300,top=200,width=500,height=400');"
                         "e2eReport('opened', {opened: w !== null}); if (w) e2eWatch(w, 'Popup');")
    h.site.page("/popup", title="Popup")
    app, window = h.start_on_page("Opener")

    h.step("opening a pop-up of 500 x 400 at (300, 200)")
    h.click_page(window)
    opened = h.wait_for_report("opened")
    h.expect(opened["data"]["opened"], "window.open returned null to the opener")
    popup = h.wait_for_new_window(app, [window])
    load = h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Popup")
    h.expect(load["data"]["opener"], "the pop-up's page has no window.opener")
    h.wait_for_title(popup, "Popup")

    h.step("checking the pop-up's geometry")
    geometry = h.geometry(popup)
    # The size asked for is the page's own; the window's menu bar comes on top of it.
    viewport = (load["data"]["innerWidth"], load["data"]["innerHeight"])
    h.expect(viewport == (500, 400), f"the pop-up's page is {viewport}")
    h.expect(geometry.width == 500 and geometry.height > 400, f"the pop-up's inner size is {geometry}")
    position = h.frame_position(popup)
    h.expect(position == (300, 200), f"the pop-up is at {position}, client area {geometry}")
    # GTK always states its content's own floor (the menu bar's width) as a minimum; what must be absent
    # is a minimum of the application's, which would hold the window at or near its size.
    minimum = h.normal_hints(popup).get("minimum size", (0, 0))
    h.expect(minimum[0] < 500 and minimum[1] < 400, f"the pop-up cannot be made smaller: minimum {minimum}")

    h.step("checking the opener reads the pop-up's document")
    sees = h.wait_for_report("opener-sees")
    h.expect(sees["data"]["href"] == h.url("/popup"), f"the opener sees {sees['data']}")


def test_empty_popup_opens_a_window_the_opener_can_write_into(h):
    h.site.page("/", title="Opener",
                on_click="var w = window.open(); e2eReport('opened', {opened: w !== null});"
                         "if (w) { w.document.write('<title>Written by the opener</title><p>hello</p>');"
                         " w.document.close(); }")
    app, window = h.start_on_page("Opener")

    h.step("opening a pop-up without an address")
    h.click_page(window)
    opened = h.wait_for_report("opened")
    h.expect(opened["data"]["opened"], "window.open() returned null to the opener")
    popup = h.wait_for_new_window(app, [window])
    h.wait_for_title(popup, "Written by the opener")
    h.expect(h.is_viewable(popup), "the empty pop-up is not on screen")


def test_popup_bridge_carries_the_primary_site_while_the_main_window_runs_on_the_alternate(h):
    # A window-state file without the marker makes the start choose the alternate site.
    h.write_window_state({})
    h.site.page("/", title="Opener", host=h.alternate_host, on_click="window.open('/popup', 'bridge');")
    h.site.page("/popup", title="Popup", host=h.alternate_host)
    app, window = h.start_on_page("Opener", h.alternate_host)
    main_load = h.site.reports("load")[0]
    h.expect(main_load["data"]["bridge"].get("site") == h.alternate_site,
             f"the main window's page saw {main_load['data']['bridge']}")

    h.step("opening a pop-up on the alternate site")
    h.click_page(window)
    h.wait_for_new_window(app, [window])
    load = h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Popup")
    h.expect(load["host"] == h.alternate_host, f"the pop-up loaded from {load['host']}")
    h.expect(load["data"]["bridge"].get("site") == h.primary_site,
             f"the pop-up's page saw the bridge object {load['data']['bridge']}")


def test_new_window_requests_off_the_site_go_to_the_launcher_and_open_no_window(h):
    targets = ["https://other.example/elsewhere?from=popup", "mailto:staff@example.org?subject=Hello"]
    h.site.page("/", title="Opener",
                script=f"var targets = {json.dumps(targets)}; var next = 0;",
                on_click="var w = window.open(targets[next], '_blank');"
                         "e2eReport('opened', {index: next, opened: w !== null}); next += 1;")
    app, window = h.start_on_page("Opener")

    for index, target in enumerate(targets):
        h.step(f"asking for a new window on {target}")
        h.click_page(window)
        h.wait_for_launch(match=lambda args, t=target: args == ["open", "--", t])
        opened = h.wait_for_report("opened", match=lambda r, i=index: r["data"]["index"] == i)
        h.expect(not opened["data"]["opened"], f"the opener received a window for {target}")
        others = [w for w in h.windows(pid=app.pid) if w != window]
        h.expect(not others, f"a window opened for {target}: {[h.window_name(w) for w in others]}")
    h.expect(h.launches() == [["open", "--", t] for t in targets], f"the launcher ran with {h.launches()}")
    h.expect(not h.site.requests(host=h.other_host), f"the app itself asked {h.other_host}")


def test_popup_may_go_to_another_https_host_and_stays_open_showing_it(h):
    h.site.page("/", title="Opener", on_click="window.open('/hop', 'hop');")
    h.site.page("/hop", title="Hop", script=f"location.href = 'https://{h.other_host}/elsewhere';")
    h.site.page("/elsewhere", title="Elsewhere", host=h.other_host)
    app, window = h.start_on_page("Opener")

    h.step("opening a pop-up that goes on to another host")
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])
    h.wait_for_report("load", match=lambda r: r["host"] == h.other_host)
    h.wait_for_title(popup, "Elsewhere")
    h.expect(h.is_viewable(popup), "the pop-up is no longer on screen")
    h.expect(not h.launches(), f"the launcher ran with {h.launches()}")


def test_popups_that_asked_for_no_size_get_the_toolkit_default(h):
    # The first click follows a target=_blank link; the second opens a window without features.
    script = """
var clicks = 0;
document.getElementById('link').addEventListener('click', function (event) {
  clicks += 1;
  if (clicks > 1) { event.preventDefault(); window.open('/scripted', 'scripted'); }
});
"""
    h.site.page("/", title="Opener", script=script,
                body=f'<a id="link" href="/linked" target="_blank" style="{LINK_STYLE}">link</a>')
    h.site.page("/linked", title="Linked")
    h.site.page("/scripted", title="Scripted")
    app, window = h.start_on_page("Opener")

    sizes = {}
    known = [window]
    for title in ("Linked", "Scripted"):
        h.step(f"opening the {title.lower()} pop-up")
        h.click_page(window)
        popup = h.wait_for_new_window(app, known)
        known.append(popup)
        h.wait_for_title(popup, title)
        geometry = h.geometry(popup)
        sizes[title] = (geometry.width, geometry.height)
    h.expect(sizes["Linked"] == sizes["Scripted"], f"the two pop-ups differ in size: {sizes}")
    h.expect(sizes["Linked"] not in ((100, 100), (1280, 800)),
             f"the pop-ups took the size WebKit reports for them rather than the toolkit's: {sizes}")


def test_popup_pages_get_the_viewport_they_asked_for(h):
    # (the features string, or None for a call without one; the viewport the page must get, or None for
    # the toolkit's default window; the frame position it must get, or None). The opener's own window
    # size, and a position at the screen's corner, are what WebKit reports for a call that asks for
    # nothing, and asked for they must still be given.
    opener_width, opener_height = 1280, 800
    cases = [
        ("width=500,height=400", (500, 400), None),
        (f"width={opener_width},height={opener_height}", (opener_width, opener_height), None),
        ("left=0,top=0,width=600,height=450", (600, 450), (0, 0)),
        (" INNERWIDTH = 640 , innerHeight=480px", (640, 480), None),
        # A side given alone, zero or no number leaves the other side, or itself, at the default window's.
        ("top=0,left=0,height=401", (800, 401), (0, 0)),
        ("height=401,width=0", (800, 401), None),
        ("width=/404,height=402", (800, 402), None),
        (None, None, None),
    ]
    features = [c[0] for c in cases]
    h.site.page("/", title="Opener", script=f"var features = {json.dumps(features)}; var next = 0;",
                on_click="var f = features[next]; var path = '/viewport-' + next; next += 1;"
                         "if (f === null) window.open(path, path); else window.open(path, path, f);")
    for index in range(len(cases)):
        h.site.page(f"/viewport-{index}", title=f"Viewport {index}")
    app, window = h.start_on_page("Opener")
    geometry = h.geometry(window)
    h.expect((geometry.width, geometry.height) == (opener_width, opener_height), f"the opener is {geometry}")

    known = [window]
    for index, (asked, viewport, position) in enumerate(cases):
        h.step(f"opening a pop-up with {asked!r}")
        h.activate(window)
        h.click_page(window)
        popup = h.wait_for_new_window(app, known)
        known.append(popup)
        load = h.wait_for_report("load", match=lambda r, i=index: r["data"]["title"] == f"Viewport {i}")
        h.wait_for_title(popup, f"Viewport {index}")
        seen = (load["data"]["innerWidth"], load["data"]["innerHeight"])
        geometry = h.geometry(popup)
        if viewport is None:
            h.expect((geometry.width, geometry.height) == (800, 600),
                     f"the pop-up that asked for nothing is {geometry}, its page {seen}")
        else:
            h.expect(seen == viewport, f"the pop-up's page got {seen} for {asked!r}; the window is {geometry}")
        if position is not None:
            h.expect(h.frame_position(popup) == position, f"the pop-up is at {h.frame_position(popup)}")


# What a document written by the opener into an empty pop-up reports of its bridge object, from its own
# script, which runs while the opener writes.
WRITTEN_DOCUMENT = ("<title>Written by the opener</title><script>"
                    "var b = window.kavettaDesktop;"
                    "opener.e2eReport('written', b ? {keys: Object.keys(b), frozen: Object.isFrozen(b),"
                    " version: b.version, site: b.site, moves: b.moves} : {type: typeof b});"
                    "</script>")


def test_document_written_into_an_empty_popup_has_the_bridge_object(h):
    # A window-state file without the marker makes the start choose the alternate site: the pop-up's
    # object must still carry the primary one.
    h.write_window_state({})
    # The document's text is a script string, where "</" must not end the opener's own script element.
    h.site.page("/", title="Opener", host=h.alternate_host,
                script="var e2eWritten = " + json.dumps(WRITTEN_DOCUMENT).replace("</", "<\\/") + ";",
                on_click="var w = window.open(); w.document.write(e2eWritten); w.document.close();")
    app, window = h.start_on_page("Opener", h.alternate_host)

    h.step("writing a document into an empty pop-up")
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])
    h.wait_for_title(popup, "Written by the opener")
    written = h.wait_for_report("written")["data"]
    expected = {"keys": ["version", "site", "moves"], "frozen": True, "version": "1.1.0",
                "site": h.primary_site, "moves": True}
    h.expect(written == expected, f"the written document saw {written}, not {expected}")


# Pages asking to close windows: (the main window page's click script, the other pages as (path, host,
# script), whether the pop-up is gone afterwards). The main window never closes for a page; a pop-up
# still closes itself, as sign-in pop-ups do.
CLOSE_ATTEMPTS = [
    ("window_close_in_the_main_window", "window.close(); setTimeout(function () { e2eReport('tried'); }, 500);",
     [], None),
    ("opener_close_from_a_foreign_page_in_a_popup", "window.open('/hop');",
     [("/hop", None, "location.href = 'https://{other}/closer';"),
      ("/closer", "{other}", "window.opener.close(); setTimeout(function () { e2eReport('tried'); }, 500);")],
     False),
    ("popup_closing_itself", "window.open('/self');",
     [("/self", None, "setTimeout(function () { e2eReport('tried'); window.close(); }, 500);")], True),
]


def _close_attempt_test(main_click, pages, popup_gone):
    def test(h):
        h.site.page("/", title="Opener", on_click=main_click)
        for path, host, script in pages:
            h.site.page(path, title=path.strip("/"), host=host and host.replace("{other}", h.other_host),
                        script=script.replace("{other}", h.other_host))
        app, window = h.start_on_page("Opener")

        h.step("clicking the page, whose script asks to close a window")
        h.click_page(window)
        popup = h.wait_for_new_window(app, [window]) if pages else None

        def tried():
            h.expect(app.running(), f"the app ended with status {app.returncode} after the page's call")
            return h.site.reports("tried")
        wait_until("the page to report its call", tried)
        if popup_gone:
            wait_until("the pop-up to close", lambda: popup not in h.windows(pid=app.pid))
        h.step("checking the main window survived")
        # The page's call was made half a second before it reported; a window it closed is gone by then.
        time.sleep(1.0)
        h.expect(app.running(), f"the app ended with status {app.returncode}")
        h.expect(h.is_viewable(window) and h.window_name(window) == "Opener",
                 f"the main window is gone or changed: {h.windows(pid=app.pid)}")
        if popup_gone is False:
            h.expect(popup in h.windows(pid=app.pid, visible=True), "the foreign page's own pop-up closed")
        h.hand_over_to(window)
    return test


for _name, *_case in CLOSE_ATTEMPTS:
    globals()[f"test_{_name}"] = _close_attempt_test(*_case)


def test_a_print_dialog_closes_when_answered_while_a_pop_up_asks_to_print_too(h):
    h.site.page("/", title="Opener",
                on_click="window.open('/popup', 'printing', 'left=600,top=100,width=500,height=400');")
    h.site.page("/popup", title="Popup")
    app, window = h.start_on_page("Opener")
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])
    h.wait_for_title(popup, "Popup")

    h.step("Ctrl+P in the main window, then in the pop-up while the main window's print dialog is open")
    h.key(window, "ctrl+p")
    dialog = h.wait_for_new_window(app, [window, popup])
    h.expect(h.window_name(dialog) == "Print", f"the new window is {h.window_name(dialog)!r}")
    h.key(popup, "ctrl+p")
    time.sleep(1)
    dialogs = [w for w in h.windows(pid=app.pid, visible=True) if w not in (window, popup, dialog)]

    h.step("cancelling the main window's print dialog")
    h.key(dialog, "Escape")
    try:
        wait_until("the main window's print dialog to close",
                   lambda: dialog not in h.windows(pid=app.pid, visible=True), timeout=10)
    finally:
        for other in dialogs:
            h.key(other, "Escape")
