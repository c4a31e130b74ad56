"""Downloads: saved in the Downloads folder under a name no other file has, revealed in the file
manager when they finish, and nothing revealed or harmed when they fail."""

import json
import os
import threading
import time
import urllib.parse

from harness import Response, wait_until

DISPOSITION = "Content-Disposition"


def _attachment(data, filename, cut_after=None, cut_hold=None):
    return Response(body=data, content_type="application/octet-stream", cut_after=cut_after, cut_hold=cut_hold,
                    headers=[(DISPOSITION, f'attachment; filename="{filename}"')])


def _start_on_links(h, hrefs):
    h.site.link_page("/", hrefs, title="Files")
    app = h.start_app()
    window = h.wait_for_window(app)
    h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Files")
    return app, window


def _revealed_path(call):
    """The one file a ShowItems call selects, as a path."""
    uris = call["uris"]
    if len(uris) != 1 or not uris[0].startswith("file://"):
        return None
    return urllib.parse.unquote(urllib.parse.urlsplit(uris[0]).path)


def _revealed_paths(calls):
    """Every file the ShowItems calls select, as paths."""
    return [urllib.parse.unquote(urllib.parse.urlsplit(uri).path) for call in calls for uri in call["uris"]]


def _read(path):
    with open(path, "rb") as handle:
        return handle.read()


def test_a_file_downloaded_twice_is_kept_under_two_names_and_each_is_revealed(h):
    copies = [b"%PDF-1.4 the first copy\n", b"%PDF-1.4 the second copy, which is longer\n"]
    served = []

    def report(request):
        served.append(request)
        return _attachment(copies[min(len(served), len(copies)) - 1], "report.pdf")

    h.site.route("/files/report", report)
    app, window = _start_on_links(h, [h.url("/files/report"), h.url("/files/report")])

    for index, (name, data) in enumerate(zip(["report.pdf", "report (1).pdf"], copies)):
        h.step(f"downloading the report, expecting {name}")
        h.click(window, 400, 300)
        path = os.path.join(h.downloads, name)
        h.wait_for_show_items(match=lambda c, p=path: _revealed_path(c) == p)
        h.expect(len(h.show_items()) == index + 1, f"the file manager was called {h.show_items()}")
        h.expect(_read(path) == data, f"{name} holds {_read(path)!r}")

    h.step("checking the first copy was left alone and the page stayed")
    h.expect(_read(os.path.join(h.downloads, "report.pdf")) == copies[0], "the second download changed report.pdf")
    h.expect(sorted(os.listdir(h.downloads)) == ["report (1).pdf", "report.pdf"],
             f"the Downloads folder holds {sorted(os.listdir(h.downloads))}")
    h.click(window, 400, 300)
    alive = h.wait_for_report("alive")
    h.expect(alive["data"]["clicks"] == 2, f"the page was replaced while downloading: {alive['data']}")


def test_a_failed_download_reveals_nothing_and_leaves_the_existing_file_alone(h):
    existing = b"the report that was already here\n"
    with open(os.path.join(h.downloads, "report.pdf"), "wb") as handle:
        handle.write(existing)
    # The body breaks off after its first kilobyte of the announced quarter megabyte, once the test has
    # seen the download under way.
    cut = threading.Event()
    h.site.route("/files/broken", _attachment(b"%PDF-1.4 " + b"x" * 256 * 1024, "report.pdf", cut_after=1024,
                                              cut_hold=cut))
    h.site.route("/files/notes", _attachment(b"notes that arrive whole\n", "notes.txt"))
    app, window = _start_on_links(h, [h.url("/files/broken"), h.url("/files/notes")])

    h.step("starting the download that breaks off")
    h.click(window, 400, 300)
    h.wait_for_request(path="/files/broken")
    # The download takes a free name of its own from the start, beside the file that has the one asked for.
    taken = os.path.join(h.downloads, "report (1).pdf")
    wait_until("the download to take its own name", lambda: os.path.exists(taken))
    h.expect(_read(os.path.join(h.downloads, "report.pdf")) == existing, "the download went into report.pdf")
    cut.set()

    h.step("downloading a whole file after it")
    # The whole file's reveal is the sign that the app has got past the broken one.
    h.click(window, 400, 300)
    notes = os.path.join(h.downloads, "notes.txt")
    h.wait_for_show_items(match=lambda c: _revealed_path(c) == notes)
    calls = h.show_items()
    h.expect([_revealed_path(c) for c in calls] == [notes], f"the file manager was called {calls}")
    h.expect(_read(os.path.join(h.downloads, "report.pdf")) == existing, "the failed download changed report.pdf")
    h.expect(sorted(os.listdir(h.downloads)) == ["notes.txt", "report.pdf"],
             f"the failed download left {sorted(os.listdir(h.downloads))}")


# Clicks the page's own links, one per click, built the way a page makes them: (address, download
# attribute or None). A click after the last reports "alive" with the number of clicks this same document
# counted, which only a page never left or reloaded can know.
EXPORT_SCRIPT = """
var links = %s;
var clicks = 0;
function e2eFollow() {
  if (clicks >= links.length) { e2eReport('alive', {clicks: clicks}); return; }
  var a = document.createElement('a');
  a.href = links[clicks][0];
  if (links[clicks][1] !== null) a.download = links[clicks][1];
  clicks += 1;
  document.body.appendChild(a);
  a.click();
}
"""


def _start_on_exports(h, links, title="Exports", path="/", host=None):
    h.site.page(path, title=title, host=host, script=EXPORT_SCRIPT % json.dumps(links), on_click="e2eFollow();")


def test_files_the_view_cannot_show_and_data_exports_are_saved_and_revealed(h):
    csv = b"name,hours\nAda,37\n"
    cases = [
        # (what the case is, link, download attribute, the response, the file it must become)
        ("a zip archive without Content-Disposition", h.url("/files/bundle.zip"), None,
         Response(body=b"PK\x03\x04 an archive", content_type="application/zip"), "bundle.zip"),
        ("an octet stream without Content-Disposition", h.url("/files/data.bin"), None,
         Response(body=b"\x00\x01 raw bytes", content_type="application/octet-stream"), "data.bin"),
        ("a script's data: export", "data:text/csv;charset=utf-8,name%2Chours%0AAda%2C37%0A", "hours.csv",
         None, "hours.csv"),
        # The name is taken by a file already there, which the export must leave alone.
        ("a data: export whose name is taken", "data:text/csv,name%2Chours%0AAda%2C37%0A", "taken.csv", None,
         "taken (1).csv"),
    ]
    existing = b"a table that was already here\n"
    with open(os.path.join(h.downloads, "taken.csv"), "wb") as handle:
        handle.write(existing)
    for _, link, _, response, _ in cases:
        if response is not None:
            h.site.route(urllib.parse.urlsplit(link).path, response)
    _start_on_exports(h, [[link, attribute] for _, link, attribute, _, _ in cases])
    app, window = h.start_on_page("Exports")

    for index, (what, link, _, response, name) in enumerate(cases):
        h.step(f"downloading {what}, expecting {name}")
        h.click_page(window)
        path = os.path.join(h.downloads, name)
        h.wait_for_show_items(match=lambda c, p=path: _revealed_path(c) == p)
        h.expect(len(h.show_items()) == index + 1, f"the file manager was called {h.show_items()}")
        h.expect(_read(path) == (response.body if response else csv), f"{name} holds {_read(path)!r}")

    h.step("checking nothing else was written and the page stayed")
    h.expect(_read(os.path.join(h.downloads, "taken.csv")) == existing, "the export changed taken.csv")
    h.expect(sorted(os.listdir(h.downloads)) == sorted(["taken.csv"] + [c[4] for c in cases]),
             f"the Downloads folder holds {sorted(os.listdir(h.downloads))}")
    h.click_page(window)
    alive = h.wait_for_report("alive")
    h.expect(alive["data"]["clicks"] == len(cases), f"the page was replaced while downloading: {alive['data']}")
    h.expect(h.window_name(window) == "Exports", f"the window's title became {h.window_name(window)!r}")


def test_a_popup_saves_and_reveals_its_own_downloads(h):
    h.site.page("/", title="Opener", on_click="window.open('/popup', 'files', 'width=600,height=400');")
    _start_on_exports(h, [[h.url("/files/bundle.zip"), None], ["data:text/plain,from%20the%20pop-up", "note.txt"]],
                      title="Popup files", path="/popup")
    h.site.route("/files/bundle.zip", Response(body=b"PK\x03\x04 from the pop-up", content_type="application/zip"))
    app, window = h.start_on_page("Opener")
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])
    h.wait_for_title(popup, "Popup files")

    for name, data in [("bundle.zip", b"PK\x03\x04 from the pop-up"), ("note.txt", b"from the pop-up")]:
        h.step(f"downloading {name} in the pop-up")
        h.click_page(popup)
        path = os.path.join(h.downloads, name)
        h.wait_for_show_items(match=lambda c, p=path: _revealed_path(c) == p)
        h.expect(_read(path) == data, f"{name} holds {_read(path)!r}")
    h.expect(h.is_viewable(popup), "the pop-up closed while downloading")


def test_data_addresses_opened_as_pages_stay_refused_and_save_nothing(h):
    # Each click is one attempt of the page to show a data: address, in the window itself or in a frame,
    # with a type the view can show and with one it cannot. A frame that showed its data: document has an
    # origin of its own, so the page can no longer read it.
    script = """
function e2eFrame(src) { var f = document.createElement('iframe'); f.src = src; document.body.appendChild(f); }
var attempts = [
  function () { location.href = 'data:text/html,<title>Data page</title>'; },
  function () { location.href = 'data:application/octet-stream;base64,AAEC'; },
  function () { e2eFrame('data:text/html,<title>Framed</title>'); },
  function () { e2eFrame('data:application/zip;base64,UEsDBA=='); },
];
var next = 0;
function e2eTry() {
  if (next < attempts.length) { attempts[next](); e2eReport('tried', {index: next}); next += 1; return; }
  var frames = Array.prototype.map.call(document.querySelectorAll('iframe'), function (f) {
    try { return f.contentDocument.URL; } catch (error) { return 'unreadable'; }
  });
  e2eReport('alive', {clicks: next, frames: frames});
}
"""
    h.site.page("/", title="Data", script=script, on_click="e2eTry();")
    app, window = h.start_on_page("Data")

    for index in range(4):
        h.step(f"making attempt {index}")
        h.click_page(window)
        h.wait_for_report("tried", match=lambda r, i=index: r["data"]["index"] == i)
    # The refusals are silent: the page's own click counter is the sign that they are over.
    time.sleep(1)
    h.click_page(window)
    alive = h.wait_for_report("alive")
    h.expect(alive["data"]["clicks"] == 4, f"the page was replaced: {alive['data']}")
    h.expect(alive["data"]["frames"] == ["about:blank", "about:blank"], f"the frames show {alive['data']['frames']}")
    h.expect(h.window_name(window) == "Data", f"the window's title became {h.window_name(window)!r}")
    h.expect(not os.listdir(h.downloads), f"a data: page was saved: {os.listdir(h.downloads)}")
    h.expect(not h.show_items(), f"the file manager was called {h.show_items()}")
    h.expect(not h.launches(), f"the launcher ran with {h.launches()}")


def test_a_link_to_a_response_with_no_content_keeps_the_page_and_saves_nothing(h):
    # A link that only tells the server something is answered "no content": there is nothing to show
    # and nothing to save, whatever type the answer names. The last link is an ordinary file, the sign
    # that the earlier ones are over.
    cases = [
        ("/mark-read", Response(status=204, content_type="application/octet-stream")),
        ("/reset-form", Response(status=205, content_type="application/zip")),
        ("/ping", Response(status=204, content_type="text/html; charset=utf-8")),
        ("/files/after.zip", Response(body=b"PK\x03\x04 after", content_type="application/zip")),
    ]
    for path, response in cases:
        h.site.route(path, response)
    h.site.link_page("/", [h.url(path) for path, _ in cases], title="Actions")
    app, window = h.start_on_page("Actions")

    for index, (path, _) in enumerate(cases):
        h.step(f"following the link to {path}")
        h.click_page(window)
        h.wait_for_request(path=path)
    after = os.path.join(h.downloads, "after.zip")
    h.wait_for_show_items(match=lambda c: _revealed_path(c) == after)
    h.expect(os.listdir(h.downloads) == ["after.zip"], f"the Downloads folder holds {os.listdir(h.downloads)}")
    h.expect(len(h.show_items()) == 1, f"the file manager was called {h.show_items()}")
    h.click_page(window)
    alive = h.wait_for_report("alive")
    h.expect(alive["data"]["clicks"] == len(cases), f"the page was replaced: {alive['data']}")
    h.expect(h.window_name(window) == "Actions", f"the window's title became {h.window_name(window)!r}")


def test_a_link_in_place_of_the_engines_intermediate_file_is_never_written_through_or_revealed(h):
    outside = os.path.join(h.home, "outside.txt")
    with open(outside, "w") as handle:
        handle.write("outside the downloads folder\n")
    os.makedirs(h.downloads, exist_ok=True)
    link = os.path.join(h.downloads, "wk.txt.wkdownload")
    os.symlink(outside, link)
    h.site.route("/files/wk", _attachment(b"the download\n", "wk.txt"))
    app, window = _start_on_links(h, [h.url("/files/wk")])

    h.step("downloading wk.txt next to a link named like its intermediate file")
    h.click(window, 400, 300)
    call = h.wait_for_show_items()
    revealed = _revealed_path(call)
    h.expect(os.path.dirname(revealed) == h.downloads, f"the file manager was shown {revealed}")
    h.expect(_read(revealed) == b"the download\n", f"{revealed} holds {_read(revealed)!r}")
    h.expect(_read(outside) == b"outside the downloads folder\n", f"the outside file holds {_read(outside)!r}")
    h.expect(os.readlink(link) == outside, "the link was changed")
    h.expect(sorted(os.listdir(h.downloads)) == sorted(["wk.txt.wkdownload", os.path.basename(revealed)]),
             f"the Downloads folder holds {sorted(os.listdir(h.downloads))}")


# Names of the longest lengths Linux allows, which the engine's own suffix would make too long:
# (case, the suggested name, the name of the first copy, the name of the second).
LONG_NAMES = [
    ("245_bytes", "a" * 241 + ".pdf", "a" * 240 + ".pdf", "a" * 236 + " (1).pdf"),
    ("255_bytes", "b" * 251 + ".pdf", "b" * 240 + ".pdf", "b" * 236 + " (1).pdf"),
    ("255_bytes_of_two_byte_characters", "x" + "\u00e9" * 125 + ".txt", "x" + "\u00e9" * 119 + ".txt",
     "x" + "\u00e9" * 117 + " (1).txt"),
]


def test_names_too_long_for_the_engines_suffix_are_shortened_and_saved(h):
    for index, (case, name, *_) in enumerate(LONG_NAMES):
        quoted = urllib.parse.quote(name)
        h.site.route(f"/files/long-{index}", Response(
            body=f"{case}\n".encode(), content_type="application/octet-stream",
            headers=[(DISPOSITION, f"attachment; filename*=UTF-8''{quoted}")]))
    hrefs = [h.url(f"/files/long-{index}") for index in range(len(LONG_NAMES)) for _ in range(2)]
    app, window = _start_on_links(h, hrefs)

    for index, (case, _, first, second) in enumerate(LONG_NAMES):
        for name in (first, second):
            h.step(f"downloading the {case} name, expecting {len(name.encode())} bytes")
            h.click(window, 400, 300)
            path = os.path.join(h.downloads, name)
            h.wait_for_show_items(match=lambda c, p=path: _revealed_path(c) == p)
            h.expect(_read(path) == f"{case}\n".encode(), f"{name} holds {_read(path)!r}")
    h.expect(len(os.listdir(h.downloads)) == 2 * len(LONG_NAMES),
             f"the Downloads folder holds {sorted(os.listdir(h.downloads))}")


def test_no_download_is_lost_while_the_file_manager_does_not_answer(h):
    count = 5
    for index in range(count):
        h.site.route(f"/files/quick-{index}", _attachment(f"file {index}\n".encode(), f"quick-{index}.txt"))
    # One click starts every download, one after another, while the first ones finish.
    h.site.page("/", title="Files", on_click="".join(
        f"setTimeout(function () {{ var a = document.createElement('a'); a.href = '/files/quick-{i}';"
        f" a.download = ''; document.body.appendChild(a); a.click(); }}, {i * 100});" for i in range(count))
        + "e2eReport('started');")
    h.set_file_manager_delay(None)
    app, window = h.start_on_page("Files")

    h.step(f"starting {count} downloads with a file manager that never answers")
    h.click_page(window)
    names = [f"quick-{index}.txt" for index in range(count)]
    wait_until("every download to be saved and shown to the file manager",
               lambda: len(_revealed_paths(h.show_items())) == count, timeout=30)
    for name in names:
        path = os.path.join(h.downloads, name)
        h.expect(os.path.exists(path) and _read(path) == f"file {name[6]}\n".encode(), f"{name} was not saved")
    h.expect(sorted(_revealed_paths(h.show_items())) == [os.path.join(h.downloads, n) for n in names],
             f"the file manager was asked for {h.show_items()}")


# A foreign page's blob: links with a download attribute, clicked by its own script one after another:
# `count` of them on load, with no press of the user's, and as many again on each of the user's clicks.
BLOB_DOWNLOADS = """
function e2eBlobs(count, tag) {
  var i = 0;
  (function next() {
    if (i === count) { e2eReport('clicked', {tag: tag}); return; }
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob(['file ' + tag + ' ' + i], {type: 'text/plain'}));
    a.download = 'notice-' + tag + '-' + i + '.txt';
    document.body.appendChild(a);
    a.click();
    i += 1;
    setTimeout(next, 20);
  })();
}
var e2ePresses = 0;
setTimeout(function () { e2eBlobs(%d, 'unasked'); }, 300);
"""


def test_a_page_of_another_origin_downloads_only_at_the_users_press_one_file_per_press(h):
    count = 40
    h.site.page("/", title="Staff home", on_click="window.open('/hop', 'hop', 'width=600,height=400');")
    h.site.page("/hop", title="Hop", script=f"location.href = 'https://{h.other_host}/files';")
    h.site.page("/files", title="Foreign files", host=h.other_host, script=BLOB_DOWNLOADS % count,
                on_click=f"e2ePresses += 1; e2eBlobs({count}, 'press-' + e2ePresses);")
    app, window = h.start_on_page("Staff home")
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])

    h.step(f"the foreign page clicks {count} download links of its own with no press of the user's")
    h.wait_for_report("clicked", match=lambda r: r["data"]["tag"] == "unasked")
    time.sleep(2)
    h.expect(not os.listdir(h.downloads), f"the page saved {sorted(os.listdir(h.downloads))}")
    h.expect(not h.show_items(), f"the file manager was called {h.show_items()}")

    for press in (1, 2):
        h.step(f"the user's press {press} on the foreign page: one of its {count} downloads is saved")
        h.click_page(popup)
        h.wait_for_report("clicked", match=lambda r, p=press: r["data"]["tag"] == f"press-{p}")
        wait_until("the download of the press", lambda p=press: len(os.listdir(h.downloads)) >= p)
        time.sleep(2)
        saved = sorted(os.listdir(h.downloads))
        h.expect(len(saved) == press and all(any(name.startswith(f"notice-press-{p}-") for name in saved)
                                              for p in range(1, press + 1)),
                 f"the Downloads folder holds {saved}")
        wait_until("the file manager", lambda p=press: len(h.show_items()) >= p)
        h.expect(len(h.show_items()) == press, f"the file manager was called {h.show_items()}")


def test_downloads_that_finish_close_together_are_shown_in_one_file_manager_request(h):
    count = 6
    for index in range(count):
        h.site.route(f"/files/part-{index}", _attachment(f"part {index}\n".encode(), f"part-{index}.txt"))
    # One click starts every download, one after another, each in a frame of its own so that none takes the
    # place of another still on its way.
    h.site.page("/", title="Files", on_click="".join(
        f"setTimeout(function () {{ var frame = document.createElement('iframe'); document.body.appendChild(frame);"
        f" var a = frame.contentDocument.createElement('a'); a.href = '/files/part-{i}'; a.download = '';"
        f" frame.contentDocument.body.appendChild(a); a.click(); }}, {i * 30});" for i in range(count)))
    app, window = h.start_on_page("Files")

    h.step(f"starting {count} downloads at once")
    h.click_page(window)
    paths = [os.path.join(h.downloads, f"part-{index}.txt") for index in range(count)]
    wait_until("every file to be saved", lambda: all(os.path.exists(p) for p in paths))
    call = h.wait_for_show_items()
    time.sleep(2)
    h.expect(len(h.show_items()) == 1, f"the file manager was called {len(h.show_items())} times: {h.show_items()}")
    h.expect(sorted(_revealed_paths([call])) == paths, f"the file manager was asked for {call}")


def test_keys_pressed_in_the_main_window_give_a_page_of_another_origin_no_download(h):
    h.site.page("/", title="Staff home", body="<textarea id='note' autofocus></textarea>",
                on_click="window.open('/hop', 'hop', 'width=600,height=400');")
    h.site.page("/hop", title="Hop", script=f"location.href = 'https://{h.other_host}/files';")
    # Each of the user's clicks sets off a train of downloads on timers, which carry the click's activation
    # on for a moment after it.
    h.site.page("/files", title="Foreign files", host=h.other_host, script=BLOB_DOWNLOADS % 0,
                on_click="e2ePresses += 1; e2eBlobs(60, 'press-' + e2ePresses);")
    app, window = h.start_on_page("Staff home")
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])
    h.wait_for_report("load", match=lambda r: r["data"]["title"] == "Foreign files")

    h.step("one click on the foreign page, then the user types in the site's page while its timers run")
    h.click_page(popup)
    h.desktop.key(window, *["a"] * 12)
    h.wait_for_report("clicked", match=lambda r: r["data"]["tag"] == "press-1")
    time.sleep(2)
    saved = sorted(os.listdir(h.downloads))
    h.expect(len(saved) == 1, f"the Downloads folder holds {saved}")



def test_forty_downloads_of_the_site_at_once_open_the_file_manager_once_and_keep_the_window(h):
    count = 40
    for index in range(count):
        h.site.route(f"/files/sheet-{index}", _attachment(f"sheet {index}\n".encode() * 2000, f"sheet-{index}.txt"))
    # One click starts every download, one after another, as a page's "download all" does.
    h.site.page("/", title="Files", on_click="".join(
        f"setTimeout(function () {{ var a = document.createElement('a'); a.href = '/files/sheet-{i}';"
        f" a.download = ''; document.body.appendChild(a); a.click(); }}, {i * 30});" for i in range(count)))
    app, window = h.start_on_page("Files")
    before = h.desktop.geometry(window)

    h.step(f"one click starts {count} downloads of the site's")
    h.click_page(window)
    paths = [os.path.join(h.downloads, f"sheet-{index}.txt") for index in range(count)]
    wait_until("every file to be saved", lambda: all(os.path.exists(p) for p in paths), timeout=30)
    h.wait_for_show_items()
    time.sleep(3)
    h.expect(len(h.show_items()) == 1, f"the file manager was called {len(h.show_items())} times")
    h.expect(sorted(_revealed_paths(h.show_items())) == sorted(paths), "not every file was revealed")
    after = h.desktop.geometry(window)
    h.expect((after.width, after.height) == (before.width, before.height), f"the window went from {before} to {after}")


def test_a_page_of_another_origin_downloads_the_link_the_user_chooses_to_download_from_its_menu(h):
    link = ('<a href="/files/minutes.txt" style="position: fixed; left: 0; top: 0; width: 100%; height: 100%;'
            ' display: block; font-size: 40px">the minutes</a>')
    h.site.page("/", title="Staff home", on_click="window.open('/hop', 'hop', 'width=600,height=400');")
    h.site.page("/hop", title="Hop", script=f"location.href = 'https://{h.other_host}/minutes';")
    h.site.page("/minutes", title="Foreign minutes", host=h.other_host, body=link)
    h.site.route("/files/minutes.txt", _attachment(b"the minutes\n", "minutes.txt"), host=h.other_host)
    app, window = h.start_on_page("Staff home")
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])
    h.wait_for_title(popup, "Foreign minutes")

    h.step("choosing Download Linked File from the link's menu on the foreign page")
    geometry = h.geometry(popup)
    h.click(popup, geometry.width // 2, geometry.height // 2, button=3)
    time.sleep(0.5)
    h.screenshot("link-menu")
    h.desktop._x("xdotool", "key", "Down", "Down", "Down", "Return")
    path = os.path.join(h.downloads, "minutes.txt")
    h.wait_for_show_items(match=lambda c: _revealed_path(c) == path)
    h.expect(_read(path) == b"the minutes\n", f"minutes.txt holds {_read(path)!r}")
