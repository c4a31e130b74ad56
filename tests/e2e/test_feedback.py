"""What the window tells the user while it works: the progress of a slow page, a notice when a page
cannot be opened, the loader's reason when the site's certificate fails, and the progress of a download.

What the window shows is read as assistive technology reads it (the accessibility bus), which gives the
words as well as what is on screen."""

import os
import re
import shutil
import signal
import subprocess
import threading
import time
import urllib.parse

from harness import E2EFailure, Response, page_html, wait_until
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


def _start_on_links(h, hrefs, title="Links", env=None):
    h.site.link_page("/", hrefs, title=title)
    app, window = h.start_on_page(title, env=env)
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
    # The file name is the server's to choose: the word says which window's page it came from.
    failure = f"archive.zip could not be downloaded. It came from a window of {h.primary_host} that has closed."
    wait_until("the failure's word", lambda: _showing(h, app, "label", failure))
    _keep_screen(h, "download-failed-after-its-window")
    press(h.desktop, app.pid, "push button", "Close")
    wait_until("the word to go", lambda: not _showing(h, app, "label", failure))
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


# Three links and a text field, one above the other, each a band across the page.
HOVER_PAGE = """
<a id="site" href="/rota?week=3" style="position: fixed; left: 0; top: 100px; width: 100%; height: 100px;
   display: block; font-size: 40px">the rota</a>
<a id="foreign" href="https://{other}/elsewhere" style="position: fixed; left: 0; top: 250px; width: 100%;
   height: 100px; display: block; font-size: 40px">another site</a>
<textarea id="field" style="position: fixed; left: 0; top: 400px; width: 100%; height: 150px; margin: 0;
   font: 20px sans-serif"></textarea>
<a id="low" href="/rota?week=4" style="position: fixed; left: 0; bottom: 0; width: 100%; height: 60px;
   display: block">the link along the bottom</a>
"""
FIELD_WATCH = "document.getElementById('field').addEventListener('input', function () {" \
              " e2eReport('field', this.value); });"


def _link_hints(h, app):
    """The names of the showing labels that name an address."""
    return [n["name"] for n in _showing(h, app, "label") if n["name"].startswith(("https://", "mailto:"))]


def _pasted(h, window, field_y):
    """Empties the page's text field, pastes into it and returns what the field then holds."""
    geometry = h.geometry(window)
    mark = h.report_mark()
    h.click(window, geometry.width // 2, field_y)
    h.key(window, "ctrl+a", "BackSpace", "ctrl+v")
    return h.wait_for_report_after(mark, "field", match=lambda r: r["data"])["data"]


def test_the_link_under_the_pointer_is_named_over_the_page_and_the_addresses_can_be_copied(h):
    h.site.page("/", title="Hover", body=HOVER_PAGE.format(other=h.other_host), script=FIELD_WATCH)
    h.site.page("/rota", title="Rota")
    app, window = h.start_on_page("Hover")
    wait_until("the app's accessible tree", lambda: _showing(h, app, "frame"))
    geometry = h.geometry(window)
    page_top = geometry.height - h.wait_for_report("load")["data"]["innerHeight"]

    def point_at(page_y):
        h.desktop._x("xdotool", "mousemove", "--window", str(window), str(geometry.width // 3),
                     str(page_top + page_y))

    site_link = h.url("/rota?week=3")
    foreign_link = f"https://{h.other_host}/elsewhere"
    for what, page_y, hint in (("the site's link", 150, site_link),
                               ("a link to another site", 300, f"{foreign_link} — opens in your web browser")):
        h.step(f"pointing at {what}")
        point_at(page_y)
        wait_until(f"the overlay to say {hint!r}", lambda: _link_hints(h, app) == [hint])
        _keep_screen(h, "link-hint-" + what.replace(" ", "-").replace("'", ""))
    h.step("pointing at the bottom left corner, where the overlay stands: it steps to the right")
    low_link = h.url("/rota?week=4")
    page_height = geometry.height - page_top

    def hint_box():
        boxes = [n["box"] for n in _showing(h, app, "label", low_link)]
        return boxes[0] if boxes else None

    def hint_stands(side):
        box = hint_box()
        if not box:
            return None
        left, right = box[0] - geometry.x, box[0] + box[2] - geometry.x
        return left == 0 if side == "left" else right == geometry.width

    h.desktop._x("xdotool", "mousemove", "--window", str(window), "20", str(geometry.height - 8))
    wait_until("the overlay at the right", lambda: hint_stands("right"))
    _keep_screen(h, "link-hint-stepped-aside")
    h.step("pointing at the middle of the bottom: it comes back to the left")
    h.desktop._x("xdotool", "mousemove", "--window", str(window), str(geometry.width // 2), str(page_top + page_height - 30))
    wait_until("the overlay at the left", lambda: hint_stands("left"))

    h.step("pointing at the text field, which is no link")
    point_at(475)
    wait_until("the overlay to go", lambda: not _link_hints(h, app))

    h.step("copying the page's address from the Edit menu and pasting it into the field")
    h.key(window, "alt+e", "d")
    pasted = _pasted(h, window, page_top + 475)
    h.expect(pasted == h.url("/"), f"the field got {pasted!r}")

    h.step("copying the site link's address from its context menu")
    h.click(window, geometry.width // 3, page_top + 150, button=3)
    wait_until("the link's context menu", lambda: _showing(h, app, "menu item", "Copy Link Address"))
    press(h.desktop, app.pid, "menu item", "Copy Link Address")
    pasted = _pasted(h, window, page_top + 475)
    h.expect(pasted == site_link, f"the field got {pasted!r}")
    h.expect(h.window_name(window) == "Hover", f"the page was left: {h.window_name(window)!r}")


def _focused(h, app):
    """The (role, name) of each object of the window's own parts that has the keyboard focus: the page's
    objects are left out, since the page's focused element keeps its state while the focus is elsewhere."""
    focused = []
    page_depth = None
    for node in _tree(h, app):
        if page_depth is not None and node["depth"] > page_depth:
            continue
        page_depth = node["depth"] if node["role"] == "document web" else None
        if node.get("focused") and page_depth is None:
            focused.append((node["role"], node["name"]))
    return focused


def _wait_for_focus(h, app, expected, what):
    seen = []

    def on_expected():
        seen[:] = _focused(h, app)
        return seen == expected
    try:
        wait_until(f"the focus on {what}", on_expected)
    except E2EFailure as failure:
        raise E2EFailure(f"{failure}; focused: {seen}") from failure


def test_the_link_hint_of_a_long_address_in_a_narrow_window_keeps_clear_of_the_pointer(h):
    long_link = h.url("/rota?" + "&".join(f"team{i}=week{i}" for i in range(12)))
    h.site.page("/", title="Narrow", body=f'<a href="{long_link}" style="position: fixed; left: 0; bottom: 0;'
                ' width: 100%; height: 60px; display: block">the link along the bottom</a>')
    app, window = h.start_on_page("Narrow")
    wait_until("the app's accessible tree", lambda: _showing(h, app, "frame"))
    h.desktop.resize(window, 760, 560)
    wait_until("the window's narrow size", lambda: h.geometry(window).width == 760)
    geometry = h.geometry(window)

    def hint_box():
        boxes = [n["box"] for n in _showing(h, app, "label", long_link)]
        return boxes[0] if boxes else None

    for x in (40, 250, 380, 510, 720):
        h.step(f"pointing at the bottom link {x} pixels from the window's left edge")
        y = geometry.height - 10
        h.desktop._x("xdotool", "mousemove", "--window", str(window), str(x), str(y))
        wait_until("the overlay", hint_box)
        # The hint takes its place at the pointer's next move.
        h.desktop._x("xdotool", "mousemove", "--window", str(window), str(x + 1), str(y))
        time.sleep(0.5)
        left, top, width, height = hint_box()
        pointer = (geometry.x + x + 1, geometry.y + y)
        h.expect(not (left <= pointer[0] < left + width and top <= pointer[1] < top + height),
                 f"the hint {(left, top, width, height)} is under the pointer at {pointer}")


def test_f6_moves_the_focus_between_the_page_the_notice_the_find_bar_and_the_download_rows(h):
    hold = threading.Event()
    h.site.route("/files/big", _attachment(b"x" * 8 * 1024 * 1024, "archive.zip", cut_after=1024 * 1024,
                                           cut_hold=hold))
    h.site.route("/next", Response(drop=True))
    app, window = _start_on_links(h, [h.url("/files/big"), h.url("/next")])

    h.step("starting a download that stalls, following a link that fails, and opening the find bar")
    h.click_page(window)
    wait_until("the download's row",
               lambda: [n for n in _showing(h, app, "label") if n["name"].startswith("archive.zip — ")])
    h.click_page(window)
    message = f"{h.primary_host} cannot be reached."
    wait_until("the notice", lambda: _showing(h, app, "label", message))
    h.key(window, "ctrl+f")
    h.expect(_showing(h, app, "push button", "Next match") and _showing(h, app, "push button", "Previous match"),
             f"the find bar's buttons are not named for what they do: "
             f"{[n['name'] for n in _showing(h, app, 'push button')]}")
    mark = h.report_mark()
    h.click_page(window)
    h.wait_for_report_after(mark, "alive")
    # The web view itself is a scroll pane to assistive technology.
    page = [("scroll pane", "")]
    _wait_for_focus(h, app, page, "the page")

    notice = [("label", message)]
    find_bar = [("text", "Search")]
    rows = [("push button", "Cancel")]
    for keys, expected, what in ((["F6"], notice, "the notice"), (["F6"], find_bar, "the find bar"),
                                 (["F6"], rows, "the download rows"), (["F6"], page, "the page"),
                                 (["shift+F6"], rows, "the download rows, backwards"),
                                 (["shift+F6"], find_bar, "the find bar, backwards")):
        h.step(f"pressing {'+'.join(keys)}: the focus goes to {what}")
        h.key(window, *keys)
        _wait_for_focus(h, app, expected, what)
        if what == "the notice":
            _keep_screen(h, "notice-focused")
def _quit_question(h, app, window, count_text):
    """Waits for the question asked before quitting, with the running downloads' count, and returns its
    window."""
    question = h.wait_for_new_window(app, [window])
    wait_until("the question's words", lambda: _showing(h, app, "label", f"Quit while {count_text} running?"))
    return question


def test_quitting_while_downloads_run_asks_first_and_staying_is_the_default(h):
    holds = [threading.Event(), threading.Event()]
    for index, hold in enumerate(holds):
        h.site.route(f"/files/big{index}", _attachment(b"x" * 8 * 1024 * 1024, f"big{index}.zip",
                                                       cut_after=1024 * 1024, cut_hold=hold))
    app, window = _start_on_links(h, [h.url("/files/big0"), h.url("/files/big1")])

    h.step("starting a download that stalls a megabyte in")
    h.click_page(window)
    wait_until("the download's indication",
               lambda: [n for n in _showing(h, app, "label") if n["name"].startswith("big0.zip — ")])

    h.step("pressing Ctrl+Q, then Return, which keeps the program")
    h.key(window, "ctrl+q")
    question = _quit_question(h, app, window, "a download is")
    _keep_screen(h, "quit-question-one")
    h.key(question, "Return")
    wait_until("the question to go", lambda: question not in h.windows(pid=app.pid, visible=True))
    h.expect(app.running(), f"the program ended with status {app.returncode}")

    h.step("starting a second download, and closing the main window, then pressing Escape")
    h.click_page(window)
    wait_until("the second download's indication",
               lambda: [n for n in _showing(h, app, "label") if n["name"].startswith("big1.zip — ")])
    h.close(window)
    question = _quit_question(h, app, window, "2 downloads are")
    _keep_screen(h, "quit-question-two")
    h.key(question, "Escape")
    wait_until("the question to go", lambda: question not in h.windows(pid=app.pid, visible=True))
    h.expect(app.running() and h.is_viewable(window), "the main window closed")

    h.step("choosing Quit Kavetta, the application menu's last entry, and then Quit in the question")
    h.key(window, "F10", "Up", "Return")
    question = _quit_question(h, app, window, "2 downloads are")
    press(h.desktop, app.pid, "push button", "Quit")
    status = app.wait()
    h.expect(status == 0, f"the program ended with status {status}")
    for hold in holds:
        hold.set()


def test_the_quit_question_follows_the_downloads_and_the_quit_goes_ahead_once_none_runs(h):
    holds = [threading.Event(), threading.Event()]
    for index, hold in enumerate(holds):
        h.site.route(f"/files/big{index}", _attachment(b"x" * 8 * 1024 * 1024, f"big{index}.zip",
                                                       cut_after=1024 * 1024, cut_hold=hold))
    app, window = _start_on_links(h, [h.url("/files/big0"), h.url("/files/big1")])

    h.step("starting two downloads that stall a megabyte in, and pressing Ctrl+Q")
    for index in range(2):
        h.click_page(window)
        wait_until(f"download {index}'s indication",
                   lambda: [n for n in _showing(h, app, "label") if n["name"].startswith(f"big{index}.zip — ")])
    h.key(window, "ctrl+q")
    _quit_question(h, app, window, "2 downloads are")

    h.step("one download ends while the question is open: it names the one left")
    holds[0].set()
    wait_until("the question's new words",
               lambda: _showing(h, app, "label", "Quit while a download is running?")
               and _showing(h, app, "label", "Quitting stops the download and deletes what has arrived of it."))
    h.expect(not _showing(h, app, "label", "Quit while 2 downloads are running?"), "the old words stayed")
    h.expect(app.running(), f"the program ended with status {app.returncode}")

    h.step("the other ends too: nothing is left to lose, and the quit asked for goes ahead")
    holds[1].set()
    status = app.wait()
    h.expect(status == 0, f"the program ended with status {status}")
    h.expect(h.read_window_state() is not None, "the window state was not saved")


def test_a_pages_close_of_the_last_window_asks_first_while_a_download_runs(h):
    hold = threading.Event()
    h.site.route("/files/big", _attachment(b"x" * 8 * 1024 * 1024, "big.zip", cut_after=1024 * 1024, cut_hold=hold))
    h.site.page("/", title="Opener", on_click="window.open('/popup', 'downloads', 'width=600,height=400');")
    # The pop-up's first click downloads; each later one closes it by script, and the second goes on
    # closing it every 100 ms.
    h.site.link_page("/popup", [h.url("/files/big")], title="Pop-up", script="""
var e2eCloseClicks = 0;
document.getElementById('e2e-link').addEventListener('click', function () {
  e2eCloseClicks += 1;
  if (e2eCloseClicks > 1) window.close();
  if (e2eCloseClicks === 2) setInterval(function () { window.close(); }, 100);
});
""")
    app, window = h.start_on_page("Opener")
    wait_until("the app's accessible tree", lambda: _showing(h, app, "frame"))
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])
    h.wait_for_title(popup, "Pop-up")

    h.step("starting a download in the pop-up and closing the main window, which leaves the pop-up last")
    h.click_page(popup)
    wait_until("the download's indication",
               lambda: [n for n in _showing(h, app, "label") if n["name"].startswith("big.zip — ")])
    h.close(window)
    wait_until("the main window to close", lambda: h.desktop.windows(app.pid) == [popup])

    h.step("the pop-up's page closes its window: the question is asked, and Escape keeps the window")
    h.click_page(popup)
    question = _quit_question(h, app, popup, "a download is")
    h.key(question, "Escape")
    wait_until("the question to go", lambda: question not in h.windows(pid=app.pid, visible=True))
    h.expect(app.running() and h.is_viewable(popup), "the pop-up closed")

    h.step("the page goes on closing its window: the user who chose to stay is not asked again")
    time.sleep(1.5)
    asked = [w for w in h.windows(pid=app.pid, visible=True) if w != popup]
    h.expect(not asked, f"the question came back {len(asked)} time(s)")
    h.expect(app.running() and h.is_viewable(popup), "the pop-up closed")

    h.step("the page closes it again, and Quit in the question ends the run")
    h.click_page(popup)
    _quit_question(h, app, popup, "a download is")
    press(h.desktop, app.pid, "push button", "Quit")
    status = app.wait()
    h.expect(status == 0, f"the program ended with status {status}")
    hold.set()


def test_the_system_ends_the_program_at_once_while_a_download_runs(h):
    hold = threading.Event()
    h.site.route("/files/big", _attachment(b"x" * 8 * 1024 * 1024, "big.zip", cut_after=1024 * 1024, cut_hold=hold))
    app, window = _start_on_links(h, [h.url("/files/big")])
    h.click_page(window)
    wait_until("the download's indication",
               lambda: [n for n in _showing(h, app, "label") if n["name"].startswith("big.zip — ")])

    h.step("sending SIGTERM, as a logout does, while the user's quit question is open")
    h.key(window, "ctrl+q")
    _quit_question(h, app, window, "a download is")
    app.process.send_signal(signal.SIGTERM)
    status = app.wait()
    h.expect(status == 0, f"the program ended with status {status}")
    h.expect(h.read_window_state() is not None, "the window state was not saved")
    hold.set()


def test_many_failed_downloads_keep_to_a_few_rows_leave_the_page_and_window_as_they_were_and_clear_at_once(h):
    count = 12
    for index in range(count):
        h.site.route(f"/files/broken-{index}", _attachment(b"%PDF-1.4 " + b"x" * 256 * 1024, f"broken-{index}.pdf",
                                                           cut_after=1024))
    # One click starts every download, one after another, each in a frame of its own so that none takes the
    # place of another still on its way; each breaks off after its first kilobyte.
    h.site.page("/", title="Files", script=FULL_SCREEN_PAGE, on_click="".join(
        f"setTimeout(function () {{ var frame = document.createElement('iframe'); document.body.appendChild(frame);"
        f" var a = frame.contentDocument.createElement('a'); a.href = '/files/broken-{i}'; a.download = '';"
        f" frame.contentDocument.body.appendChild(a); a.click(); }}, {i * 50});" for i in range(count)))
    app, window = h.start_on_page("Files")
    windowed = h.wait_for_report("load")["data"]["innerHeight"]
    wait_until("the app's accessible tree", lambda: _showing(h, app, "frame"))
    size = (lambda g: (g.width, g.height))(h.desktop.geometry(window))

    h.step(f"starting {count} downloads that all break off")
    h.click_page(window)
    failures = [f"broken-{index}.pdf could not be downloaded." for index in range(count)]
    wait_until("every failure's row", lambda: all(
        [n for n in _tree(h, app) if n["role"] == "label" and n["name"] == f] for f in failures))
    _keep_screen(h, "many-failed-downloads")
    after = h.desktop.geometry(window)
    h.expect((after.width, after.height) == size, f"the window went from {size} to {after}")
    heights = [r["data"] for r in h.site.reports("height")]
    h.expect(not heights or min(heights) >= windowed - 250, f"the page was squeezed from {windowed} to {heights}")

    h.step("clearing every row at once")
    press(h.desktop, app.pid, "push button", "Clear")
    wait_until("the rows to go", lambda: not [n for n in _tree(h, app) if n["name"] in failures])


def test_the_users_full_screen_says_how_to_leave_and_the_top_edge_gives_a_button_that_leaves(h):
    h.site.page("/", title="Staff home", script=FULL_SCREEN_PAGE)
    app, window = h.start_on_page("Staff home")
    windowed = h.wait_for_report("load")["data"]["innerHeight"]
    wait_until("the app's accessible tree", lambda: _showing(h, app, "frame"))

    h.step("entering full screen with F11: the window says how to leave it")
    mark = h.report_mark()
    h.key(window, "F11")
    h.wait_for_report_after(mark, "height", match=lambda r: r["data"] == SCREEN_HEIGHT)
    notice = "Press F11 or Escape to leave full screen, or point at the top of the screen."
    wait_until("the full-screen notice", lambda: _showing(h, app, "label", notice))
    _keep_screen(h, "user-full-screen-notice")
    h.expect(not _showing(h, app, "push button", "Leave Full Screen"), "the bar showed before the pointer came")

    def point_at(y):
        h.desktop._x("xdotool", "mousemove", "--window", str(window), str(h.geometry(window).width // 2), str(y))

    h.step("pointing at the top edge: the bar with Leave Full Screen comes")
    point_at(200)
    point_at(0)
    wait_until("the bar", lambda: _showing(h, app, "push button", "Leave Full Screen"))
    _keep_screen(h, "leave-full-screen-bar")
    h.step("moving down onto the page: the bar goes")
    point_at(400)
    wait_until("the bar to go", lambda: not _showing(h, app, "push button", "Leave Full Screen"))
    h.expect(h.site.reports("height")[-1]["data"] == SCREEN_HEIGHT, "the bar changed the page's height")

    h.step("pointing at the top edge again, moving onto the bar's button and clicking it")
    point_at(0)
    wait_until("the bar", lambda: _showing(h, app, "push button", "Leave Full Screen"))
    point_at(16)
    h.expect(_showing(h, app, "push button", "Leave Full Screen"), "the bar went under the pointer")
    mark = h.report_mark()
    h.desktop._x("xdotool", "click", "1")
    h.wait_for_report_after(mark, "height", match=lambda r: r["data"] == windowed)
    wait_until("the notice to go", lambda: not _showing(h, app, "label", notice))


# The site's page with a form: F2 opens the site's own empty pop-up and fills it in, F4 a pop-up that
# goes on to an idle page of another origin, F8 runs eight seconds of script (a large report) and then
# reports what the form holds.
BUSY_PAGE = """
var field = document.getElementById('field');
addEventListener('keydown', function (event) {
  if (event.key === 'F2') {
    var report = window.open('', 'report', 'width=500,height=300');
    report.document.write('<title>Report</title><p>The report is on its way.</p>');
    report.document.close();
  } else if (event.key === 'F4') {
    window.open('/hop', 'hop', 'width=500,height=300');
  } else if (event.key === 'F8') {
    e2eReport('busy', {});
    var end = Date.now() + 8000;
    while (Date.now() < end) {}
    setTimeout(function () { e2eReport('done', {value: field.value}); }, 300);
  }
});
"""


def _own_showing(h, app, role, name=None):
    """As _showing, among the program's own objects: a busy page's objects answer nothing."""
    return [node for node in accessible_tree(h.desktop, app.pid, own_only=True) if node["role"] == role
            and node.get("showing") and (name is None or node["name"] == name)]


def _ask_while_busy(h, app, window, question, mark):
    """Starts the page's eight seconds of script and types on while it runs, until the window asks
    `question`; then waits for the script to end and the question to go by itself. Returns what the
    form held then."""
    h.key(window, "F8")
    h.wait_for_report_after(mark, "busy")

    def asked():
        h.key(window, "x")
        return _own_showing(h, app, "label", question)
    wait_until(f"the question {question!r}", asked, timeout=8)
    h.expect(_own_showing(h, app, "push button", "Wait") and _own_showing(h, app, "push button", "End"),
             f"the question lacks its answers: {_own_showing(h, app, 'push button')}")
    _keep_screen(h, "not-responding")
    done = h.wait_for_report_after(mark, "done", timeout=20)
    wait_until("the question to go by itself", lambda: not _own_showing(h, app, "label", question))
    return done["data"]["value"]


def test_a_site_page_busy_while_the_user_types_is_asked_about_not_ended_and_keeps_the_typing(h):
    h.site.page("/", title="Staff home", body='<input id="field" autofocus>', script=BUSY_PAGE)
    h.site.page("/hop", title="Hop", script=f"location.href = 'https://{h.other_host}/idle';")
    h.site.page("/idle", title="Idle", host=h.other_host)
    app, window = h.start_on_page("Staff home")
    wait_until("the app's accessible tree", lambda: _showing(h, app, "frame"))
    h.type_text(window, "hello")

    h.step("with the site's own empty pop-up open, the page works for eight seconds while the user types")
    h.key(window, "F2")
    report = h.wait_for_new_window(app, [window])
    h.wait_for_title(report, "Report")
    mark = h.report_mark()
    value = _ask_while_busy(h, app, window, f"{h.primary_host} is not responding.", mark)
    h.expect(value.startswith("hello"), f"the form holds {value!r}")
    h.expect(not h.site.reports("load", after=mark), f"a page was loaded again: {h.site.reports('load', after=mark)}")

    h.step("with a pop-up of another origin open, the same")
    h.key(window, "F4")
    h.wait_for_new_window(app, [window, report])
    h.wait_for_report("load", match=lambda r: r["host"] == h.other_host)
    mark = h.report_mark()
    question = f"{h.primary_host} and {h.other_host} are not responding."
    value = _ask_while_busy(h, app, window, question, mark)
    h.expect(value.startswith("hello"), f"the form holds {value!r}")
    h.expect(not h.site.reports("load", after=mark), f"a page was loaded again: {h.site.reports('load', after=mark)}")
    h.expect(h.window_name(window) == "Staff home", f"the main window shows {h.window_name(window)!r}")


# The directional isolates around a name written left to right inside an Arabic sentence, and the mark
# that begins a sentence whose first word is such a name.
FSI, PDI, RLM = "\u2068", "\u2069", "\u200f"


def _desktop_in(h, locale, language=None):
    """The environment of a desktop in `locale` ("ar_EG"), UTF-8. The machine need not have generated the
    locale: it is made for the test in a folder of its own, which LOCPATH names."""
    folder = os.path.join(h.test_dir, "locales")
    os.makedirs(folder, exist_ok=True)
    subprocess.run(["localedef", "--no-archive", "-i", locale, "-f", "UTF-8", os.path.join(folder, locale + ".UTF-8")],
                   check=True, capture_output=True, timeout=60)
    env = {"LANG": locale + ".UTF-8", "LOCPATH": folder}
    if language:
        env["LANGUAGE"] = language
    return env


def _menus(h, app):
    """The menu bar's menus by title, and the names of every menu item, as assistive technology reads them."""
    tree = _tree(h, app)
    return ({node["name"]: node for node in tree if node["role"] == "menu"},
            [node["name"] for node in tree if node["role"] == "menu item"])


def _lefts(menus, titles):
    return [menus[title]["box"][0] for title in titles]


def _has_latin(text):
    return re.search(r"[A-Za-z]", text) is not None


def test_an_arabic_desktop_gets_the_windows_own_words_in_arabic_laid_out_right_to_left(h):
    hold = threading.Event()
    h.site.route("/files/big", _attachment(b"x" * 8 * 1024 * 1024, "archive.zip", cut_after=1024 * 1024,
                                           cut_hold=hold))
    h.site.page("/next", title="Next page")
    app, window = _start_on_links(h, [h.url("/files/big"), h.url("/next")], env=_desktop_in(h, "ar_EG", "ar"))

    h.step("reading the menu bar")
    menus, items = _menus(h, app)
    titles = ["كافيتا", "ملف", "تحرير", "عرض", "نافذة"]
    h.expect(all(title in menus for title in titles), f"the menus are {list(menus)}")
    for item in ("عن كافيتا", "أنهِ كافيتا", "اطبع…", "أغلق النافذة", "تراجع", "قُص", "انسخ", "ألصق", "ابحث…",
                 "أعد التحميل", "رجوع", "تقدّم", "بدّل ملء الشاشة", "كبّر", "صغّر", "الحجم الفعلي", "صغّر النافذة"):
        h.expect(item in items, f"no menu item {item!r} among {items}")
    h.expect(not [name for name in items + list(menus) if _has_latin(name)], f"English in the menus: {items}")
    # Right to left: the first menu is the rightmost, and each one after it lies further left.
    lefts = _lefts(menus, titles)
    h.expect(lefts == sorted(lefts, reverse=True), f"the menus do not read right to left: {lefts}")
    _keep_screen(h, "arabic-menu-bar")

    h.step("opening the first menu, and the About dialog from it")
    h.key(window, "F10")
    _keep_screen(h, "arabic-first-menu")
    h.key(window, "Down", "Return")
    about = h.wait_for_new_window(app, [window])
    # The title's words are GTK's own, around the program's name.
    h.expect(h.window_name(about).endswith(" كافيتا"), f"the About dialog is titled {h.window_name(about)!r}")
    labels = [node["name"] for node in _tree(h, app) if node["role"] == "label" and node["showing"]]
    h.expect("كافيتا: موقع الموظفين في نافذة خاصة به" in labels, f"the About dialog says {labels}")
    _keep_screen(h, "arabic-about")
    h.key(about, "Escape")
    wait_until("the About dialog to close", lambda: about not in h.windows(pid=app.pid, visible=True))

    h.step("searching the page")
    h.key(window, "ctrl+f")
    h.type_text(window, "link")
    wait_until("the find bar's count", lambda: _showing(h, app, "label", "1 من 1"))
    _keep_screen(h, "arabic-find-bar")
    h.key(window, "Escape")
    wait_until("the find bar to close", lambda: not _showing(h, app, "label", "1 من 1"))

    h.step("starting a download that stalls a megabyte in")
    h.click_page(window)
    row_start = RLM + FSI + "archive.zip" + PDI + " — "
    row = wait_until("the download's row",
                     lambda: [n for n in _showing(h, app, "label") if n["name"].startswith(row_start)])[0]
    # The amounts are GLib's, in its own catalogue's words (Debian 12's Arabic one keeps "MB"), each
    # isolated so that the sentence stays right to left.
    amount = FSI + r"\d\.\d\W+\w+" + PDI
    h.expect(re.fullmatch(RLM + FSI + r"archive\.zip" + PDI + " — " + amount + " من " + amount, row["name"]),
             f"the download's row says {row['name']!r}")
    h.expect(_showing(h, app, "push button", "ألغِ"), f"the row has no Arabic Cancel: {_tree(h, app)}")
    _keep_screen(h, "arabic-download-row")
    press(h.desktop, app.pid, "push button", "ألغِ")
    wait_until("the row to go", lambda: not _showing(h, app, "label", row["name"]))
    hold.set()

    h.step("stopping the site and following a link")
    h.site.stop()
    h.click_page(window)
    message = f"تعذّر الوصول إلى {FSI}{h.primary_host}{PDI}."
    label = wait_until("the notice", lambda: _showing(h, app, "label", message))[0]
    retry = _showing(h, app, "push button", "أعد المحاولة")
    h.expect(retry and _showing(h, app, "push button", "أغلق"), f"the notice lacks its buttons: {_tree(h, app)}")
    # Mirrored by the toolkit: the sentence begins at the right, with its buttons to its left.
    h.expect(label["box"][0] > retry[0]["box"][0], f"the notice reads left to right: {label}, {retry}")
    _keep_screen(h, "arabic-notice")


def test_an_english_desktop_keeps_the_english_words_left_to_right(h):
    app, window = _start_on_links(h, [h.url("/next")], env=_desktop_in(h, "en_US"))
    h.step("reading the menu bar")
    menus, items = _menus(h, app)
    titles = ["Kavetta", "File", "Edit", "View", "Window"]
    h.expect(all(title in menus for title in titles), f"the menus are {list(menus)}")
    for item in ("About Kavetta", "Quit Kavetta", "Print…", "Close Window", "Find…", "Reload", "Back", "Forward",
                 "Toggle Full Screen", "Zoom In", "Zoom Out", "Actual Size", "Minimize", "Zoom"):
        h.expect(item in items, f"no menu item {item!r} among {items}")
    lefts = _lefts(menus, titles)
    h.expect(lefts == sorted(lefts), f"the menus do not read left to right: {lefts}")

    h.step("stopping the site and following a link")
    h.site.stop()
    h.click_page(window)
    label = wait_until("the notice", lambda: _showing(h, app, "label", f"{h.primary_host} cannot be reached."))[0]
    retry = _showing(h, app, "push button", "Try again")
    h.expect(retry and label["box"][0] < retry[0]["box"][0], f"the notice does not read left to right: {label}")


def test_an_ended_download_stays_with_what_can_be_done_and_a_failure_says_why(h):
    # A folder of downloads too small for the last file, so that it fills the disk. The mount is the
    # test's own home's, and ends with the module's namespace.
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", h.downloads], check=True)
    body = b"%PDF-1.4 " + b"x" * 64 * 1024
    h.site.route("/files/report", _attachment(body, "report.pdf", cut_after=1024))
    h.site.route("/files/secret", Response(status=403, body=b"Forbidden", content_type="application/pdf",
                                          headers=[("Content-Disposition", 'attachment; filename="secret.pdf"')]))
    h.site.route("/files/big", _attachment(b"x" * 8 * 1024 * 1024, "big.zip"))
    app, window = _start_on_links(h, [h.url("/files/report"), h.url("/files/secret"), h.url("/files/big")])

    h.step("a download whose body breaks off says the connection was lost and offers to try again")
    h.click_page(window)
    wait_until("the failure's reason", lambda: _showing(h, app, "label", "The connection was lost."))
    h.expect(_showing(h, app, "label", "report.pdf could not be downloaded.")
             and _showing(h, app, "push button", "Try again"), f"the row is {_row_words(h, app)}")
    _keep_screen(h, "download-connection-lost")

    h.step("trying again once the server sends the whole file: the row tells it is saved")
    h.site.route("/files/report", _attachment(body, "report.pdf"))
    press(h.desktop, app.pid, "push button", "Try again")
    wait_until("the saved file's row", lambda: _showing(h, app, "label", "report.pdf has been downloaded."))
    saved = os.path.join(h.downloads, "report.pdf")
    h.expect(os.path.getsize(saved) == len(body), f"the saved file has {os.path.getsize(saved)} bytes")
    h.expect(not _showing(h, app, "label", "The connection was lost."), f"the failed row stayed: {_row_words(h, app)}")
    h.expect(_showing(h, app, "push button", "Open") and _showing(h, app, "push button", "Show in Folder"),
             f"the row is {_row_words(h, app)}")
    _keep_screen(h, "download-done")
    uri = "file://" + urllib.parse.quote(os.path.realpath(saved))

    h.step("Show in Folder shows the file in the file manager, and Open opens it with the desktop")
    h.wait_for_show_items(lambda call: call["uris"] == [uri])
    press(h.desktop, app.pid, "push button", "Show in Folder")
    wait_until("a second ShowItems call", lambda: len([c for c in h.show_items() if c["uris"] == [uri]]) == 2)
    press(h.desktop, app.pid, "push button", "Open")
    launch = h.wait_for_launch()
    h.expect(launch[-2:] == ["--", uri], f"the desktop was handed {launch}")
    press(h.desktop, app.pid, "push button", "Close")
    wait_until("the row to go", lambda: not _showing(h, app, "label", "report.pdf has been downloaded."))

    h.step("a download the server refuses says so, and leaves no file")
    h.click_page(window)
    wait_until("the refusal", lambda: _showing(h, app, "label", "The server refused it."))
    h.expect(_showing(h, app, "label", "secret.pdf could not be downloaded."), f"the row is {_row_words(h, app)}")
    wait_until("the refusal's answer to be removed",
               lambda: "secret.pdf" not in os.listdir(h.downloads) or None)
    _keep_screen(h, "download-refused")
    press(h.desktop, app.pid, "push button", "Close")

    h.step("a download that fills the disk says the disk is full")
    h.click_page(window)
    _wait_for_row_word(h, app, "The disk is full.")
    h.expect(_showing(h, app, "label", "big.zip could not be downloaded."), f"the row is {_row_words(h, app)}")
    _keep_screen(h, "download-disk-full")


def _wait_for_row_word(h, app, word):
    try:
        wait_until(f"the row to say {word!r}", lambda: _showing(h, app, "label", word))
    except E2EFailure as failure:
        raise E2EFailure(f"{failure}; the window shows {_row_words(h, app)}") from failure


def _row_words(h, app):
    return [(n["role"], n["name"]) for n in _tree(h, app) if n["showing"] and n["role"] in ("label", "push button")]


FORM = ('<form method="post" action="/save"><input id="name" name="name" autofocus>'
        '<button name="_save" value="Save">Save</button></form>')


def test_a_form_whose_sending_failed_is_sent_again_after_asking_with_what_was_typed(h):
    h.site.page("/", title="Add record", body=FORM)
    h.site.route("/save", lambda request: Response(body=page_html(
        "Saved " + request.body.decode() if request.method == "POST" else "Save asked for by a GET")))
    app, window = h.start_on_page("Add record")
    wait_until("the app's accessible tree", lambda: _showing(h, app, "frame"))

    h.step("typing a name, stopping the site and sending the form")
    h.type_text(window, "Ada")
    h.site.stop()
    h.key(window, "Return")
    message = f"{h.primary_host} cannot be reached. The form was not sent."
    wait_until("the notice", lambda: _showing(h, app, "label", message))
    h.expect(h.window_name(window) == "Add record", f"the page was replaced: {h.window_name(window)!r}")
    _keep_screen(h, "notice-form-not-sent")

    h.step("starting the site again and pressing Try again, which asks first")
    h.site.start()
    press(h.desktop, app.pid, "push button", "Try again")
    question = h.wait_for_new_window(app, [window])
    wait_until("the question", lambda: _showing(h, app, "label", "Send the form again?"))
    _keep_screen(h, "resend-question")
    h.expect(not h.site.requests(path="/save"), f"the form was sent before the answer: {h.site.requests()}")
    press(h.desktop, app.pid, "push button", "Send Again")
    wait_until("the question to go", lambda: question not in h.windows(pid=app.pid, visible=True))
    h.desktop.wait_for_title(window, "Saved name=Ada&_save=Save")
    h.expect([r.method for r in h.site.requests(path="/save")] == ["POST"],
             f"the site was asked {h.site.requests(path='/save')}")


# Escape in the field takes the form off the page, as a page's script may once its form was sent.
FORM_TAKEN_AWAY = ("document.getElementById('name').addEventListener('keydown', function (event) {"
                   " if (event.key === 'Escape') { document.querySelector('form').remove(); e2eReport('removed'); } });")


def test_a_form_its_page_no_longer_holds_is_not_sent_again_and_the_notice_says_so(h):
    h.site.page("/", title="Add record", body=FORM, script=FORM_TAKEN_AWAY)
    h.site.page("/save", title="Saved")
    app, window = h.start_on_page("Add record")
    wait_until("the app's accessible tree", lambda: _showing(h, app, "frame"))

    h.step("sending the form while the site is down, then taking the form off the page once it is back")
    h.type_text(window, "Ada")
    h.site.stop()
    h.key(window, "Return")
    wait_until("the notice", lambda: _showing(h, app, "label",
                                             f"{h.primary_host} cannot be reached. The form was not sent."))
    h.site.start()
    h.key(window, "Escape")
    h.wait_for_report("removed")

    h.step("pressing Try again and Send Again")
    press(h.desktop, app.pid, "push button", "Try again")
    question = h.wait_for_new_window(app, [window])
    press(h.desktop, app.pid, "push button", "Send Again")
    wait_until("the question to go", lambda: question not in h.windows(pid=app.pid, visible=True))
    cannot = "The form could not be sent again: the page no longer holds it. What was typed is still on the page."
    wait_until("the notice that the form could not be sent", lambda: _showing(h, app, "label", cannot))
    h.expect(not _showing(h, app, "push button", "Try again"), "the notice still offers Try again")
    h.expect(not h.site.requests(path="/save"), f"the site was asked {h.site.requests(path='/save')}")
    h.expect(h.window_name(window) == "Add record", f"the page was replaced: {h.window_name(window)!r}")


# The page sends a quick form of its own by script as it loads, and its record form, at Return in the field,
# by script too, without the submit event that a press of its button gives.
TWO_FORMS = ('<form id="quick" method="post" action="/quick"><input name="q" value="x"></form>' + FORM)
TWO_FORMS_SCRIPT = """
document.getElementById('quick').addEventListener('submit', function (event) {
  event.preventDefault();
  fetch('/quick', {method: 'POST', body: 'q=x'}).then(function () { e2eReport('quick'); });
});
document.getElementById('quick').requestSubmit();
document.getElementById('name').addEventListener('keydown', function (event) {
  if (event.key === 'Enter') { event.preventDefault(); this.form.submit(); }
});
"""


def test_try_again_never_sends_another_form_of_the_page_than_the_one_that_failed(h):
    h.site.page("/", title="Add record", body=TWO_FORMS, script=TWO_FORMS_SCRIPT)
    h.site.route("/quick", lambda request: Response(body=page_html("Quick")))
    h.site.route("/save", lambda request: Response(body=page_html("Saved " + request.body.decode())))
    app, window = h.start_on_page("Add record")
    h.wait_for_report("quick")
    wait_until("the app's accessible tree", lambda: _showing(h, app, "frame"))

    h.step("sending the record form by the page's script while the site is down")
    h.type_text(window, "Ada")
    h.site.stop()
    h.key(window, "Return")
    wait_until("the notice", lambda: _showing(h, app, "label",
                                             f"{h.primary_host} cannot be reached. The form was not sent."))
    h.site.start()

    h.step("pressing Try again and Send Again: the quick form is not the one that failed")
    quick_before = len(h.site.requests(path="/quick"))
    press(h.desktop, app.pid, "push button", "Try again")
    question = h.wait_for_new_window(app, [window])
    press(h.desktop, app.pid, "push button", "Send Again")
    wait_until("the question to go", lambda: question not in h.windows(pid=app.pid, visible=True))
    sent = wait_until("the record sent, or the notice that it cannot be", lambda: (
        "saved" if h.site.requests(path="/save") else "cannot" if _showing(
            h, app, "label", "The form could not be sent again: the page no longer holds it. What was typed is "
            "still on the page.") else None))
    h.expect(len(h.site.requests(path="/quick")) == quick_before,
             f"the quick form was sent again instead: {h.site.requests(path='/quick')}")
    if sent == "saved":
        h.desktop.wait_for_title(window, "Saved name=Ada")


# A dark theme, and a screen of twice the density.
LOOKS = [("dark", {"GTK_THEME": "Adwaita:dark"}), ("scale-2", {"GDK_SCALE": "2"})]
SCREEN_SIZE = (1920, 1080)


def test_the_questions_and_the_shortcuts_window_under_a_dark_theme_and_at_twice_the_scale(h):
    hold = threading.Event()
    h.site.route("/files/big", _attachment(b"x" * 8 * 1024 * 1024, "big.zip", cut_after=1024 * 1024, cut_hold=hold))
    # F8 in the field downloads, as a link would.
    h.site.page("/", title="Add record", body=FORM,
                script="addEventListener('keydown', function (e) { if (e.key === 'F8') location.href = '/files/big'; });")
    for look, env in LOOKS:
        h.step(f"{look}: the question before sending a form again")
        app, window = h.start_on_page("Add record", env=env)
        wait_until("the app's accessible tree", lambda: _showing(h, app, "frame"))
        h.type_text(window, "Ada")
        h.site.stop()
        h.key(window, "Return")
        wait_until("the notice", lambda: _showing(h, app, "label",
                                                  f"{h.primary_host} cannot be reached. The form was not sent."))
        h.site.start()
        press(h.desktop, app.pid, "push button", "Try again")
        question = h.wait_for_new_window(app, [window])
        wait_until("the question", lambda: _showing(h, app, "label", "Send the form again?"))
        _keep_screen(h, f"resend-question-{look}")
        h.key(question, "Escape")
        wait_until("the question to go", lambda: question not in h.windows(pid=app.pid, visible=True))

        h.step(f"{look}: the keyboard shortcuts")
        h.key(window, "ctrl+question")
        shortcuts = h.wait_for_new_window(app, [window])
        time.sleep(0.5)
        _keep_screen(h, f"shortcuts-{look}")
        # Its two columns and its top are on the screen; a list too long for the screen's height goes on a
        # second page.
        box = h.geometry(shortcuts)
        h.expect(box.x >= 0 and box.y >= 0 and box.x + box.width <= SCREEN_SIZE[0],
                 f"{look}: the shortcuts window runs beyond the screen: {box}")
        h.key(shortcuts, "Escape")
        wait_until("the shortcuts window to close", lambda: shortcuts not in h.windows(pid=app.pid, visible=True))

        h.step(f"{look}: the question before quitting with a download running")
        h.key(window, "F8")
        wait_until("the download's indication",
                   lambda: [n for n in _showing(h, app, "label") if n["name"].startswith("big.zip — ")])
        h.key(window, "ctrl+q")
        _quit_question(h, app, window, "a download is")
        _keep_screen(h, f"quit-question-{look}")
        press(h.desktop, app.pid, "push button", "Quit")
        status = app.wait()
        h.expect(status == 0, f"the program ended with status {status}")
    hold.set()
