"""The program as the Debian package installs it, started from a clean root: it opens its window and
shows the staff site."""


def configure(h):
    h.site.page("/", title="Staff home", host=h.primary_host)


def test_installed_package_shows_the_site(h):
    h.step("starting the packaged program")
    app = h.start_app()
    window = h.wait_for_window(app)
    h.wait_for_report("load", match=lambda r: r["host"] == h.primary_host)
    h.wait_for_title(window, "Staff home")
    h.step("closing its window")
    h.close(window)
    status = app.wait()
    h.expect(status == 0, f"the packaged program exited with status {status}")
