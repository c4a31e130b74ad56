"""What the window tells the user while it works: the progress of a slow page, a notice when a page
cannot be opened, the loader's reason when the site's certificate fails, and the progress of a download.

What the window shows is read as assistive technology reads it (the accessibility bus), which gives the
words as well as what is on screen."""

import os
import shutil
import threading

from harness import Response, page_html, wait_until
from harness.accessibility import accessible_tree, press, start_accessibility_bus
from harness.pki import self_signed_certificate

SCREENS = os.environ.get("KAVETTA_E2E_SCREENS")


def configure(h):
    start_accessibility_bus(h.desktop)


def _tree(h, app):
    return accessible_tree(h.desktop, app.pid)


def _showing(h, app, role, name=None):
    """The showing objects of `role` (and `name`, when given) in the app's tree."""
    return [node for node in _tree(h, app) if node["role"] == role and node.get("showing")
            and (name is None or node["name"] == name)]


def _progress_bars(h, app):
    return [node for node in _tree(h, app) if node["role"] == "progress bar"]


def _loader_texts(h, app):
    """The paragraphs of the loader's retry block that are on screen, in order."""
    tree = _tree(h, app)
    status = next((i for i, n in enumerate(tree) if n["role"] == "status bar" and n["showing"]), None)
    if status is None:
        return []
    depth = tree[status]["depth"]
    block = []
    for node in tree[status + 1:]:
        if node["depth"] <= depth:
            break
        if node["role"] == "paragraph" and node["showing"]:
            block.append(node.get("text", "").strip())
    return block


def _keep_screen(h, name):
    path = h.screenshot(name)
    if SCREENS:
        os.makedirs(SCREENS, exist_ok=True)
        shutil.copy(path, os.path.join(SCREENS, f"{h.test_name}-{name}.png"))


def _start_on_links(h, hrefs, title="Links"):
    h.site.link_page("/", hrefs, title=title)
    app, window = h.start_on_page(title)
    # The tree is there once the program has joined the accessibility bus.
    wait_until("the app's accessible tree", lambda: _showing(h, app, "frame"))
    return app, window


def test_a_slow_page_shows_its_progress_and_a_quick_one_none(h):
    release = threading.Event()
    h.site.link_page("/quick", [h.url("/slow")], title="Quick page")
    h.site.route("/slow", Response(body=page_html("Slow page"), delay=release))
    app, window = _start_on_links(h, [h.url("/quick")])
    h.expect(not _progress_bars(h, app), f"the first page left a progress indication: {_progress_bars(h, app)}")

    h.step("following a link to a page that answers at once")
    h.click_page(window)
    h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Quick page")
    h.desktop.wait_for_title(window, "Quick page")
    h.expect(not _progress_bars(h, app), f"a quick page showed its progress: {_progress_bars(h, app)}")

    h.step("following a link to a page that takes its time")
    h.click_page(window)
    h.wait_for_request(path="/slow")
    bar = wait_until("the load's progress to show", lambda: [n for n in _progress_bars(h, app) if n["showing"]])[0]
    h.expect(0 < bar["value"] < bar["maximum"], f"the progress shows {bar}")
    _keep_screen(h, "slow-page-loading")
    h.expect(h.window_name(window) == "Quick page", "the page was replaced before its successor answered")

    h.step("letting the page answer")
    release.set()
    h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Slow page")
    wait_until("the progress to go", lambda: not any(n["showing"] for n in _progress_bars(h, app)))


def test_a_page_that_cannot_be_opened_gives_a_notice_whose_try_again_opens_it_once_the_site_is_back(h):
    app, window = _start_on_links(h, [h.url("/next")])
    h.site.page("/next", title="Next page")

    h.step("stopping the site and following a link")
    h.site.stop()
    h.click_page(window)
    message = f"{h.primary_host} cannot be reached."
    wait_until("the notice", lambda: _showing(h, app, "label", message))
    h.expect(_showing(h, app, "push button", "Try again") and _showing(h, app, "push button", "Close"),
             f"the notice lacks its buttons: {_tree(h, app)}")
    h.expect(h.window_name(window) == "Links", f"the page was replaced: {h.window_name(window)!r}")
    _keep_screen(h, "notice-cannot-be-reached")

    h.step("starting the site again and pressing Try again")
    h.site.start()
    press(h.desktop, app.pid, "push button", "Try again")
    h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Next page")
    h.desktop.wait_for_title(window, "Next page")
    wait_until("the notice to go", lambda: not _showing(h, app, "label", message))


def test_a_self_signed_certificate_is_told_on_the_loader_and_inside_the_site_and_nothing_is_loaded(h):
    cert, key = self_signed_certificate(os.path.join(h.test_dir, "pki"), h.hosts)
    h.site.page("/", title="Staff home")

    h.step("starting against a site whose certificate nobody vouches for")
    h.site.use_certificate(cert, key)
    app = h.start_app()
    window = h.wait_for_window(app)
    english = "Kavetta cannot be reached safely. Its certificate is not trusted on this computer; tell your help desk."
    # The retry block comes on the loader's own timer, twelve seconds after its attempt.
    paragraphs = wait_until("the loader's certificate text",
                            lambda: (lambda texts: texts if english in texts else None)(_loader_texts(h, app)),
                            timeout=40)
    arabic = "تعذّر الوصول إلى كافيتا بأمان. شهادة الموقع غير موثوقة على هذا الجهاز؛ أبلغ فريق الدعم الفني."
    h.expect(paragraphs == [arabic, english], f"the retry block says {paragraphs}")
    _keep_screen(h, "loader-certificate-not-trusted")
    h.expect(not h.site.requests(), f"the site was asked for something: {h.site.requests()}")
    h.quit(app, window)

    h.step("starting with the site's own certificate, then meeting the other one on a click")
    h.site.use_certificate()
    app, window = _start_on_links(h, [h.url("/next")])
    h.site.page("/next", title="Next page")
    h.site.use_certificate(cert, key)
    h.click_page(window)
    message = (f"{h.primary_host} cannot be opened: its certificate is not trusted: "
               "no authority this computer trusts vouches for it.")
    wait_until("the certificate notice", lambda: _showing(h, app, "label", message))
    _keep_screen(h, "notice-certificate-not-trusted")
    h.expect(not h.site.requests(path="/next"), f"the page was asked for: {h.site.requests(path='/next')}")
    h.expect(h.window_name(window) == "Links", f"the page was replaced: {h.window_name(window)!r}")


def _attachment(data, filename, **options):
    return Response(body=data, content_type="application/octet-stream",
                    headers=[("Content-Disposition", f'attachment; filename="{filename}"')], **options)


def test_a_slow_large_download_shows_its_progress_and_a_cancel_leaves_no_file(h):
    hold = threading.Event()
    h.site.route("/files/big", _attachment(b"x" * 8 * 1024 * 1024, "archive.zip", cut_after=1024 * 1024,
                                           cut_hold=hold))
    app, window = _start_on_links(h, [h.url("/files/big")])

    h.step("starting a download that stalls a megabyte in")
    h.click_page(window)
    h.wait_for_request(path="/files/big")
    label = wait_until("the download's indication",
                       lambda: [n for n in _showing(h, app, "label") if n["name"].startswith("archive.zip — ")])[0]
    h.expect(label["name"] == "archive.zip — 1.0\xa0MB of 8.4\xa0MB", f"the download says {label['name']!r}")
    bar = [n for n in _progress_bars(h, app) if n["showing"]]
    h.expect(bar and 0 < bar[0]["value"] < bar[0]["maximum"], f"the download's progress shows {bar}")
    _keep_screen(h, "download-running")

    h.step("cancelling it from its indication")
    press(h.desktop, app.pid, "push button", "Cancel")
    wait_until("the indication to go",
               lambda: not [n for n in _showing(h, app, "label") if n["name"].startswith("archive.zip")])
    wait_until("the Downloads folder to be empty", lambda: not os.listdir(h.downloads) or None)
    hold.set()
    h.site.expect_no_request(path="/files/big", match=lambda r: r is not h.site.requests(path="/files/big")[0])
    h.expect(not os.listdir(h.downloads), f"the cancelled download left {os.listdir(h.downloads)}")
    h.expect(not h.show_items(), f"the file manager was called {h.show_items()}")


def test_a_download_that_breaks_off_says_so(h):
    h.site.route("/files/broken", _attachment(b"%PDF-1.4 " + b"x" * 256 * 1024, "report.pdf", cut_after=1024))
    app, window = _start_on_links(h, [h.url("/files/broken")])

    h.step("downloading a file whose body breaks off")
    h.click_page(window)
    wait_until("the failure's word", lambda: _showing(h, app, "label", "report.pdf could not be downloaded."))
    _keep_screen(h, "download-failed")
    h.expect(not os.listdir(h.downloads), f"the failed download left {os.listdir(h.downloads)}")

    h.step("closing the word")
    press(h.desktop, app.pid, "push button", "Close")
    wait_until("the word to go", lambda: not _showing(h, app, "label", "report.pdf could not be downloaded."))


def test_a_download_whose_pop_up_has_closed_tells_its_failure_in_the_main_window(h):
    hold = threading.Event()
    h.site.route("/files/big", _attachment(b"x" * 8 * 1024 * 1024, "archive.zip", cut_after=1024 * 1024,
                                           cut_hold=hold))
    h.site.page("/", title="Opener", on_click="window.open('/popup', 'downloads', 'width=600,height=400');")
    h.site.link_page("/popup", [h.url("/files/big")], title="Pop-up")
    app, window = h.start_on_page("Opener")
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])
    h.wait_for_title(popup, "Pop-up")

    h.step("starting from the pop-up a download that stalls a megabyte in, and closing the pop-up")
    h.click_page(popup)
    wait_until("the download's indication",
               lambda: [n for n in _showing(h, app, "label") if n["name"].startswith("archive.zip — ")])
    h.close(popup)
    wait_until("the pop-up to close", lambda: h.desktop.windows(app.pid) == [window])

    h.step("breaking the download off")
    hold.set()
    wait_until("the failure's word", lambda: _showing(h, app, "label", "archive.zip could not be downloaded."))
    _keep_screen(h, "download-failed-after-its-window")
    press(h.desktop, app.pid, "push button", "Close")
    wait_until("the word to go", lambda: not _showing(h, app, "label", "archive.zip could not be downloaded."))
    h.expect(not os.listdir(h.downloads), f"the failed download left {os.listdir(h.downloads)}")



# Reports the page's viewport height each time it changes; a click takes the screen or gives it back.
FULL_SCREEN_PAGE = """
var e2eHeight = innerHeight;
setInterval(function () {
  if (innerHeight !== e2eHeight) { e2eHeight = innerHeight; e2eReport('height', innerHeight); }
}, 50);
addEventListener('keydown', function (event) {
  if (event.key === 'p') window.open('/hop', 'hop', 'width=600,height=400');
});
"""
FULL_SCREEN_TOGGLE = ("if (document.fullscreenElement) document.exitFullscreen();"
                      " else document.documentElement.requestFullscreen();")
SCREEN_HEIGHT = 1080


def _toggle_full_screen(h, window, height):
    mark = h.report_mark()
    h.click_page(window)
    h.wait_for_report_after(mark, "height", match=lambda r: r["data"] == height)


def test_a_page_taking_the_screen_is_named_for_a_few_seconds_and_another_origins_page_every_time(h):
    h.site.page("/", title="Staff home", script=FULL_SCREEN_PAGE, on_click=FULL_SCREEN_TOGGLE)
    h.site.page("/hop", title="Hop", script=f"location.href = 'https://{h.other_host}/foreign';")
    h.site.page("/foreign", title="Foreign", host=h.other_host, script=FULL_SCREEN_PAGE, on_click=FULL_SCREEN_TOGGLE)
    app, window = h.start_on_page("Staff home")
    windowed = h.wait_for_report("load")["data"]["innerHeight"]
    wait_until("the app's accessible tree", lambda: _showing(h, app, "frame"))

    h.step("the site's page takes the screen: its host is named over the page for a few seconds")
    site_notice = f"{h.primary_host} is shown full screen. Press Escape to leave full screen."
    _toggle_full_screen(h, window, SCREEN_HEIGHT)
    wait_until("the full-screen notice", lambda: _showing(h, app, "label", site_notice))
    _keep_screen(h, "full-screen-notice")
    wait_until("the notice to go by itself", lambda: not _showing(h, app, "label", site_notice), timeout=15)
    h.expect(h.site.reports("height")[-1]["data"] == SCREEN_HEIGHT, "the notice changed the page's height")
    mark = h.report_mark()
    h.key(window, "Escape")
    h.wait_for_report_after(mark, "height", match=lambda r: r["data"] == windowed)

    h.step("the site's page takes the screen again: it has been told once in this window")
    _toggle_full_screen(h, window, SCREEN_HEIGHT)
    h.expect(not _showing(h, app, "label", site_notice), "the site's page was named a second time")
    _toggle_full_screen(h, window, windowed)

    h.step("a page of another origin in a pop-up is named each time it takes the screen")
    foreign_notice = f"{h.other_host} is shown full screen. Press Escape to leave full screen."
    h.key(window, "p")
    popup = h.wait_for_new_window(app, [window])
    popup_height = h.wait_for_report("load", match=lambda r: r["host"] == h.other_host)["data"]["innerHeight"]
    for time_in in ("first", "second"):
        h.step(f"the foreign page takes the screen the {time_in} time")
        _toggle_full_screen(h, popup, SCREEN_HEIGHT)
        wait_until("the full-screen notice", lambda: _showing(h, app, "label", foreign_notice))
        _toggle_full_screen(h, popup, popup_height)
