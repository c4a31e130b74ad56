"""A Wayland desktop for a test module: Weston on its headless backend, with Xwayland for programs told
to use X11, a private session bus and the fake file manager.

Weston's headless backend has no input devices, so nothing can be typed or clicked here; what the
program asks of the compositor is read from Weston's protocol log instead, where every request a client
makes (its window's title, application id, geometry, maximise) and every event it is sent is one line.
"""

import os
import re
import shutil
import signal
import subprocess

from .desktop import Desktop, _start
from .util import E2EFailure, wait_until

SOCKET = "wayland-e2e"
SCREEN_WIDTH = 1920
SCREEN_HEIGHT = 1080
X_SOCKET_DIR = "/tmp/.X11-unix"

# One line of Weston's protocol log: the client's address, request or event, object and arguments.
_PROTOCOL_LINE = re.compile(r"\[proto\] client (0x[0-9a-f]+) (rq|ev) ([a-z_0-9]+)@(\d+)\.([a-z_0-9]+)\((.*)\)$")


class WaylandDesktop(Desktop):
    """Runs where Desktop would; `env` gives the program WAYLAND_DISPLAY, and DISPLAY for Xwayland."""

    # The output's scale factor; a subclass with 2 stands for a high-density screen.
    scale = 1

    def __init__(self, directory):
        # What the compositor's start and the shutdown after a failed start use, set before either runs.
        self.runtime_dir = os.path.join(directory, "runtime")
        self.socket_path = os.path.join(self.runtime_dir, SOCKET)
        self.log_path = None
        self.compositor = None
        self._compositors = 0
        self._mark = 0
        self._x_connection = None
        super().__init__(directory)

    def _start_display(self):
        os.makedirs(self.runtime_dir, mode=0o700, exist_ok=True)
        # A name, not a path, as on a desktop: WebKit shows its sandboxed web process the socket of that
        # name in the program's runtime folder, and finds nothing there for a full path.
        self.env["WAYLAND_DISPLAY"] = SOCKET
        self._start_compositor()

    def _start_compositor(self):
        # Xwayland's socket goes where X clients look for it, in the namespace's own /tmp.
        os.makedirs(X_SOCKET_DIR, exist_ok=True)
        os.chmod(X_SOCKET_DIR, 0o1777)
        # A log of each compositor's own, so that what is read from it is never an earlier one's.
        self._compositors += 1
        self.log_path = os.path.join(self.directory, f"weston-{self._compositors}.log")
        self._mark = 0
        command = ["weston", "--backend=headless-backend.so", f"--width={SCREEN_WIDTH}", f"--height={SCREEN_HEIGHT}",
                   f"--scale={self.scale}", "--use-pixman", f"--socket={SOCKET}", "--no-config", "--xwayland",
                   # The debug extension lets weston-screenshooter take the screen.
                   "--debug", f"--log={self.log_path}", "--logger-scopes=log,proto"]
        output = open(os.path.join(self.directory, f"weston-{self._compositors}.out"), "w")
        self.compositor = _start(command, env={**self.env, "XDG_RUNTIME_DIR": self.runtime_dir},
                                 stdout=output, stderr=output)
        self.processes.append(self.compositor)

        def x_display():
            if self.compositor.poll() is not None:
                raise E2EFailure("weston ended at start-up; see weston.log: " + self._log_text()[-2000:])
            found = re.search(r"xserver listening on display (:\d+)", self._log_text())
            return found and os.path.exists(self.socket_path) and found.group(1)
        self.env["DISPLAY"] = wait_until("weston to listen", x_display)
        # The shell's panel client is up once it has drawn its surface; before that a new window may be
        # placed as if the panel were not there.
        wait_until("weston's desktop shell", lambda: "weston_desktop_shell" in self._log_text()
                   and "set_panel" in self._log_text())
        # Weston ends Xwayland when its last X client leaves and starts it again for the next one; a
        # program that connects while it is going away finds no display. One connection held for the
        # compositor's life keeps the X server up, as the other X clients of a desktop session do.
        from Xlib import display
        self._x_connection = display.Display(self.env["DISPLAY"])

    def replace_compositor(self):
        """Ends the compositor and its Xwayland at once, as a crash does, so that every client loses its
        display; then starts a new one under the same names for the tests that follow."""
        os.killpg(self.compositor.pid, signal.SIGKILL)
        self.compositor.wait()
        self.processes.remove(self.compositor)
        try:
            self._x_connection.close()
        except Exception:  # The X server has gone with the compositor.
            pass
        self._start_compositor()

    def _log_text(self):
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def shutdown(self):
        if self._x_connection:
            self._x_connection.close()
            self._x_connection = None
        super().shutdown()

    def prepare_runtime_dir(self, path):
        # A second name for the compositor's socket (a hard link: the sandbox's bind mount of a symbolic
        # link would show the link, not the socket).
        os.link(self.socket_path, os.path.join(path, SOCKET))

    def window_pid(self, window):
        """The process that owns the X window, as the X server knows it: Weston's X window manager does
        not announce _NET_WM_PID, so GTK does not set it."""
        from Xlib.ext import res
        try:
            answer = self._x_connection.res_query_client_ids([{"client": window, "mask": res.LocalClientPIDMask}])
        except Exception:  # The window has gone.
            return None
        return next((entry.value[0] for entry in answer.ids if entry.value), None)

    def client_windows(self):
        """The X clients' top-level windows on Xwayland. Weston's X window manager keeps no client list,
        and it puts each window inside a frame of its own: the windows that name a class are the clients'."""
        tree = self._x("xwininfo", "-root", "-tree", check=False)
        return [int(found, 16) for found in re.findall(r"^\s*(0x[0-9a-f]+) .*\(\"[^\"]*\" \"[^\"]*\"\)", tree, re.M)]

    def close(self, window):
        """Asks an X client to close its window (WM_DELETE_WINDOW), as a frame's close button does:
        Weston's X window manager takes no close request from other clients."""
        from Xlib import X, display, protocol
        connection = display.Display(self.env["DISPLAY"])
        try:
            target = connection.create_resource_object("window", window)
            message = protocol.event.ClientMessage(
                window=target, client_type=connection.intern_atom("WM_PROTOCOLS"),
                data=(32, [connection.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
            target.send_event(message, event_mask=0)
            # A round trip, not a flush: Xwayland drops requests still unread when the connection closes,
            # and the message was then lost now and then.
            connection.sync()
        finally:
            connection.close()

    # Observations through the protocol log.

    def mark(self):
        """From now on, the protocol queries below see only what happens after this call."""
        self._mark = len(self._log_text())

    def protocol(self, interface=None, message=None, client=None):
        """Protocol lines since the mark, as (client, 'rq' or 'ev', interface, object id, message,
        arguments text), filtered by interface, message name and client."""
        found = []
        for line in self._log_text()[self._mark:].splitlines():
            parsed = _PROTOCOL_LINE.search(line)
            if not parsed:
                continue
            entry = (parsed.group(1), parsed.group(2), parsed.group(3), int(parsed.group(4)), parsed.group(5),
                     parsed.group(6))
            if ((interface is None or entry[2] == interface) and (message is None or entry[4] == message)
                    and (client is None or entry[0] == client)):
                found.append(entry)
        return found

    def toplevels(self, app_id):
        """(client, xdg_toplevel id) of every window that named itself `app_id` since the mark."""
        return [(entry[0], entry[3]) for entry in self.protocol("xdg_toplevel", "set_app_id")
                if entry[5] == f'"{app_id}"']

    def wait_for_toplevel(self, app_id, timeout=30.0):
        return wait_until(f"a Wayland window with the application id {app_id!r}",
                          lambda: next(iter(self.toplevels(app_id)), None), timeout)

    def toplevel_titles(self, toplevel):
        """Every title the window has asked for, in order."""
        client, object_id = toplevel
        return [entry[5][1:-1] for entry in self.protocol("xdg_toplevel", "set_title", client)
                if entry[3] == object_id]

    def wait_for_toplevel_title(self, toplevel, title, timeout=30.0):
        return wait_until(f"the title {title!r} on {toplevel}",
                          lambda: (self.toplevel_titles(toplevel) or [None])[-1] == title, timeout)

    def window_geometries(self, toplevel):
        """Each window geometry (x, y, width, height) the client has set, in logical pixels: the
        window's visible part, title bar included, without its shadow."""
        client, _ = toplevel
        return [tuple(int(v) for v in entry[5].split(", "))
                for entry in self.protocol("xdg_surface", "set_window_geometry", client)]

    def toplevel_requests(self, toplevel, message):
        client, object_id = toplevel
        return [entry for entry in self.protocol("xdg_toplevel", message, client) if entry[3] == object_id]

    def screenshot(self, path):
        """The whole output, through Weston's screenshooter (which writes into its working folder)."""
        folder = os.path.join(self.directory, "screenshots")
        os.makedirs(folder, exist_ok=True)
        before = set(os.listdir(folder))
        subprocess.run(["weston-screenshooter"], cwd=folder, capture_output=True, timeout=10,
                       env={**self.env, "XDG_RUNTIME_DIR": self.runtime_dir})
        made = sorted(set(os.listdir(folder)) - before)
        if made:
            shutil.move(os.path.join(folder, made[-1]), path)
        return path

