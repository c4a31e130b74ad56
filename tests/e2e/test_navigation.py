"""Where the main window may go: links that leave the site go to the desktop's launcher or nowhere, the
page stays where it is, and the primary site's "moved" signal moves the installation for good."""

import os
import time

from harness import wait_until


# (link as the page writes it, the launcher's arguments, or None when nothing may be launched). The
# addresses the launcher receives are the web view's serialized form of the link.
def _link_cases(h):
    primary = h.primary_host
    return [
        ("https://other.example/a path/?q=1&r=two#part",
         ["open", "--", "https://other.example/a%20path/?q=1&r=two#part"]),
        (f"http://{primary}/plain", ["open", "--", f"http://{primary}/plain"]),
        ("data:text/html,<title>data</title>", None),
        (f"https://{primary}:8443/other-port", ["open", "--", f"https://{primary}:8443/other-port"]),
        ("mailto:staff@example.org?subject=Leave%20request", ["open", "--", "mailto:staff@example.org?subject=Leave%20request"]),
        ("file:///etc/hostname", None),
        (f"https://sub.{primary}/", ["open", "--", f"https://sub.{primary}/"]),
        ("MAILTO:Upper@example.org", ["open", "--", "mailto:Upper@example.org"]),
        ("tel:+44-20-7946-0000", ["open", "--", "tel:+44-20-7946-0000"]),
    ]


def test_links_that_leave_the_site_go_to_the_launcher_and_the_page_stays(h):
    cases = _link_cases(h)
    h.site.link_page("/", [href for href, _ in cases], host=h.primary_host)
    app, window = h.start_on_page("Links", h.primary_host)

    expected = []
    for index, (href, launch) in enumerate(cases):
        h.step(f"clicking the link to {href}")
        h.click_page(window)
        h.wait_for_report("clicked", match=lambda r, i=index: r["data"]["index"] == i)
        if launch is not None:
            expected.append(launch)
            h.wait_for_launch(match=lambda args, want=launch: args == want)
        # Every launch so far, in order: a link that may not be launched left nothing in between.
        h.expect(h.launches() == expected, f"after {href} the launcher ran with {h.launches()}, not {expected}")

    h.step("checking the page is the same document, never left")
    h.click_page(window)
    alive = h.wait_for_report("alive")
    h.expect(alive["data"]["clicks"] == len(cases), f"the page counted {alive['data']} clicks")
    h.expect(h.window_name(window) == "Links", f"the window's title became {h.window_name(window)!r}")
    loads = h.site.reports("load")
    h.expect(len(loads) == 1, f"another page loaded: {loads}")
    others = h.site.requests(match=lambda r: r.host != h.primary_host or r.path != "/")
    h.expect(not others, f"a followed link reached the site: {others}")


def test_the_window_answers_keys_while_a_handed_off_address_is_still_being_opened(h):
    # The launcher takes five seconds to exit, as "gio open" does while the handler it starts registers
    # with the session bus; the window must not wait for it.
    target = "https://other.example/slow"
    h.site.link_page("/", [target], host=h.primary_host,
                     script="document.addEventListener('keydown', function (event) { e2eReport('key', event.key); });")
    app, window = h.start_on_page("Links", h.primary_host)
    h.set_launcher_delay(5)

    h.step("clicking a link that leaves the site")
    h.click_page(window)
    h.wait_for_launch(match=lambda args: args == ["open", "--", target])

    for key in "abc":
        h.step(f"pressing {key} while the launcher has not exited")
        mark = h.report_mark()
        h.key(window, key)
        h.wait_for_report_after(mark, "key", match=lambda r, key=key: r["data"] == key, timeout=3)
        h.expect(not h.ended_launches(), f"the launcher had exited before the page got {key}")
        time.sleep(1)

    h.step("waiting for the launcher to exit; the page is still the one that was shown")
    wait_until("the launcher's exit", h.ended_launches, timeout=10)
    h.click_page(window)
    alive = h.wait_for_report("alive")
    h.expect(alive["data"]["clicks"] == 1, f"the page counted {alive['data']} clicks")


def test_moved_signal_on_the_primary_site_moves_the_next_start_to_it(h):
    # A window-state file without the marker makes the start choose the alternate site.
    h.write_window_state({})
    h.site.link_page("/", [h.url("/stay?moved=1", host=h.alternate_host)], title="Alternate", host=h.alternate_host)
    h.site.link_page("/stay", [h.url("/x?a=2&moved=1#top")], title="Still alternate", host=h.alternate_host)
    h.site.page("/x", title="Moved", host=h.primary_host)
    h.site.page("/", title="Primary home", host=h.primary_host)

    h.step("starting on the alternate site")
    app, window = h.start_on_page("Alternate", h.alternate_host)
    h.expect(not os.path.exists(h.marker_path), "the marker exists although the alternate site was chosen")

    h.step("following a link with moved=1 on the alternate site")
    h.click_page(window)
    h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Still alternate")
    h.expect(not os.path.exists(h.marker_path), "moved=1 on the alternate site wrote the marker")

    h.step("following a link with moved=1 to the primary site")
    h.click_page(window)
    moved = h.wait_for_report("load", match=lambda r: r["host"] == h.primary_host)
    h.expect(moved["data"]["title"] == "Moved", f"the primary site's page did not load: {moved}")
    request = h.wait_for_request(host=h.primary_host, path="/x")
    h.expect(request.raw_query == "a=2&moved=1", f"the site was asked for {request}")
    h.expect(os.path.isfile(h.marker_path), f"no marker at {h.marker_path} after moved=1 on the primary site")
    h.expect(os.path.getsize(h.marker_path) == 0, "the marker is not empty")

    h.step("closing and starting again")
    h.close(window)
    h.expect(app.wait() == 0, f"the app exited with status {app.returncode}")
    h.site.reset()
    h.site.page("/", title="Primary home", host=h.primary_host)
    h.site.page("/", title="Alternate", host=h.alternate_host)
    again = h.start_app()
    window = h.wait_for_window(again)
    load = h.wait_for_report("load", match=lambda r: r["host"] == h.primary_host)
    h.expect(load["data"]["bridge"].get("site") == h.primary_site,
             f"the next start's page saw the bridge object {load['data']['bridge']}")
    h.expect(not h.site.requests(host=h.alternate_host),
             f"the next start asked the alternate site: {h.site.requests(host=h.alternate_host)}")
    h.close(window)
    h.expect(again.wait() == 0, f"the app exited with status {again.returncode}")



# Frames in a site page of the main window. A frame of another origin is refused, and only a navigation
# the user started is handed to the desktop, a server's redirect of it included. The web view
# cannot tell a frame's navigation from a script's that sends the top page away, so that one is refused
# without a word too (the links test above covers the user's clicks in the top page). Each case: the top page's body and script,
# the site's other pages as (path, body, script, on_click), whether the test clicks the middle of the
# window (inside the frame, which covers the page), and the launches the case must cause, given the
# foreign address.
FRAME = '<iframe src="{src}" style="position: fixed; left: 0; top: 0; width: 100%; height: 100%; border: 0">' \
        '</iframe>'
SEND_OFF = "setTimeout(function () {{ location.href = '{to}'; e2eReport('sent'); }}, 100);"
FRAME_CASES = [
    ("foreign_frame", FRAME.format(src="{foreign}"), "", [], False, lambda foreign: []),
    ("foreign_frame_inside_a_site_frame", FRAME.format(src="/inner"), "",
     [("/inner", FRAME.format(src="{foreign}"), "", None)], False, lambda foreign: []),
    ("site_frame_that_sends_itself_off_by_script", FRAME.format(src="/inner"), "",
     [("/inner", "", SEND_OFF.format(to="{foreign}"), None)], False, lambda foreign: []),
    ("site_frame_redirected_off_the_site", FRAME.format(src="/redirect"), "", [], False, lambda foreign: []),
    ("click_on_a_link_inside_a_site_frame", FRAME.format(src="/inner"), "",
     [("/inner", "", "", "location.href = '{foreign}?clicked';")], True,
     lambda foreign: [["open", "--", foreign + "?clicked"]]),
    ("top_page_sent_off_by_script", "", SEND_OFF.format(to="{foreign}?top"), [], False, lambda foreign: []),
    ("top_page_redirected_off_the_site", "", SEND_OFF.format(to="/redirect"), [], False, lambda foreign: []),
    ("click_redirected_off_the_site", FRAME.format(src="/inner"), "", [("/inner", "", "", "top.location.href = '/redirect';")], True,
     lambda foreign: [["open", "--", foreign]]),
]


def _frame_case_test(body, script, pages, click, launches):
    def test(h):
        foreign = f"https://{h.other_host}/foreign"

        def fill(text):
            return text and text.replace("{foreign}", foreign)
        h.site.page("/", title="Framed", body=fill(body), script=fill(script))
        for path, inner_body, inner_script, on_click in pages:
            h.site.page(path, title="Inner", body=fill(inner_body), script=fill(inner_script), on_click=fill(on_click))
        h.site.redirect("/redirect", foreign)
        h.site.page("/foreign", title="Foreign", host=h.other_host)
        app, window = h.start_on_page("Framed")

        if "sent" in script or any("sent" in page[2] for page in pages):
            h.wait_for_report("sent")
        if click:
            h.step("clicking inside the frame")
            h.click_page(window)
        expected = launches(foreign)
        if expected:
            h.wait_for_launch()
        h.step("giving the page time for any further navigation")
        h.site.expect_no_request(host=h.other_host)
        h.expect(h.launches() == expected, f"the launcher ran with {h.launches()}, not {expected}")
        h.expect(app.running() and h.is_viewable(window), "the main window is gone")
        h.expect(h.window_name(window) == "Framed", f"the window shows {h.window_name(window)!r}")
    return test


for _name, *_case in FRAME_CASES:
    globals()[f"test_frames_{_name}"] = _frame_case_test(*_case)
