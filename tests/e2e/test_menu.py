"""The menu bar, its keyboard commands, and the two commands pages may ask of the application."""

import json
import time

from harness import Response, page_html, wait_until

# Reports every showing of a page, including one from the back-forward cache, which fires no load event.
SHOWN = ("addEventListener('pageshow', function (e) {"
         " e2eReport('shown', {path: location.pathname, persisted: e.persisted,"
         " navigation: (performance.getEntriesByType('navigation')[0] || {}).type}); });")

# Runs the page-command calls in `calls` one after another and reports how each came back.
RUN_CALLS = """
window.e2eRunCalls = async function (calls) {
  var results = [];
  for (var i = 0; i < calls.length; i++) {
    try {
      var value = await window.webkit.messageHandlers.kavetta.postMessage(calls[i]);
      results.push({ok: true, value: value === undefined ? null : value});
    } catch (error) {
      results.push({ok: false, message: String(error && error.message)});
    }
  }
  return results;
};
"""


def refusal(command):
    return f"Command {command} not allowed by ACL"




def _open_popup(h, app, window, title):
    """Clicks the main window's page (whose click opens a pop-up) and returns the pop-up's window."""
    h.step(f"clicking the page to open the pop-up {title!r}")
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])
    h.wait_for_title(popup, title)
    return popup


def _dismiss_dialog(h, app, dialog):
    h.step("cancelling the dialog with Escape")
    h.key(dialog, "Escape")
    wait_until("the dialog to close", lambda: dialog not in h.windows(pid=app.pid, visible=True))


def _wait_for_dialog(h, app, known, name):
    dialog = h.wait_for_new_window(app, known)
    h.expect(h.window_name(dialog) == name, f"the dialog is titled {h.window_name(dialog)!r}, not {name!r}")
    return dialog


def _about_opens(h, app, window, mark):
    about = _wait_for_dialog(h, app, [window], "About Kavetta")
    h.screenshot("about")
    _dismiss_dialog(h, app, about)


def _print_dialog_opens(h, app, window, mark):
    _dismiss_dialog(h, app, _wait_for_dialog(h, app, [window], "Print"))


def _page_text_is_selected(h, app, window, mark):
    h.wait_for_report_after(mark, "selected", match=lambda r: r["data"] == "Menu test page")


def _page_reloads(h, app, window, mark):
    shown = h.wait_for_report_after(mark, "shown")
    h.expect(shown["data"]["navigation"] == "reload", f"the page came back by {shown['data']}")


def _window_is_minimised(h, app, window, mark):
    wait_until("the main window to be minimised", lambda: h.is_minimized(window))


# F10 opens the bar's first menu; Right and Left move between menus (Left from the first to the last),
# Down walks the entries and skips separators. What the entry reached does shows where it sits.
MENU_PATHS = [
    ("About, the first entry of the first menu", ["Down"], _about_opens),
    ("Print, the first entry of the second menu", ["Right", "Down"], _print_dialog_opens),
    ("Select All, the sixth entry of the third menu", ["Right", "Right"] + ["Down"] * 6, _page_text_is_selected),
    ("Reload, the first entry of the fourth menu", ["Right"] * 3 + ["Down"], _page_reloads),
    ("Minimize, the first entry of the last menu", ["Left", "Down"], _window_is_minimised),
]

SELECTED = ("document.addEventListener('selectionchange', function () {"
            " var text = String(getSelection()).trim(); if (text) e2eReport('selected', text); });")


def test_menu_bar_entries_from_the_keyboard(h):
    h.site.page("/", title="Menus", body="<p>Menu test page</p>", script=SHOWN + SELECTED)
    app, window = h.start_on_page("Menus")
    h.wait_for_report("shown")

    for menu in range(5):
        h.step(f"opening menu {menu + 1} of the bar for the screenshot")
        h.key(window, "F10", *["Right"] * menu)
        # For a person to look at; nothing is read from the picture.
        h.screenshot(f"menu-{menu + 1}")
        h.key(window, "Escape", "Escape")

    for name, keys, outcome in MENU_PATHS:
        h.step(f"choosing {name}")
        mark = h.report_mark()
        h.key(window, "F10", *keys, "Return")
        outcome(h, app, window, mark)


def test_ctrl_r_reloads_the_current_page(h):
    h.site.page("/", title="First", script=SHOWN, on_click="location.href = '/second';")
    h.site.page("/second", title="Second", script=SHOWN)
    app, window = h.start_on_page("First")
    h.wait_for_report("shown", match=lambda r: r["data"]["path"] == "/")

    h.step("moving to a second page, so that a reload of the start page would show")
    h.click_page(window)
    h.wait_for_title(window, "Second")
    h.wait_for_report("shown", match=lambda r: r["data"]["path"] == "/second")

    h.step("pressing Ctrl+R")
    mark = h.report_mark()
    requests = len(h.site.requests(path="/second"))
    h.key(window, "ctrl+r")
    shown = h.wait_for_report_after(mark, "shown")
    h.expect(shown["data"] == {"path": "/second", "persisted": False, "navigation": "reload"},
             f"after Ctrl+R the page showed {shown['data']}")
    h.expect(len(h.site.requests(path="/second")) > requests, "the reload did not ask the site again")


def test_ctrl_brackets_move_through_the_focused_windows_history_only(h):
    h.site.page("/", title="A", script=SHOWN, on_click="location.href = '/b';")
    h.site.page("/b", title="B", script=SHOWN, on_click="window.open('/p1');")
    h.site.page("/p1", title="P1", script=SHOWN, on_click="location.href = '/p2';")
    h.site.page("/p2", title="P2", script=SHOWN)
    app, window = h.start_on_page("A")

    h.step("moving the main window from A to B")
    h.click_page(window)
    h.wait_for_title(window, "B")

    for keys, title in (("ctrl+bracketleft", "A"), ("ctrl+bracketright", "B")):
        h.step(f"pressing {keys} in the main window")
        mark = h.report_mark()
        h.key(window, keys)
        h.wait_for_title(window, title)
        path = "/" if title == "A" else "/b"
        h.wait_for_report_after(mark, "shown", match=lambda r, path=path: r["data"]["path"] == path)

    popup = _open_popup(h, app, window, "P1")
    h.step("moving the pop-up from P1 to P2")
    h.click_page(popup)
    h.wait_for_title(popup, "P2")

    for keys, title in (("ctrl+bracketleft", "P1"), ("ctrl+bracketright", "P2")):
        h.step(f"pressing {keys} in the pop-up")
        mark = h.report_mark()
        h.key(popup, keys)
        h.wait_for_title(popup, title)
        path = "/" + title.lower()
        h.wait_for_report_after(mark, "shown", match=lambda r, path=path: r["data"]["path"] == path)
        moved = [r for r in h.site.reports("shown")[mark:] if r["data"]["path"] in ("/", "/b")]
        h.expect(not moved, f"the main window moved too: {moved}")
        h.expect(h.window_name(window) == "B", f"the main window shows {h.window_name(window)!r}")


# Each way of asking to print from a site page in the main window: a key, or a click that runs a script.
PRINT_REQUESTS = [
    ("Ctrl+P", None),
    ("the page's print_page command", "window.webkit.messageHandlers.kavetta.postMessage({command: 'print_page'});"),
    ("the page's window.print()", "window.print(); e2eReport('printed');"),
]


def test_print_opens_the_print_dialog_from_the_menu_key_and_from_the_page(h):
    scripts = [script for _, script in PRINT_REQUESTS if script]
    h.site.page("/", title="Printable", body="<p>Something to print</p>",
                script=f"var e2eClicks = 0; var e2eActions = {json.dumps(scripts)};",
                on_click="eval(e2eActions[e2eClicks++]);")
    app, window = h.start_on_page("Printable")
    for name, script in PRINT_REQUESTS:
        h.step(f"asking to print with {name}")
        if script is None:
            h.key(window, "ctrl+p")
        else:
            h.click_page(window)
        dialog = _wait_for_dialog(h, app, [window], "Print")
        h.screenshot("print-dialog-" + name.split()[-1].strip("()"))
        # The page's own window.print() returns at once: the frame's word that decides it comes after it.
        _dismiss_dialog(h, app, dialog)
    h.wait_for_report("printed")


def test_a_pages_print_works_while_it_has_a_request_in_flight(h):
    # Chat, analytics and long-poll scripts always keep a request open; this page keeps one for the whole
    # test.
    h.site.route("/slow", Response(body="late", content_type="text/plain", delay=None))
    h.site.page("/", title="Busy", script="fetch('/slow');", on_click="window.print();")
    app, window = h.start_on_page("Busy")
    h.site.wait_for_request(path="/slow")

    h.step("the page's own window.print() with its request still in flight")
    h.click_page(window)
    _dismiss_dialog(h, app, _wait_for_dialog(h, app, [window], "Print"))


def test_a_window_shows_one_print_dialog_at_a_time(h):
    h.site.page("/", title="Printable", body="<p>Something to print</p>", script=RUN_CALLS,
                on_click="var calls = [];"
                         "for (var i = 0; i < 5; i++) calls.push(e2eRunCalls([{command: 'print_page'}]));"
                         "calls.slice(1).forEach(function (call, i) {"
                         " call.then(function (r) { e2eReport('later call', {index: i + 1, result: r[0]}); }); });"
                         "calls[0].then(function (r) { e2eReport('first call', r[0]); });")
    app, window = h.start_on_page("Printable")

    h.step("five print_page calls that are not awaited")
    h.click_page(window)
    dialog = _wait_for_dialog(h, app, [window], "Print")
    later = [wait_until(f"the answer to call {i}", lambda i=i: h.site.reports(
        "later call", match=lambda r: r["data"]["index"] == i))[0]["data"]["result"] for i in range(1, 5)]
    refused = {"ok": False, "message": "a print dialog is already open in this window"}
    h.expect(later == [refused] * 4, f"the calls made while the dialog was open came back as {later}")
    dialogs = [w for w in h.windows(pid=app.pid, visible=True) if w != window]
    h.expect(dialogs == [dialog], f"{len(dialogs)} print dialogs are open")
    h.expect(not h.site.reports("first call"), "the first call came back while its dialog was open")
    _dismiss_dialog(h, app, dialog)
    first = h.wait_for_report("first call")["data"]
    h.expect(first == {"ok": True, "value": None}, f"the first call came back as {first}")

    h.step("once the dialog is closed the page may print again")
    h.activate(window)
    h.key(window, "ctrl+p")
    _dismiss_dialog(h, app, _wait_for_dialog(h, app, [window], "Print"))


# Calls from a site page in the main window: (message, the failure text, or None when permitted). Names
# are compared exactly, so near-misses of a granted name are refused.
MAIN_WINDOW_CALLS = [
    ({"command": "close_window"}, refusal("close_window")),
    ({"command": "SET_PAGE_ZOOM", "args": [3]}, refusal("SET_PAGE_ZOOM")),
    ({"command": "set_page_zoom ", "args": [3]}, refusal("set_page_zoom ")),
    ({"command": "set_page_zoom\u0000-and-more", "args": [3]}, refusal("set_page_zoom\u0000-and-more")),
    ({"command": "set_page_zoom\u0000", "args": [3]}, refusal("set_page_zoom\u0000")),
    ({"command": "open", "args": ["https://other.example/"]}, refusal("open")),
    ({"command": "set_page_zoom", "args": [1.5]}, None),
]

ZOOM_CHECK = """
window.e2eZoomCheck = async function (calls) {
  var before = innerWidth;
  var results = await e2eRunCalls(calls);
  var permitted = results.some(function (result) { return result.ok; });
  // A permitted zoom reaches the page with its next layout.
  for (var i = 0; permitted && i < 100 && innerWidth === before; i++)
    await new Promise(function (done) { setTimeout(done, 100); });
  e2eReport('calls', {results: results, before: before, after: innerWidth});
};
"""


def test_site_page_commands_in_the_main_window(h):
    calls = [message for message, _ in MAIN_WINDOW_CALLS]
    h.site.page("/", title="Commands", script=RUN_CALLS + ZOOM_CHECK,
                on_click=f"e2eZoomCheck({json.dumps(calls)});")
    app, window = h.start_on_page("Commands")

    h.step("running the page's calls")
    h.click_page(window)
    report = h.wait_for_report("calls")["data"]
    for (message, refused), result in zip(MAIN_WINDOW_CALLS, report["results"]):
        expected = {"ok": False, "message": refused} if refused else {"ok": True, "value": None}
        h.expect(result == expected, f"{message} came back as {result}, not {expected}")
    before, after = report["before"], report["after"]
    h.expect(abs(after - before / 1.5) <= 1, f"innerWidth went from {before} to {after}, not to {before / 1.5:.0f}")
    h.screenshot("zoomed")


def test_site_page_in_a_popup_may_zoom_itself(h):
    h.site.page("/", title="Opener", on_click="window.open('/popup');")
    h.site.page("/popup", title="Popup", script=RUN_CALLS + ZOOM_CHECK,
                on_click="e2eZoomCheck([{command: 'set_page_zoom', args: [1.5]}]);")
    app, window = h.start_on_page("Opener")
    popup = _open_popup(h, app, window, "Popup")

    h.step("asking for the zoom from the pop-up's site page")
    h.click_page(popup)
    report = h.wait_for_report("calls")["data"]
    h.expect(report["results"] == [{"ok": True, "value": None}], f"set_page_zoom came back as {report['results']}")
    before, after = report["before"], report["after"]
    h.expect(abs(after - before / 1.5) <= 1, f"the pop-up's innerWidth went from {before} to {after}")


def test_another_hosts_page_in_a_popup_may_not_print_or_zoom(h):
    # The first click prints by window.print(), which returns only once a print dialog has closed; the
    # second runs the commands, zoom first: should it be wrongly permitted, the print command after it
    # would open a modal dialog and hold the page's report back.
    calls = [{"command": "set_page_zoom", "args": [1.5]}, {"command": "print_page"}]
    h.site.page("/", title="Opener", on_click="window.open('/hop');")
    h.site.page("/hop", title="Hop", script="location.href = 'https://other.example/foreign';")
    h.site.page("/foreign", title="Foreign", host=h.other_host, script=RUN_CALLS + ZOOM_CHECK,
                head=f"<script>var e2eCalls = {json.dumps(calls)}; var e2eClicks = 0;</script>",
                on_click="if (e2eClicks++ === 0) { window.print(); e2eReport('printed'); return; }"
                         "e2eZoomCheck([e2eCalls[0]]).then(function () { return e2eRunCalls([e2eCalls[1]]); })"
                         ".then(function (results) { e2eReport('print call', results[0]); });")
    app, window = h.start_on_page("Opener")
    popup = _open_popup(h, app, window, "Foreign")

    h.step("calling window.print() on the foreign page")
    h.click_page(popup)
    h.wait_for_report("printed")
    extra = [w for w in h.windows(pid=app.pid, visible=True) if w not in (window, popup)]
    h.expect(not extra, f"window.print() opened a window: {[h.window_name(w) for w in extra]}")

    h.step("asking for the zoom from the foreign page")
    h.click_page(popup)
    zoom = h.wait_for_report("calls")["data"]
    h.expect(zoom["results"] == [{"ok": False, "message": refusal("set_page_zoom")}],
             f"set_page_zoom came back as {zoom['results']}")
    h.expect(zoom["after"] == zoom["before"], f"innerWidth went from {zoom['before']} to {zoom['after']}")

    h.step("asking to print by the command from the foreign page")
    printed = h.wait_for_report("print call")["data"]
    h.expect(printed == {"ok": False, "message": refusal("print_page")}, f"print_page came back as {printed}")


def test_ctrl_q_ends_the_application_with_status_zero(h):
    h.site.page("/", title="Opener", on_click="window.open('/popup');")
    h.site.page("/popup", title="Popup")
    app, window = h.start_on_page("Opener")
    _open_popup(h, app, window, "Popup")

    h.step("pressing Ctrl+Q with a pop-up open")
    h.key(window, "ctrl+q")
    status = app.wait()
    h.expect(status == 0, f"the app ended with status {status}")
    h.expect(h.read_window_state() is not None, "Quit did not go through the exit path: no window-state file")


# window.print() called inside a frame that fills a site page in a pop-up: (the frame's host, or None for
# the site's own, whether the print dialog opens, whether the frame keeps a request in flight). The check
# is the calling frame's, not the top page's, whatever the frame is loading.
FRAME_PRINTS = [
    ("foreign_frame", "other.example", False, False),
    ("site_frame", None, True, False),
    ("foreign_frame_with_a_request_in_flight", "other.example", False, True),
    ("site_frame_with_a_request_in_flight", None, True, True),
]
PRINTING_FRAME = ('<iframe src="{src}" style="position: fixed; left: 0; top: 0; width: 100%; height: 100%; '
                  'border: 0"></iframe>')


def _frame_print_test(host, dialog_opens, busy):
    def test(h):
        h.site.route("/slow", Response(body="late", content_type="text/plain", delay=None), host=host)
        h.site.page("/", title="Opener", on_click="window.open('/framed');")
        h.site.page("/framed", title="Framed", body=PRINTING_FRAME.format(src=h.url("/printer", host=host)))
        # The second click reaches the frame only when no modal dialog holds the pop-up.
        h.site.page("/printer", title="Printer", host=host, script="fetch('/slow');" if busy else "",
                    on_click="if (window.e2eClicked) { e2eReport('clicked again'); return; }"
                             "window.e2eClicked = true; window.print(); e2eReport('printed');")
        app, window = h.start_on_page("Opener")
        popup = _open_popup(h, app, window, "Framed")
        h.wait_for_report("load", match=lambda r: not r["top"] and r["data"]["title"] == "Printer")
        if busy:
            h.site.wait_for_request(host=host, path="/slow")

        h.step("calling window.print() inside the frame")
        h.click_page(popup)
        if dialog_opens:
            _dismiss_dialog(h, app, _wait_for_dialog(h, app, [window, popup], "Print"))
        h.wait_for_report("printed")
        h.click_page(popup)
        h.wait_for_report("clicked again")
        extra = [w for w in h.windows(pid=app.pid, visible=True) if w not in (window, popup)]
        h.expect(not extra, f"a window is left open: {[h.window_name(w) for w in extra]}")
    return test


for _name, *_case in FRAME_PRINTS:
    globals()[f"test_window_print_in_a_{_name}_of_a_popup"] = _frame_print_test(*_case)



# A foreign frame that keeps the print of a document its own child frame has since left (an about:blank
# child, then sent to a site address) and tries to take the frame's own original print from its wrapper:
# the print that reaches the view must still be checked as the foreign frame's. The site address the child is sent
# to: (case, path, the response's type). A document without scripts is one whose own window no script
# of the page has asked for.
STALE_PRINT = """
var ownCall = Function.prototype.call;
var ownPrint = null;
Function.prototype.call = function () { ownPrint = this; };
window.print();
Function.prototype.call = ownCall;
var child = document.createElement('iframe');
document.body.appendChild(child);
var kept = child.contentWindow.print;
child.contentWindow.Function.prototype.call = function () { Reflect.apply(ownPrint, window, []); };
child.onload = function () {
  try { child.contentWindow.document; return; } catch (e) {}
  setTimeout(function () { kept(); e2eReport('printed', {kept: String(kept), own: String(ownPrint)}); }, 500);
};
child.src = %s;
"""
STALE_PRINT_TARGETS = [
    ("site_page", "/left-for", "text/html; charset=utf-8"),
    ("site_text", "/left-for.txt", "text/plain"),
]


def _stale_print_test(path, content_type):
    def test(h):
        h.site.page("/", title="Opener", on_click="window.open('/framed');")
        h.site.page("/framed", title="Framed",
                    body=PRINTING_FRAME.format(src=h.url("/printer", host="other.example")))
        h.site.page("/printer", title="Printer", host="other.example",
                    on_click=STALE_PRINT % json.dumps(h.url(path)))
        body = page_html("Left for") if content_type.startswith("text/html") else "no scripts here"
        h.site.route(path, Response(body=body, content_type=content_type))
        app, window = h.start_on_page("Opener")
        popup = _open_popup(h, app, window, "Framed")
        h.wait_for_report("load", match=lambda r: not r["top"] and r["data"]["title"] == "Printer")

        h.step("calling, inside the foreign frame, the print of its child's first document")
        h.click_page(popup)
        h.wait_for_request(path=path)

        def outcome():
            if h.site.reports("printed"):
                return "returned"
            if any(w not in (window, popup) for w in h.windows(pid=app.pid, visible=True)):
                return "dialog"
            return None
        seen = wait_until("the print to return or a dialog to open", outcome)
        if seen == "dialog":
            _dismiss_dialog(h, app, _wait_for_dialog(h, app, [window, popup], "Print"))
        h.expect(seen == "returned", "the print dialog opened for the foreign frame")
        kept = h.wait_for_report("printed")["data"]
        h.expect("announce" in kept["kept"], f"the kept print is not the frame's wrapper: {kept['kept']}")
        # The wrapper never calls the frame's own print, so no page can take it from the wrapper.
        h.expect(kept["own"] == "null", f"the frame's own print was taken from its wrapper: {kept['own']}")
    return test


for _name, *_case in STALE_PRINT_TARGETS:
    globals()[f"test_a_foreign_frame_prints_nothing_through_a_print_its_child_left_for_a_{_name}"] = \
        _stale_print_test(*_case)


# A frame that tries to call its own original print without its wrapper, over and over. A window closed while its print waits, by its close button or by
# Ctrl+W, is gone when the wait ends; the program goes on with the main window.
UNANNOUNCED_PRINTS = """
var ownCall = Function.prototype.call;
var ownPrint = null;
Function.prototype.call = function () { ownPrint = this; };
window.print();
Function.prototype.call = ownCall;
e2eReport('printing');
setInterval(function () { Reflect.apply(ownPrint, window, []); }, 50);
"""
CLOSES_WHILE_PRINTING = [
    ("close_button", lambda h, popup: h.close(popup)),
    ("ctrl_w", lambda h, popup: h.key(popup, "ctrl+w")),
]


def _close_while_printing_test(close):
    def test(h):
        h.site.page("/", title="Opener", on_click="window.open('/framed');")
        h.site.page("/framed", title="Framed",
                    body=PRINTING_FRAME.format(src=h.url("/printer", host="other.example")))
        h.site.page("/printer", title="Printer", host="other.example", script=UNANNOUNCED_PRINTS)
        # Memory the program has freed is overwritten, so that a window used after it has gone shows.
        app, window = h.start_on_page("Opener", env={"MALLOC_PERTURB_": "165"})
        popup = _open_popup(h, app, window, "Framed")
        h.wait_for_report("printing")

        h.step("closing the pop-up while its frame's prints wait")
        time.sleep(0.5)
        close(h, popup)
        wait_until("the pop-up to close", lambda: popup not in h.windows(pid=app.pid, visible=True))
        time.sleep(1.5)
        h.expect(app.running(), f"the program ended with status {app.returncode}")

        h.step("opening the pop-up again from the main window")
        again = _open_popup(h, app, window, "Framed")
        extra = [w for w in h.windows(pid=app.pid, visible=True) if w not in (window, again)]
        h.expect(not extra, f"a print dialog opened: {[h.window_name(w) for w in extra]}")
    return test


for _name, _close in CLOSES_WHILE_PRINTING:
    globals()[f"test_a_popup_closed_by_its_{_name}_while_its_print_waits"] = _close_while_printing_test(_close)
