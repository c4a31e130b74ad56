"""Start-up, the main window and the choice of site, seen from outside the program."""

import os
import threading

from harness import Response, page_html

VERSION = "1.1.0"


def configure(h):
    h.site.page("/", title="Staff home", host=h.primary_host)
    h.site.page("/", title="Alternate staff home", host=h.alternate_host)


def _bridge(report):
    return report["data"]["bridge"]


def _close_and_expect_clean_exit(h, app, window):
    h.step("closing the main window")
    h.close(window)
    status = app.wait()
    h.expect(status == 0, f"the app exited with status {status} after its last window closed")


def test_first_start_opens_the_main_window_on_the_primary_site(h):
    # Holding the site's answer back keeps the loader page on screen while the window is examined.
    release = threading.Event()
    h.site.route("/", Response(body=page_html("Staff home"), delay=release), host=h.primary_host)

    h.step("starting the app with nothing on disk")
    app = h.start_app()
    window = h.wait_for_window(app)

    h.step("waiting for the loader to ask for the primary site")
    h.wait_for_request(host=h.primary_host, path="/")
    h.expect(h.title_history(window)[:1] == ["Kavetta"],
             f"the window's first title was not \"Kavetta\": {h.title_history(window)}")

    h.step("checking the main window's size and minimum size")
    geometry = h.geometry(window)
    h.expect((geometry.width, geometry.height) == (1280, 800), f"the inner size is {geometry}")
    minimum = h.normal_hints(window).get("minimum size")
    h.expect(minimum == (760, 520), f"the minimum size hint is {minimum}, hints {h.normal_hints(window)}")
    others = [w for w in h.windows(pid=app.pid) if w != window]
    h.expect(not others, f"the app opened more than one window: {[h.window_name(w) for w in others]}")

    h.step("checking the moved marker")
    h.expect(os.path.isfile(h.marker_path), f"no marker at {h.marker_path}")
    h.expect(os.path.getsize(h.marker_path) == 0, "the marker is not empty")

    h.step("releasing the site and waiting for its page")
    release.set()
    load = h.wait_for_report("load", match=lambda r: r["host"] == h.primary_host)
    h.wait_for_title(window, "Staff home")
    h.expect(_bridge(load).get("site") == h.primary_site and _bridge(load).get("version") == VERSION,
             f"the site's page saw the bridge object {_bridge(load)}")
    h.screenshot("site-loaded")

    _close_and_expect_clean_exit(h, app, window)
    h.expect(os.path.isfile(h.window_state_path), "no window-state file was written at exit")


# Site choice from what is on disk: (name, what the test puts there, the site chosen, whether the marker
# exists after the start).
def _window_state_file(h):
    os.makedirs(h.config_dir)
    with open(h.window_state_path, "w") as state:
        state.write("{}")


def _website_data(h):
    os.makedirs(h.data_dir)


def _marker(h):
    _window_state_file(h)
    _website_data(h)
    open(h.marker_path, "w").close()


def _marker_directory(h):
    _window_state_file(h)
    os.makedirs(h.marker_path)


SITE_CHOICES = [
    ("window_state_file_without_marker", _window_state_file, "alternate", False),
    ("website_data_without_marker", _website_data, "alternate", False),
    ("marker_with_every_sign_of_use", _marker, "primary", True),
    ("marker_that_is_a_directory", _marker_directory, "primary", True),
]


def _site_choice_test(prepare, expected, marker_after):
    def test(h):
        h.step(f"preparing the disk ({prepare.__name__.strip('_')})")
        prepare(h)
        host, site = ((h.primary_host, h.primary_site) if expected == "primary"
                      else (h.alternate_host, h.alternate_site))
        other_host = h.alternate_host if expected == "primary" else h.primary_host

        h.step(f"starting the app and waiting for the {expected} site")
        app = h.start_app()
        window = h.wait_for_window(app)
        load = h.wait_for_report("load", match=lambda r: r["host"] == host)
        h.expect(_bridge(load).get("site") == site, f"the page saw the bridge object {_bridge(load)}")
        h.expect(not h.site.requests(host=other_host), f"the app also asked {other_host}: "
                 f"{h.site.requests(host=other_host)}")
        h.expect(os.path.exists(h.marker_path) == marker_after,
                 f"the marker {'is missing' if marker_after else 'was written'}")
        _close_and_expect_clean_exit(h, app, window)
    return test


for _name, _prepare, _expected, _marker_after in SITE_CHOICES:
    globals()[f"test_site_choice_{_name}"] = _site_choice_test(_prepare, _expected, _marker_after)


def test_start_without_a_display_aborts_with_the_start_failure_message(h):
    h.step("starting the app with neither DISPLAY nor WAYLAND_DISPLAY")
    app = h.start_app(env={"DISPLAY": None, "WAYLAND_DISPLAY": None})
    status = app.wait()
    h.expect(status == -6, f"the app ended with status {status}, not by SIGABRT")
    h.expect("Kavetta could not start" in app.stderr(), "the start failure message is missing from stderr")
    # The failure comes while the application is built, before the set-up step chooses a site.
    h.expect(not os.path.exists(h.marker_path), "the set-up step ran although the app could not start")
    h.expect(not h.site.requests(), f"the app reached the site: {h.site.requests()}")


def test_the_window_title_follows_each_page_back_to_the_product_name_for_an_untitled_page(h):
    # The same walk in the main window and in a pop-up: a titled page, an untitled one that is slow to
    # answer (the old title stays while it is on its way), then a page that names itself by script.
    for where in ("main", "popup"):
        h.step(f"walking through the pages in the {where} window")
        prefix = f"/{where}"
        h.site.link_page(f"{prefix}/titled", [h.url(f"{prefix}/untitled")], title=f"Titled {where}")
        h.site.route(f"{prefix}/untitled", Response(
            body=page_html("", body='<a id="next" href="%s/scripted" style="position: fixed; left: 0; top: 0; '
                               'width: 100%%; height: 100%%; display: block">next</a>' % prefix),
            delay=1.5))
        h.site.page(f"{prefix}/scripted", title="", script="setTimeout(function () { document.title = 'Named late'; }, 300);")
        if where == "main":
            h.site.redirect("/", f"{prefix}/titled", host=h.primary_host)
            app, window = h.start_on_page(f"Titled {where}")
        else:
            h.site.page("/", title="Opener", host=h.primary_host, on_click=f"window.open('{prefix}/titled', 'titles');")
            app, opener = h.start_on_page("Opener")
            h.click_page(opener)
            window = h.wait_for_new_window(app, [opener])
            h.wait_for_title(window, f"Titled {where}")
        h.click_page(window)
        h.wait_for_request(path=f"{prefix}/untitled")
        h.expect(h.window_name(window) == f"Titled {where}",
                 f"the title changed while the next page was on its way: {h.title_history(window)}")
        h.wait_for_report("load", match=lambda r, p=prefix: r["href"].endswith(f"{p}/untitled"))
        h.wait_for_title(window, "Kavetta")
        h.click_page(window)
        h.wait_for_title(window, "Named late")
        titles = h.title_history(window)
        h.expect("" not in titles, f"the window went without a title: {titles}")
        # One copy runs at a time: the pop-up's walk starts a copy of its own.
        h.end_test()
