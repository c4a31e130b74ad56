"""The desktop a test module's app runs on: Xvfb, openbox, a private session bus and a fake file
manager, plus the window queries and actions tests make through xdotool, xprop and wmctrl."""

import os
import re
import signal
import subprocess
import sys
from dataclasses import dataclass

from . import sandbox
from .titles import TitleWatcher
from .util import DEFAULT_TIMEOUT, E2EFailure, run, wait_until

DISPLAY = ":99"
SCREEN = "1920x1080x24"
XKB_OUTPUT_DIR = "/var/lib/xkb"

_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={directory}</listen>
  <auth>EXTERNAL</auth>
  <!-- No service directories: nothing is ever activated, so the app cannot start stray daemons. -->
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


@dataclass
class Geometry:
    x: int
    y: int
    width: int
    height: int


def _start(command, **options):
    # A session of its own per helper, so that cleanup can end the helper with everything it started.
    return subprocess.Popen(command, start_new_session=True, **options)


def stop_process(process, grace=5.0):
    """Ends a process and its process group: TERM, then KILL if it has not gone within `grace`."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            pass
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    if process.poll() is None:
        process.wait()


class Desktop:
    def __init__(self, directory):
        os.makedirs(directory, exist_ok=True)
        self.directory = directory
        self.processes = []
        self.env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "LANG": "C.UTF-8"}
        self.file_manager_record = os.path.join(directory, "file-manager.jsonl")
        self.notifications_record = os.path.join(directory, "notifications.jsonl")
        self.titles = None
        self.keyring = None
        try:
            self._start_display()
            self._start_bus()
            self._start_file_manager()
            self._start_notifications()
        except BaseException:
            self.shutdown()
            raise

    def _start_display(self):
        """Starts the display server and whatever manages its windows, and names it in `env`."""
        self.env["DISPLAY"] = DISPLAY
        self._start_x()
        self.titles = TitleWatcher(DISPLAY)
        self._start_window_manager()

    def shutdown(self):
        if self.titles:
            self.titles.stop()
            self.titles = None
        for process in reversed(self.processes):
            stop_process(process)
        self.processes.clear()

    def _start_x(self):
        # The X server compiles its keymap into /var/lib/xkb under a name that every server of the same
        # keymap shares; servers of modules running side by side would overwrite each other's file.
        if os.path.isdir(XKB_OUTPUT_DIR):
            keymaps = os.path.join(self.directory, "xkb")
            os.makedirs(keymaps, exist_ok=True)
            sandbox.bind_over(keymaps, XKB_OUTPUT_DIR)
        ready_read, ready_write = os.pipe()
        log = open(os.path.join(self.directory, "xvfb.log"), "w")
        self.processes.append(_start(["Xvfb", DISPLAY, "-screen", "0", SCREEN, "-nolisten", "tcp",
                                      "-displayfd", str(ready_write)],
                                     stdout=log, stderr=log, pass_fds=[ready_write]))
        os.close(ready_write)
        # Xvfb writes the display number to the descriptor once it accepts clients; an end of file
        # instead means it died, which the wait below then reports.
        with os.fdopen(ready_read) as ready:
            number = ready.readline().strip()
        if not number:
            raise E2EFailure("Xvfb did not start; see xvfb.log: " + open(log.name).read()[-2000:])

    def _start_window_manager(self):
        log = open(os.path.join(self.directory, "openbox.log"), "w")
        self.processes.append(_start(["openbox", "--sm-disable"], env=self.env, stdout=log, stderr=log))
        wait_until("openbox to manage the screen",
                   lambda: "window id" in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                              check=False))

    def _start_bus(self):
        config = os.path.join(self.directory, "session-bus.conf")
        bus_directory = os.path.join(self.directory, "bus")
        os.makedirs(bus_directory, exist_ok=True)
        with open(config, "w") as handle:
            handle.write(_BUS_CONFIG.format(directory=bus_directory))
        bus = _start(["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address=1"],
                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.processes.append(bus)
        address = bus.stdout.readline().strip()
        if not address:
            raise E2EFailure("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_bus_service(self, script, arguments, what, log):
        """Starts one of the fake services beside this module on the session bus and waits until it owns
        its name; its standard error goes to `log` in the desktop's folder."""
        service = _start([sys.executable, os.path.join(os.path.dirname(__file__), script), "--bus",
                          self.env["DBUS_SESSION_BUS_ADDRESS"], *arguments],
                         stdout=subprocess.PIPE, stderr=open(os.path.join(self.directory, log), "w"),
                         text=True, env=self.env)
        self.processes.append(service)
        if service.stdout.readline().strip() != "ready":
            raise E2EFailure(f"the fake {what} did not take its bus name; see {log}")
        return service

    def _start_file_manager(self):
        self._start_bus_service("fake_file_manager.py", ["--record", self.file_manager_record], "file manager",
                                "fm.log")

    def _start_notifications(self):
        self._start_bus_service("fake_notifications.py", ["--record", self.notifications_record],
                                "notification server", "notify.log")

    def start_settings_portal(self, scheme):
        """Starts a settings portal that tells the colour scheme `scheme` (0 none, 1 dark, 2 light); it runs
        until the desktop is shut down or the returned process is stopped."""
        return self._start_bus_service("fake_settings_portal.py", ["--scheme", str(scheme)], "settings portal",
                                       "portal.log")

    def start_keyring(self):
        """Starts GNOME Keyring's Secret Service on the session bus, its login keyring unlocked, with a home
        and a runtime folder of its own in the desktop's folder (so that what it keeps is in none of the
        program's), and waits until it owns its name; once, while it runs. It runs until stop_keyring or the
        desktop's end."""
        if self.keyring:
            return
        home = os.path.join(self.directory, "keyring-home")
        runtime = os.path.join(self.directory, "keyring-runtime")
        os.makedirs(home, exist_ok=True)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        log = open(os.path.join(self.directory, "keyring.log"), "a")
        # The daemon reads the login keyring's password from its standard input, up to its end.
        keyring = _start(["gnome-keyring-daemon", "--unlock", "--components=secrets", "--foreground"],
                         env={**self.env, "HOME": home, "XDG_RUNTIME_DIR": runtime}, stdin=subprocess.PIPE,
                         stdout=log, stderr=log)
        keyring.stdin.write(b"the keyring's password")
        keyring.stdin.close()
        self.processes.append(keyring)
        self.keyring = keyring
        wait_until("the keyring to own its name on the bus", lambda: self.owns_name("org.freedesktop.secrets"))

    def stop_keyring(self):
        """Ends the Secret Service started by start_keyring; the bus then has none."""
        stop_process(self.keyring)
        self.processes.remove(self.keyring)
        self.keyring = None
        wait_until("the keyring's name to be free", lambda: not self.owns_name("org.freedesktop.secrets"))

    def start_silent_keyring(self):
        """Starts a Secret Service that owns its name and never answers a call; it runs until the returned
        process is stopped or the desktop ends."""
        return self._start_bus_service("fake_silent_keyring.py", [], "silent keyring", "silent-keyring.log")

    def owns_name(self, name):
        return "true" in self._x("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                                 "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", name)

    def click_notification(self, notification_id):
        """Clicks a notification the fake server was sent, as a user would on the desktop."""
        self._x("gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications", "--object-path",
                "/org/freedesktop/Notifications", "--method", "org.kavetta.Test.Notifications.Click",
                str(notification_id))

    def prepare_runtime_dir(self, path):
        """Called with each test's fresh runtime folder; an X display needs nothing in it."""

    def pids(self):
        return {process.pid for process in self.processes}

    # Queries.

    def _x(self, *command, check=True, timeout=DEFAULT_TIMEOUT):
        return run(list(command), env=self.env, check=check, timeout=timeout)

    def client_windows(self):
        """The top-level windows the window manager manages, minimised ones included."""
        out = self._x("xprop", "-root", "_NET_CLIENT_LIST", check=False)
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]

    def _property(self, window, name):
        return self._x("xprop", "-id", str(window), name, check=False)

    def window_pid(self, window):
        found = re.search(r"= (\d+)", self._property(window, "_NET_WM_PID"))
        return int(found.group(1)) if found else None

    def window_class(self, window):
        """WM_CLASS as (instance, class), or None."""
        found = re.findall(r'"([^"]*)"', self._property(window, "WM_CLASS"))
        return tuple(found) if found else None

    def window_name(self, window):
        return self._x("xdotool", "getwindowname", str(window), check=False).rstrip("\n")

    def windows(self, pid=None, name=None, cls=None, visible=None):
        """Managed windows filtered by process id, title (regular expression, searched), WM_CLASS class
        (exact) and viewability."""
        found = []
        for window in self.client_windows():
            if pid is not None and self.window_pid(window) != pid:
                continue
            if name is not None and not re.search(name, self.window_name(window)):
                continue
            if cls is not None and (self.window_class(window) or (None, None))[1] != cls:
                continue
            if visible is not None and self.is_viewable(window) != visible:
                continue
            found.append(window)
        return found

    def wait_for_window(self, pid=None, name=None, cls=None, visible=True, timeout=DEFAULT_TIMEOUT):
        """The first managed window that matches; see `windows`."""
        what = f"a window (pid={pid}, name={name!r}, class={cls!r}, visible={visible})"
        return wait_until(what, lambda: next(iter(self.windows(pid, name, cls, visible)), None), timeout)

    def title_history(self, window):
        """Every title the window has had since it was created, in order."""
        return self.titles.history(window)

    def wait_for_title(self, window, title, timeout=DEFAULT_TIMEOUT):
        """Waits until the window's title is exactly `title` and returns it."""
        return wait_until(f"the title {title!r} on window {window:#x}",
                          lambda: (lambda now: now if now == title else None)(self.window_name(window)),
                          timeout)

    def is_viewable(self, window):
        return "Map State: IsViewable" in self._x("xwininfo", "-id", str(window), check=False)

    def geometry(self, window):
        """The client area (the window without the manager's frame) in root coordinates. From xwininfo:
        xdotool's geometry of a framed window counts the frame's left and top extents twice."""
        out = self._x("xwininfo", "-id", str(window))

        def value(label):
            return int(re.search(rf"{label}:\s+(-?\d+)", out).group(1))
        return Geometry(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                        value("Height"))

    def frame_position(self, window):
        """(x, y) of the manager's frame around the window: what the program calls its outer position."""
        geometry = self.geometry(window)
        left, _, top, _ = self.frame_extents(window) or (0, 0, 0, 0)
        return geometry.x - left, geometry.y - top

    def frame_extents(self, window):
        """(left, right, top, bottom) of the manager's frame, or None."""
        found = re.search(r"= (\d+), (\d+), (\d+), (\d+)", self._property(window, "_NET_FRAME_EXTENTS"))
        return tuple(int(v) for v in found.groups()) if found else None

    def normal_hints(self, window):
        """WM_NORMAL_HINTS as a dict: 'minimum size', 'maximum size', 'base size', 'size', 'location'
        ... each an (a, b) pair, as xprop names them without the "program/user specified" prefix."""
        hints = {}
        for line in self._property(window, "WM_NORMAL_HINTS").splitlines():
            found = re.match(r"\s*(?:program|user) specified (.+?): (-?\d+)(?: by |, )(-?\d+)", line)
            if found:
                hints[found.group(1)] = (int(found.group(2)), int(found.group(3)))
        return hints

    def wm_state(self, window):
        """The _NET_WM_STATE atoms without their prefix, e.g. {'MAXIMIZED_VERT', 'HIDDEN', 'FOCUSED'}."""
        return set(re.findall(r"_NET_WM_STATE_(\w+)", self._property(window, "_NET_WM_STATE")))

    def is_maximized(self, window):
        return {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= self.wm_state(window)

    def is_minimized(self, window):
        return "HIDDEN" in self.wm_state(window)

    def active_window(self):
        found = re.search(r"0x[0-9a-f]+", self._x("xprop", "-root", "_NET_ACTIVE_WINDOW", check=False))
        value = int(found.group(0), 16) if found else 0
        return value or None

    # Actions. Each goes through the window manager the way a user's would.

    def activate(self, window):
        self._x("wmctrl", "-i", "-a", str(window))
        wait_until(f"window {window:#x} to become active", lambda: self.active_window() == window)

    def close(self, window):
        """Asks politely, as the frame's close button does (WM_DELETE_WINDOW), rather than destroying."""
        self._x("wmctrl", "-i", "-c", str(window))

    def minimize(self, window):
        self._x("xdotool", "windowminimize", str(window))

    def maximize(self, window):
        self._x("wmctrl", "-i", "-r", str(window), "-b", "add,maximized_vert,maximized_horz")

    def unmaximize(self, window):
        self._x("wmctrl", "-i", "-r", str(window), "-b", "remove,maximized_vert,maximized_horz")

    def move(self, window, x, y):
        self._x("xdotool", "windowmove", str(window), str(x), str(y))

    def resize(self, window, width, height):
        self._x("xdotool", "windowsize", str(window), str(width), str(height))

    def key(self, window, *keys):
        """Activates the window and types the key combinations (xdotool names: 'ctrl+r', 'F5')."""
        self.activate(window)
        self._x("xdotool", "key", "--clearmodifiers", *keys)

    def type_text(self, window, text):
        self.activate(window)
        self._x("xdotool", "type", "--clearmodifiers", text)

    def click(self, window, x, y, button=1):
        """Clicks at (x, y) relative to the window's client area."""
        self.activate(window)
        self._x("xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", str(button))

    def screenshot(self, path):
        self._x("import", "-window", "root", path, check=False)
        return path
