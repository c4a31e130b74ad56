#!/usr/bin/python3
"""Proves the harness with WebKitGTK's MiniBrowser, which needs no build of the program.

Run by hand:  tests/e2e/selftest_harness.py   (or through run_e2e.py with --binary MINIBROWSER)
"""

import os
import sys

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
# MiniBrowser is not the product, so it may be spared the cost of software compositing.
MINIBROWSER_ENV = {"WEBKIT_DISABLE_COMPOSITING_MODE": "1"}


def configure(h):
    h.site.page("/", title="Staff home", body="<h1>Staff home</h1>",
                script="e2eReport('custom', {answer: 42});")
    h.site.page("/", title="Alternate home", host=h.alternate_host)


def test_minibrowser_loads_the_site_in_the_namespace(h):
    h.step("starting MiniBrowser on the primary site")
    browser = h.start_app([h.primary_site], env=MINIBROWSER_ENV, binary=MINIBROWSER)

    h.step("waiting for the site to see the request")
    request = h.wait_for_request(host=h.primary_host, path="/")
    h.expect(request.port == 443, f"the request came to port {request.port}, not 443")

    h.step("waiting for the page's reports")
    custom = h.wait_for_report("custom")
    h.expect(custom["data"] == {"answer": 42}, f"unexpected report data {custom['data']}")
    load = h.wait_for_report("load")
    h.expect(load["data"]["title"] == "Staff home", f"the page reported the title {load['data']['title']!r}")
    h.expect(load["data"]["bridge"]["present"] is False, "MiniBrowser pages have no kavettaDesktop")

    h.step("finding the window with xdotool")
    window = h.wait_for_window(browser)
    h.wait_for_title(window, "Staff home")
    h.expect(h.title_history(window)[-1] == "Staff home", f"title history {h.title_history(window)}")
    geometry = h.geometry(window)
    h.expect(geometry.width > 0 and geometry.height > 0, f"the window has no size: {geometry}")

    h.step("closing the window politely")
    h.screenshot("loaded")
    h.close(window)
    h.expect(browser.wait() == 0, f"MiniBrowser exited with {browser.returncode}")


def test_each_test_starts_clean_and_other_hosts_resolve(h):
    h.step("checking the previous test left no records")
    h.expect(h.site.requests() == [] and h.launches() == [], "records leaked between tests")

    h.step("loading the alternate host on the non-default port")
    browser = h.start_app([h.url("/", host=h.alternate_host, port=8443)], env=MINIBROWSER_ENV,
                          binary=MINIBROWSER)
    h.wait_for_request(host=h.alternate_host, path="/", match=lambda r: r.port == 8443)
    load = h.wait_for_report("load", match=lambda r: r["host"] == h.alternate_host)
    h.expect(load["data"]["title"] == "Alternate home", f"wrong page: {load}")
    h.wait_for_window(browser)


def test_a_click_gives_the_page_a_user_gesture(h):
    h.site.page("/", title="Opener", on_click="e2eReport('clicked', {opened: window.open('/popup') !== null});")
    h.site.page("/popup", title="Popup")
    browser = h.start_app([h.primary_site], env=MINIBROWSER_ENV, binary=MINIBROWSER)
    window = h.wait_for_window(browser)
    h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Opener")

    h.step("clicking into the page")
    h.click(window, 400, 300)
    clicked = h.wait_for_report("clicked")
    h.expect(clicked["data"]["opened"], "window.open returned null despite the click")
    popup = h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Popup")
    h.expect(popup["data"]["opener"], "the pop-up has no opener")
    h.wait_for_new_window(browser, [window])


def test_key_presses_reach_the_page(h):
    h.site.page("/", title="Keys", script="addEventListener('keydown', function (e) {"
                " e2eReport('key', {key: e.key, ctrl: e.ctrlKey}); });")
    browser = h.start_app([h.primary_site], env=MINIBROWSER_ENV, binary=MINIBROWSER)
    window = h.wait_for_window(browser)
    h.wait_for_report("load")
    h.click(window, 400, 300)
    h.key(window, "ctrl+b")
    key = h.wait_for_report("key", match=lambda r: r["data"]["key"] == "b")
    h.expect(key["data"]["ctrl"], f"the page saw {key['data']}")


def test_launcher_and_file_manager_stand_ins_record(h):
    h.step("running the replaced launcher as the app would")
    launcher = h.start_app(["open", "--", "https://other.example/x?y=1#z"], binary="/usr/bin/gio")
    h.expect(launcher.wait() == 0, "the launcher stand-in failed")
    h.expect(h.launches() == [["open", "--", "https://other.example/x?y=1#z"]], f"{h.launches()}")

    h.step("making the launcher fail on request")
    h.set_launcher_status(1)
    h.expect(h.start_app(["open", "--", "mailto:a@b"], binary="/usr/bin/gio").wait() == 1,
             "the launcher stand-in ignored the asked-for status")

    h.step("calling ShowItems on the private session bus")
    uri = "file:///tmp/e2e/some%20file.txt"
    caller = h.start_app(["call", "--session", "--dest", "org.freedesktop.FileManager1",
                          "--object-path", "/org/freedesktop/FileManager1",
                          "--method", "org.freedesktop.FileManager1.ShowItems", f"['{uri}']", "''"],
                         binary="/usr/bin/gdbus")
    h.expect(caller.wait() == 0, f"gdbus call failed: {caller.stderr_tail()}")
    call = h.wait_for_show_items()
    h.expect(call["uris"] == [uri], f"ShowItems recorded {call}")


if __name__ == "__main__":
    runner = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run_e2e.py")
    os.execv("/usr/bin/python3", ["/usr/bin/python3", runner, os.path.abspath(__file__),
                                  "--binary", MINIBROWSER, *sys.argv[1:]])
