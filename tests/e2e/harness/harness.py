"""`Harness`, the `h` that every test function receives.

One Harness serves a whole test module: the namespace, the test site and the desktop are made once, and
`begin_test` gives each test a fresh home, fresh records and an empty site before the test runs.
"""

import json
import os
import shutil
import urllib.parse
from dataclasses import dataclass

from . import sandbox
from .app import AppProcess
from .desktop import Desktop
from .pki import TestPki
from .site import Site
from .util import DEFAULT_TIMEOUT, E2EFailure, wait_until

WORLD = "/tmp/e2e"


@dataclass
class Settings:
    """What the build under test was configured with, and where its program is."""
    binary: str
    primary_site: str
    alternate_site: str
    app_id: str
    artifacts: str | None = None


def _host(site):
    return urllib.parse.urlsplit(site).hostname


class Harness:
    def __init__(self, settings, desktop=Desktop):
        """`desktop` is the class of the desktop the module's tests run on: Desktop (X11) unless the
        module names another as DESKTOP."""
        self.settings = settings
        self._desktop_class = desktop
        self.binary = settings.binary
        self.primary_site = settings.primary_site
        self.alternate_site = settings.alternate_site
        self.app_id = settings.app_id
        self.primary_host = _host(settings.primary_site)
        self.alternate_host = _host(settings.alternate_site)
        # Hosts every test may use; all resolve to the test site.
        self.other_host = "other.example"
        self.hosts = [self.primary_host, self.alternate_host, "sub." + self.primary_host,
                      "sub." + self.alternate_host, self.other_host, "www." + self.other_host,
                      "evil.example", self.primary_host + ".evil.example"]
        self.socket_path = "/tmp/" + self.app_id.replace(".", "_").replace("-", "_") + "_si.sock"
        self.apps = []
        self.current_step = "setting up"
        self.test_name = None
        self.site = None
        self.desktop = None
        self._make_world()

    def _make_world(self):
        sandbox.bring_up_network()
        sandbox.mount_private_tmp(keep=[os.path.dirname(os.path.abspath(__file__)), self.binary,
                                        self.settings.artifacts, os.getcwd(), os.environ.get("KAVETTA_CSP_PROBE")])
        os.makedirs(WORLD)
        pki = TestPki(os.path.join(WORLD, "pki"), self.hosts)
        hosts_file = os.path.join(WORLD, "hosts")
        sandbox.write_hosts(hosts_file, self.hosts)
        sandbox.bind_over(hosts_file, sandbox.HOSTS_PATH)
        sandbox.bind_over(pki.ca_cert, sandbox.CA_BUNDLE_PATH)
        self.launcher_record = os.path.join(WORLD, "launcher.jsonl")
        self._launcher_status = os.path.join(WORLD, "launcher-status")
        self._launcher_delay = os.path.join(WORLD, "launcher-delay")
        sandbox.install_launcher_recorder(os.path.join(WORLD, "gio"), self.launcher_record,
                                          self._launcher_status, self._launcher_delay)
        self.site = Site(pki.server_cert, pki.server_key, self.hosts)
        self.desktop = self._desktop_class(os.path.join(WORLD, "desktop"))

    def shutdown(self):
        self.end_test()
        if self.desktop:
            self.desktop.shutdown()
        if self.site:
            self.site.close()

    # Per-test life.

    def begin_test(self, index, name):
        self.test_name = name
        self.current_step = "starting"
        self.site.reset()
        if self.desktop.titles:
            self.desktop.titles.reset()
        for record in (self.launcher_record, self.launcher_record + ".env", self.launcher_record + ".ended",
                       self._launcher_delay, self.desktop.file_manager_record,
                       self.desktop.file_manager_record + ".delay", self.desktop.notifications_record,
                       self._launcher_status):
            if os.path.exists(record):
                os.remove(record)
        self.test_dir = os.path.join(WORLD, "tests", f"{index:02d}-{name}")
        self.home = os.path.join(self.test_dir, "home")
        self.config_home = os.path.join(self.home, ".config")
        self.data_home = os.path.join(self.home, ".local", "share")
        self.cache_home = os.path.join(self.home, ".cache")
        self.downloads = os.path.join(self.home, "Downloads")
        # Sockets live in the runtime folder (WebKit's D-Bus proxy among them), and a socket's path has
        # at most 107 bytes: the folder is named by the test's number only, as short as /run/user/N.
        self.runtime_dir = os.path.join(WORLD, "run", f"{index:02d}")
        for directory in (self.config_home, self.data_home, self.cache_home, self.downloads):
            os.makedirs(directory)
        os.makedirs(self.runtime_dir, mode=0o700)
        self.desktop.prepare_runtime_dir(self.runtime_dir)
        # GLib reads the download folder from here.
        with open(os.path.join(self.config_home, "user-dirs.dirs"), "w") as dirs:
            dirs.write('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
        self.config_dir = os.path.join(self.config_home, self.app_id)
        self.window_state_path = os.path.join(self.config_dir, ".window-state.json")
        self.marker_path = os.path.join(self.config_dir, "at-kavetta-com")
        self.data_dir = os.path.join(self.data_home, self.app_id)

    def end_test(self):
        for app in self.apps:
            app.stop()
        self.apps.clear()
        # A copy that was stopped by force leaves its socket behind; the next test starts clean.
        if os.path.lexists(self.socket_path):
            os.remove(self.socket_path)

    def step(self, text):
        """Names what the test does next; a failure report says which step failed."""
        self.current_step = text
        print(f"  - {text}", flush=True)

    def expect(self, condition, message):
        if not condition:
            raise E2EFailure(message)

    # The program under test.

    def app_env(self, overrides=None):
        """The environment an app starts with: the test's own home, XDG folders, display and bus, and
        nothing of the runner's. `overrides` adds variables; a value of None removes one."""
        env = dict(self.desktop.env)
        env.update({
            "HOME": self.home,
            "USER": "root",
            "LOGNAME": "root",
            "XDG_CONFIG_HOME": self.config_home,
            "XDG_DATA_HOME": self.data_home,
            "XDG_CACHE_HOME": self.cache_home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
        })
        # Sanitizer builds read their options from the environment of the run.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        for name, value in (overrides or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env

    def start_app(self, args=(), env=None, cwd=None, binary=None):
        """Starts the program (or `binary`) with `args`; `env` as in `app_env`. Stopped after the test."""
        command = [binary or self.binary, *args]
        log_prefix = os.path.join(self.test_dir, f"app-{len(self.apps) + 1}")
        app = AppProcess(command, self.app_env(env), cwd or self.home, log_prefix)
        self.apps.append(app)
        return app

    def wait_for_window(self, app=None, name=None, cls=None, visible=True, timeout=DEFAULT_TIMEOUT):
        """A window of `app` (an AppProcess; None: any process) matching name/class; see
        Desktop.windows. Fails early, with the app's status, if the app ends while waited for."""
        def probe():
            if app is not None and not app.running():
                raise E2EFailure(f"the app ended with status {app.returncode} before its window appeared")
            return next(iter(self.desktop.windows(app.pid if app else None, name, cls, visible)), None)
        return wait_until(f"a window (app={app.pid if app else None}, name={name!r}, class={cls!r})", probe,
                          timeout)

    def start_on_page(self, title, host=None, args=(), env=None):
        """Starts the program and waits until its main window shows the page titled `title` (on the primary
        host unless told otherwise) and the page has reported its load. Returns (app, window)."""
        host = host or self.primary_host
        app = self.start_app(args, env)
        window = self.wait_for_window(app)
        self.wait_for_report("load", match=lambda r: r["host"] == host and r["data"]["title"] == title)
        self.desktop.wait_for_title(window, title)
        return app, window

    def hand_over_to(self, window):
        """Minimises the running copy's main window, launches again and checks that the launch ends with
        status 0 and brings that window back in front, shown and active."""
        self.step("minimising the main window and launching a second copy")
        self.minimize(window)
        wait_until("the main window to be minimised", lambda: self.is_minimized(window))
        second = self.start_app()
        status = second.wait()
        self.expect(status == 0, f"the second copy ended with status {status}")
        wait_until("the main window to come back in front",
                   lambda: not self.is_minimized(window) and self.is_viewable(window)
                   and self.active_window() == window)

    def quit(self, app, window):
        """Quits with Ctrl+Q in `window` and expects `app` to end with status 0."""
        self.step("quitting with Ctrl+Q")
        self.key(window, "ctrl+q")
        status = app.wait()
        self.expect(status == 0, f"the app ended with status {status}")

    def click_page(self, window):
        """Clicks the middle of the window, which is always in its page: the menu bar is only a strip at
        the top. With a page made by `Site.page(on_click=...)` this runs the page's click script."""
        geometry = self.desktop.geometry(window)
        self.desktop.click(window, geometry.width // 2, geometry.height // 2)

    def wait_for_new_window(self, app, known, timeout=DEFAULT_TIMEOUT):
        """A visible window of `app` that is not among `known` (say, a pop-up after a click)."""
        return wait_until("a new window", lambda: next((w for w in self.desktop.windows(app.pid, visible=True)
                                                        if w not in known), None), timeout)

    def read_window_state(self):
        """The window-state file parsed, or None when there is none."""
        if not os.path.exists(self.window_state_path):
            return None
        with open(self.window_state_path) as state:
            return json.load(state)

    def write_window_state(self, records):
        """Writes `records` (label to record dict, or raw text) as the window-state file."""
        os.makedirs(self.config_dir, exist_ok=True)
        with open(self.window_state_path, "w") as state:
            state.write(records if isinstance(records, str) else json.dumps(records, indent=2))

    # Observations outside the window.

    def url(self, path="/", host=None, port=None):
        """An address on the test site: the primary host unless told otherwise."""
        netloc = (host or self.primary_host) + (f":{port}" if port else "")
        return f"https://{netloc}{path}"

    def wait_for_request(self, host=None, path=None, match=None, timeout=DEFAULT_TIMEOUT):
        return self.site.wait_for_request(host, path, match, timeout)

    def wait_for_report(self, kind, match=None, timeout=DEFAULT_TIMEOUT):
        return self.site.wait_for_report(kind, match, timeout)

    def report_mark(self):
        return self.site.report_mark()

    def wait_for_report_after(self, mark, kind, match=None, timeout=DEFAULT_TIMEOUT):
        return self.site.wait_for_report_after(mark, kind, match, timeout)

    @staticmethod
    def _json_lines(path):
        if not os.path.exists(path):
            return []
        with open(path) as records:
            return [json.loads(line) for line in records if line.strip()]

    def launches(self):
        """Each launcher run as its argument list without the program, e.g. ["open", "--", URL]."""
        return self._json_lines(self.launcher_record)

    def launch_environments(self):
        """The environment of each launcher run, in the order of `launches`."""
        return self._json_lines(self.launcher_record + ".env")

    def wait_for_launch(self, match=None, timeout=DEFAULT_TIMEOUT):
        return wait_until("a launcher run",
                          lambda: next((a for a in self.launches() if match is None or match(a)), None), timeout)

    def ended_launches(self):
        """Each launcher run that has exited, as its argument list without the program."""
        return self._json_lines(self.launcher_record + ".ended")

    def set_launcher_delay(self, seconds):
        """Makes the launcher stand-in take `seconds` to exit from now on in this test."""
        with open(self._launcher_delay, "w") as handle:
            handle.write(str(seconds))

    def set_launcher_status(self, status):
        """Makes the launcher stand-in exit with `status` from now on in this test."""
        with open(self._launcher_status, "w") as handle:
            handle.write(str(status))

    def set_file_manager_delay(self, seconds):
        """Makes the fake file manager answer each call `seconds` after it came, or never for None."""
        with open(self.desktop.file_manager_record + ".delay", "w") as handle:
            handle.write("never" if seconds is None else str(seconds))

    def show_items(self):
        """Calls the fake file manager received: dicts with method, uris and startup_id."""
        return self._json_lines(self.desktop.file_manager_record)

    def wait_for_show_items(self, match=None, timeout=DEFAULT_TIMEOUT):
        return wait_until("a ShowItems call",
                          lambda: next((c for c in self.show_items()
                                        if c["method"] == "ShowItems" and (match is None or match(c))), None),
                          timeout)

    def notifications(self):
        """Notifications the fake notification server was sent: dicts with id, app_name, summary, body
        and actions."""
        return self._json_lines(self.desktop.notifications_record)

    def screenshot(self, name):
        """Saves the whole screen for a human to look at: in the artifacts folder when there is one."""
        folder = self.settings.artifacts or self.test_dir
        os.makedirs(folder, exist_ok=True)
        return self.desktop.screenshot(os.path.join(folder, f"{self.test_name}-{name}.png"))

    def keep_artifacts(self):
        """Copies the test's app logs to the artifacts folder (after a failure)."""
        if not self.settings.artifacts:
            return None
        target = os.path.join(self.settings.artifacts, self.test_name)
        shutil.copytree(self.test_dir, target, dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns("*.sock"))
        return target

    def __getattr__(self, name):
        # The window queries and actions (geometry, normal_hints, key, close, ...) live on the desktop.
        desktop = self.__dict__.get("desktop")
        if desktop is not None and not name.startswith("_") and hasattr(desktop, name):
            return getattr(desktop, name)
        raise AttributeError(name)
