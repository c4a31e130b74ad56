"""Downloads: saved in the Downloads folder under a name no other file has, revealed in the file
manager when they finish, and nothing revealed or harmed when they fail."""

import os
import threading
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
