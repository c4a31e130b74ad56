"""A page of another origin shown in a pop-up, whose window.opener is the main window, against the main
window's site page: it cannot hold that page, replace what the main window shows, have page commands
carried out as the site page's, move the installation, or hand addresses to the desktop beyond the
user's one press. The sign-in flow through another origin still works."""

import os
import time

from harness import wait_until
from harness.accessibility import accessible_tree, press, start_accessibility_bus

OTHER = "other.example"
# The main window's site page: a click opens a pop-up on a site page that goes on to a page of another
# origin, as a link followed inside a pop-up would; each key press reports that the page answers.
OPENER_SCRIPT = "addEventListener('keydown', function () { e2eReport('alive', {title: document.title}); });"


def _open_foreign_popup(h, foreign_path, foreign_script, host=None, body=""):
    """Starts on the site's page, opens the pop-up and waits until it shows the foreign page. Returns
    (app, main window, pop-up window)."""
    h.site.page("/", title="Staff home", host=host, script=OPENER_SCRIPT,
                on_click="window.open('/hop', 'hop', 'width=600,height=400');")
    h.site.page("/hop", title="Hop", host=host, script=f"location.href = 'https://{OTHER}{foreign_path}';")
    h.site.page(foreign_path, title="Foreign", host=OTHER, script=foreign_script, body=body)
    app, window = h.start_on_page("Staff home", host=host)
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])
    h.wait_for_report("load", match=lambda r: r["host"] == OTHER)
    return app, window, popup


def _main_answers(h, window, after, timeout=60):
    """Presses a key in the main window until its page reports that it answered, after report number
    `after`."""
    def answered():
        h.key(window, "a")
        return next(iter(h.site.reports("alive")[after:]), None)
    return wait_until("the main window's page to answer a key press", answered, timeout=timeout)


def test_sign_in_through_another_origin_answers_the_opener_and_closes(h):
    h.site.page("/", title="Staff home", script="""
addEventListener('message', function (event) {
  e2eReport('signed-in', {origin: event.origin, data: event.data});
});
""", on_click=f"var w = window.open('about:blank', 'signin', 'width=500,height=600');"
              f"w.location = 'https://{OTHER}/provider';")
    h.site.page("/provider", title="Provider", host=OTHER, script=f"""
setTimeout(function () {{
  window.opener.postMessage({{token: 'signed'}}, 'https://{h.primary_host}');
  window.close();
}}, 300);
""")
    app, window = h.start_on_page("Staff home")

    h.step("signing in through the provider's pop-up")
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])
    signed = h.wait_for_report("signed-in")
    h.expect(signed["data"] == {"origin": f"https://{OTHER}", "data": {"token": "signed"}},
             f"the opener received {signed['data']}")
    wait_until("the provider's pop-up to close", lambda: popup not in h.windows(pid=app.pid))
    h.expect(h.window_name(window) == "Staff home", f"the main window shows {h.window_name(window)!r}")


# What a foreign page puts into the main window through window.opener.location: a blob document it made
# itself (titled as the site's page), an empty document, an app.localhost address over plain HTTP, each
# refused; and the address of a frame's inline document, which a top frame shows empty: the web view lets
# it through for the site's frames, so the main window goes back to the site's page, which loads again.
OPENER_TARGETS = [
    ("blob_document_it_made",
     "var blob = new Blob(['<title>Staff home</title><p>imitation</p>'], {type: 'text/html'});"
     "window.opener.location = URL.createObjectURL(blob);", 1),
    ("empty_document", "window.opener.location = 'about:blank';", 1),
    ("inline_frame_document", "window.opener.location = 'about:srcdoc';", 2),
    ("app_localhost_over_http", "window.opener.location = 'http://app.localhost:8080/index.html';", 1),
    # The program's own pages, which the main window shows only when the program opens them: its word that
    # the site cannot be reached, at either address of the loader, and the loader that starts again.
    ("outage_notice_at_the_loaders_folder", "window.opener.location = 'app://localhost/#retry';", 1),
    ("outage_notice_at_the_loader_page", "window.opener.location = 'app://localhost/index.html#retry';", 1),
    ("unasked_loader_page", "window.opener.location = 'app://localhost/index.html';", 1),
]


def _opener_target_test(send, site_loads):
    def test(h):
        app, window, popup = _open_foreign_popup(
            h, "/sender", f"setTimeout(function () {{ {send} e2eReport('sent'); }}, 300);")
        h.wait_for_report("sent")
        h.step("the main window shows the site's page: it answers as that page")
        time.sleep(2)
        report = _main_answers(h, window, 0, timeout=15)
        h.expect(report["href"] == h.url("/"), f"the main window's page is {report['href']}")
        loads = h.site.reports("load", match=lambda r: r["host"] == h.primary_host and r["data"]["title"] ==
                               "Staff home")
        h.expect(len(loads) == site_loads, f"the main window loaded the site's page {len(loads)} times: {loads}")
        h.expect(h.window_name(window) == "Staff home", f"the main window shows {h.window_name(window)!r}")
    return test


for _name, *_case in OPENER_TARGETS:
    globals()[f"test_opener_location_cannot_put_an_{_name}_into_the_main_window"] = _opener_target_test(*_case)


def test_a_channel_kept_from_an_earlier_document_is_refused(h):
    # On a key press the foreign page opens a window, keeps the page channel of its first document (empty,
    # of the foreign page's own origin), sends the window to a site page and calls the kept channel once
    # that page is shown.
    keeper = """
addEventListener('keydown', function () {
  var w = window.open('');
  var kept = w.webkit.messageHandlers.kavetta;
  w.location = 'https://%(primary)s/target';
  setTimeout(function () {
    kept.postMessage({command: 'set_page_zoom', args: [2]}).then(
      function () { e2eReport('kept', {ok: true}); },
      function (error) { e2eReport('kept', {ok: false, message: error.message}); });
  }, 3000);
}, {once: true});
""" % {"primary": h.primary_host}
    h.site.page("/target", title="Target",
                script="setTimeout(function () { e2eReport('width', {innerWidth: innerWidth}); }, 5000);")
    app, window, popup = _open_foreign_popup(h, "/keeper", keeper)

    h.step("pressing a key in the foreign page, which keeps the channel")
    h.key(popup, "a")
    kept = h.wait_for_report("kept", timeout=30)
    h.expect(kept["data"] == {"ok": False, "message": "Command set_page_zoom not allowed by ACL"},
             f"the kept channel's call got {kept['data']}")
    width = h.wait_for_report("width", timeout=30)
    load = h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Target")
    h.expect(width["data"]["innerWidth"] == load["data"]["innerWidth"],
             f"the site page's width changed from {load['data']['innerWidth']} to {width['data']}")


def test_a_foreign_page_sending_the_main_window_to_the_moved_signal_does_not_move_the_installation(h):
    # A window-state file without the marker makes the start choose the alternate site.
    h.write_window_state({})
    h.site.page("/moved", title="Moved", host=h.primary_host)
    app, window, popup = _open_foreign_popup(
        h, "/mover", f"setTimeout(function () {{ window.opener.location = 'https://{h.primary_host}/moved?moved=1';"
                     f" e2eReport('sent'); }}, 300);", host=h.alternate_host)
    h.expect(not h.site.requests(host=h.primary_host), "the main window asked the primary site already")

    h.step("the main window goes to the primary site's page with moved=1")
    h.wait_for_report("load", match=lambda r: r["host"] == h.primary_host and r["data"]["title"] == "Moved")
    h.expect(not os.path.exists(h.marker_path), "the foreign page's navigation wrote the moved marker")


# A page's loop of window.open calls within one key press: one window or one hand-off, the rest refused.
ONE_PRESS = [
    ("site_pages", "for (var i = 0; i < 5; i++) window.open('/page-' + i, 'p' + i);", 1, 0),
    ("other_sites", f"for (var i = 0; i < 5; i++) window.open('https://{OTHER}/x' + i, 'x' + i);", 0, 1),
]


def _one_press_test(script, windows, launches):
    def test(h):
        h.site.page("/", title="Staff home",
                    script=f"addEventListener('keydown', function () {{ {script} e2eReport('opened'); }});")
        for i in range(5):
            h.site.page(f"/page-{i}", title=f"Page {i}")
        app, window = h.start_on_page("Staff home")
        for press in (1, 2):
            h.step(f"key press {press}")
            h.activate(window)
            h.key(window, "a")
            wait_until("the page's calls", lambda p=press: len(h.site.reports("opened")) >= p or None)
            wait_until("the window or hand-off", lambda p=press: (
                len(h.windows(pid=app.pid, visible=True)) - 1 >= p * windows and len(h.launches()) >= p * launches)
                or None)
            time.sleep(2)
            others = [w for w in h.windows(pid=app.pid, visible=True) if w != window]
            h.expect(len(others) == press * windows, f"{len(others)} windows after {press} presses")
            h.expect(len(h.launches()) == press * launches, f"the launcher ran with {h.launches()}")
    return test


for _name, *_case in ONE_PRESS:
    globals()[f"test_one_key_press_opens_one_window_or_hands_off_once_for_{_name}"] = _one_press_test(*_case)


def test_a_foreign_page_redirected_by_its_server_to_mail_hands_nothing_off(h):
    h.site.redirect("/to-mail", "mailto:someone@example.org", host=OTHER)
    app, window, popup = _open_foreign_popup(
        h, "/redirector", "var n = 0; var timer = setInterval(function () {"
                          " n += 1; if (n > 3) { clearInterval(timer); e2eReport('done'); return; }"
                          " var f = document.createElement('iframe'); f.src = '/to-mail'; document.body.appendChild(f);"
                          " }, 300); setTimeout(function () { location.href = '/to-mail'; }, 2000);")
    h.wait_for_report("done")
    wait_until("the server's redirects", lambda: len(h.site.requests(host=OTHER, path="/to-mail")) >= 4 or None)
    time.sleep(2)
    h.expect(not h.launches(), f"the launcher ran with {h.launches()}")


def test_a_foreign_page_redirected_by_its_server_to_a_file_cannot_bring_the_main_window_down_for_good(h):
    # The engine ends the web process that the pop-up shares with the main window when a server's redirect
    # of its navigation goes to a file address; the foreign page goes there again each time it is shown.
    h.site.redirect("/to-file", "file:///etc/hostname", host=OTHER)
    app, window, popup = _open_foreign_popup(
        h, "/file-redirector", "setTimeout(function () { location.href = '/to-file'; }, 300);")
    h.wait_for_request(host=OTHER, path="/to-file")

    h.step("the main window shows its site page and answers; the foreign page is not shown again")
    time.sleep(5)
    h.expect(app.running(), f"the app ended: {app.stderr_tail()}")
    h.expect(h.window_name(window) == "Staff home", f"the main window shows {h.window_name(window)!r}")
    report = _main_answers(h, window, 0, timeout=15)
    h.expect(report["href"] == h.url("/"), f"the main window's page is {report['href']}")
    redirected = h.site.requests(host=OTHER, path="/to-file")
    h.expect(len(redirected) == 1, f"the foreign page was shown again and redirected {len(redirected)} times")


def test_back_and_forward_move_through_the_views_history_whatever_a_foreign_page_makes_of_its_own(h):
    # The foreign page replaces the page's history functions with a way to its own sign-in page, and
    # pushes an entry of its own on a click; going back and forward over that entry changes its title.
    fake = "function () { location.href = '/sign-in'; }"
    h.site.page("/", title="Staff home", on_click="window.open('/pop-start', 'pop', 'width=600,height=400');")
    h.site.page("/pop-start", title="Pop start", on_click=f"location.href = 'https://{OTHER}/history';")
    h.site.page("/history", title="Foreign", host=OTHER, script=f"""
History.prototype.back = {fake};
History.prototype.forward = {fake};
History.prototype.go = {fake};
addEventListener('popstate', function (event) {{
  document.title = event.state ? event.state.title : 'Foreign';
}});
""", on_click="history.pushState({title: 'Foreign two'}, '', '/history-two'); document.title = 'Foreign two';")
    h.site.page("/sign-in", title="Sign in", host=OTHER)
    app, window = h.start_on_page("Staff home")
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])
    h.wait_for_title(popup, "Pop start")
    h.click_page(popup)
    h.wait_for_title(popup, "Foreign")
    h.click_page(popup)
    h.wait_for_title(popup, "Foreign two")

    for keys, title in (("alt+Left", "Foreign"), ("alt+Right", "Foreign two"), ("alt+Left", "Foreign"),
                        ("alt+Left", "Pop start")):
        h.step(f"pressing {keys} in the pop-up")
        h.key(popup, keys)
        h.wait_for_title(popup, title, timeout=10)
    h.expect(not h.site.requests(host=OTHER, path="/sign-in"), "the foreign page's sign-in page was asked for")


# The last in the module: the accessibility bus it starts stays for the tests after it.
def test_a_page_of_another_origin_that_never_returns_is_ended_from_the_main_window_by_one_press(h):
    start_accessibility_bus(h.desktop)
    app, window, popup = _open_foreign_popup(
        h, "/loop", "e2eReport('looping'); setTimeout(function () { for (;;) {} }, 200);")
    h.wait_for_report("looping")
    h.step("the main window's page answers before the loop starts")
    _main_answers(h, window, 0)
    time.sleep(1)
    answered = len(h.site.reports("alive"))

    h.step("the pop-up's page loops for good: the main window asks, naming both hosts")
    question = f"{h.primary_host} and {OTHER} are not responding."

    def asked():
        h.key(window, "a")
        return [n for n in accessible_tree(h.desktop, app.pid, own_only=True)
                if n["role"] == "label" and n.get("showing") and n["name"] == question]
    wait_until(f"the question {question!r}", asked, timeout=15)
    h.expect(h.site.reports("alive")[answered:] == [], "the main window's page answered while the loop ran")

    h.step("ending the process by one press: the main window's page answers again within seconds")
    press(h.desktop, app.pid, "push button", "End", own_only=True)
    report = _main_answers(h, window, answered, timeout=15)
    h.expect(report["href"] == h.url("/"), f"the main window answered from {report['href']}")
    h.expect(app.running(), f"the app ended: {app.stderr_tail()}")
    h.wait_for_title(window, "Staff home")


def test_a_foreign_page_in_a_pop_up_neither_frames_the_programs_pages_nor_goes_to_them(h):
    # The program's word that the site cannot be reached, framed in the foreign page and then in the
    # pop-up's own place: a frame refused stays on its empty document, which the page may read; a page
    # sent away no longer reports.
    _, _, popup = _open_foreign_popup(h, "/outage", """
setTimeout(function () {
  var shown;
  try { shown = document.getElementById('frame').contentWindow.location.href; } catch (error) { shown = 'hidden'; }
  e2eReport('framed', shown);
  location.href = 'app://localhost/#retry';
  setTimeout(function () { e2eReport('stayed', document.title); }, 1500);
}, 1500);
""", body='<iframe id="frame" src="app://localhost/#retry"></iframe>')
    framed = h.wait_for_report("framed")["data"]
    h.expect(framed == "about:blank", f"the foreign page's frame shows {framed!r}")
    h.wait_for_report("stayed")
    h.expect(h.window_name(popup) == "Foreign", f"the pop-up shows {h.window_name(popup)!r}")
