"""One running copy however the launches come, and how the system ends the run: launches at the same
moment, a launch while the first copy is still starting, another user's socket, and the system's quit
requests."""

import contextlib
import os
import shutil
import signal
import socket
import stat
import time

from harness import E2EFailure, wait_until

OTHER_USER = 65534


def configure(h):
    h.site.page("/", title="Staff home")


def _expect_own_socket(h):
    h.expect(os.path.lexists(h.socket_path), f"no socket file at {h.socket_path}")
    status = os.lstat(h.socket_path)
    h.expect(stat.S_ISSOCK(status.st_mode) and status.st_uid == os.getuid(),
             f"{h.socket_path} is not a socket of this user: {status}")


def _windows_of(h, apps):
    return [window for app in apps for window in h.windows(pid=app.pid)]


def _survivor(h, apps):
    """Waits until all but one of `apps` have ended, expects each of those to have ended with status 0,
    and returns the one still running."""
    wait_until("all but one launch to end", lambda: sum(app.running() for app in apps) <= 1)
    ended = [app for app in apps if not app.running()]
    statuses = [app.returncode for app in ended]
    h.expect(statuses == [0] * len(ended), f"the launches that handed over ended with {statuses}")
    running = [app for app in apps if app.running()]
    h.expect(len(running) == 1, f"{len(running)} launches are running copies")
    return running[0]


def _one_copy_of_launches_at_once(h, count, setting):
    """Launches `count` copies at once; one runs and shows its window, the others hand over to it, and so
    does a later launch. Quits the running copy."""
    h.step(f"launching {count} copies at once {setting}")
    apps = [h.start_app() for _ in range(count)]
    running = _survivor(h, apps)
    window = h.wait_for_window(running)
    h.desktop.wait_for_title(window, "Staff home")
    h.expect(_windows_of(h, apps) == [window], f"the launches have the windows {_windows_of(h, apps)}")

    h.step("a later launch hands over to the running copy, which brings its window forward")
    h.hand_over_to(window)
    h.expect(h.windows(pid=running.pid) == [window], f"the running copy has {h.windows(pid=running.pid)}")
    h.quit(running, window)


def test_of_launches_at_the_same_moment_exactly_one_runs(h):
    for count in (3, 10):
        _one_copy_of_launches_at_once(h, count, "with nothing running")


def test_a_launch_while_the_first_copy_is_still_starting_hands_over(h):
    first = h.start_app()
    h.step("launching again while the first copy is still loading the desktop backend")
    time.sleep(0.1)
    h.expect(not h.windows(pid=first.pid, visible=None), "the first copy had a window already")
    second = h.start_app()
    status = second.wait()
    h.expect(status == 0, f"the second launch ended with status {status}")

    h.step("the first copy goes on to show its one main window")
    window = h.wait_for_window(first)
    h.desktop.wait_for_title(window, "Staff home")
    h.expect(first.running() and h.windows(pid=first.pid) == [window],
             f"the first copy has the windows {h.windows(pid=first.pid)}")
    h.quit(first, window)


def _as_other_user(setup, serve=None):
    """A child process that runs `setup` (as root), becomes the other user and runs `serve` with what
    `setup` made and a function that reports it ready (without `serve` it is ready at once); then it holds
    what it made until it is killed. Returns its pid once it is ready."""
    ready_read, ready_write = os.pipe()
    child = os.fork()
    if child == 0:
        try:
            made = setup()
            os.setresuid(OTHER_USER, OTHER_USER, OTHER_USER)
            ready = lambda: os.write(ready_write, b"1")
            if serve:
                serve(made, ready)
            else:
                ready()
            while True:
                time.sleep(60)
        finally:
            os._exit(1)
    os.close(ready_write)
    answer = os.read(ready_read, 1)
    os.close(ready_read)
    if answer != b"1":
        raise E2EFailure("the other user's process did not start")
    return child


def _bound(address):
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(address)
    return listener


def _bound_open_to_all(path):
    listener = _bound(path)
    os.chmod(path, 0o777)
    return listener


def _other_users_listener(h, path):
    """A child process that binds the path, becomes another user, listens without ever accepting and
    fills its own backlog, so that every later connection finds it full. Returns its pid."""
    def fill_backlog(listener, ready):
        listener.listen(0)
        queued = []
        while True:
            connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            connection.setblocking(False)
            try:
                connection.connect(path)
            except BlockingIOError:
                break
            queued.append(connection)
        ready()
        # The queued connections stay open, and the backlog full, for as long as the process lives.
        while True:
            time.sleep(60)
    return _as_other_user(lambda: _bound_open_to_all(path), fill_backlog)


def test_another_users_listener_with_a_full_backlog_does_not_hold_up_the_launch(h):
    listener = _other_users_listener(h, h.socket_path)
    try:
        h.step("launching next to another user's listener that takes no connection")
        app = h.start_app()
        window = h.wait_for_window(app, timeout=10)
        h.desktop.wait_for_title(window, "Staff home")
        # The toolkit's own log lines aside (GLib's form, "** (program:pid): LEVEL **", about the missing
        # accessibility bus here), the launch says nothing.
        said = [line for line in app.stderr().splitlines() if line.strip() and "**" not in line]
        h.expect(not said, f"the launch wrote {said}")
        h.hand_over_to(window)
        h.quit(app, window)
        status = os.lstat(h.socket_path)
        h.expect(status.st_uid == 0 and stat.S_ISSOCK(status.st_mode),
                 "the other user's socket file was changed")
    finally:
        os.kill(listener, signal.SIGKILL)
        os.waitpid(listener, 0)


@contextlib.contextmanager
def _other_users_copy(h):
    def serve(listener, ready):
        # As a running copy does, it takes every connection and reads it to its end.
        listener.listen(8)
        ready()
        while True:
            connection, _ = listener.accept()
            while connection.recv(8192):
                pass
            connection.close()
    child = _as_other_user(lambda: _bound_open_to_all(h.socket_path), serve)
    try:
        yield
        h.step("the other user's copy still listens at the path, as that user")
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            probe.connect(h.socket_path)
            credentials = probe.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, 12)
            uid = int.from_bytes(credentials[4:8], "little")
            h.expect(uid == OTHER_USER, f"the listener at the path runs as {uid}")
    finally:
        os.kill(child, signal.SIGKILL)
        os.waitpid(child, 0)
        os.remove(h.socket_path)


@contextlib.contextmanager
def _other_users_leftover(h):
    _bound(h.socket_path).close()
    os.chown(h.socket_path, OTHER_USER, OTHER_USER)
    yield
    status = os.lstat(h.socket_path)
    h.expect(status.st_uid == OTHER_USER and stat.S_ISSOCK(status.st_mode),
             "the other user's leftover socket file was changed")
    os.remove(h.socket_path)


@contextlib.contextmanager
def _other_users_abstract_name(h):
    """Linux's abstract socket name made of a zero byte and the socket path, taken by the other user."""
    child = _as_other_user(lambda: _bound("\0" + h.socket_path))
    try:
        yield
    finally:
        os.kill(child, signal.SIGKILL)
        os.waitpid(child, 0)


def _own_fallback_directory(h):
    return "/tmp/" + os.path.basename(h.socket_path)[:-len("_si.sock")] + f"-{os.getuid()}"


@contextlib.contextmanager
def _runtime_folder_open_to_others(h):
    """A runtime folder that others may enter is not the user's own: the guard makes one in /tmp. (WebKit
    still needs a runtime folder, so the variable stays.)"""
    os.chmod(h.runtime_dir, 0o755)
    try:
        yield
        status = os.lstat(_own_fallback_directory(h))
        h.expect(stat.S_ISDIR(status.st_mode) and status.st_uid == os.getuid()
                 and stat.S_IMODE(status.st_mode) == 0o700,
                 f"{_own_fallback_directory(h)} is not a private folder of this user: {status}")
    finally:
        os.chmod(h.runtime_dir, 0o700)


def _own_state_folder(h):
    return os.path.join(h.home, ".local", "state", h.app_id)


@contextlib.contextmanager
def _other_users_folder_at_the_own_folders_name(h):
    """Another user makes the folder in /tmp that this user's guard would take when the runtime folder is
    not its own, and the runtime folder is open to others: the guard's lock goes to the state folder under
    the home directory."""
    fallback = _own_fallback_directory(h)
    if os.path.lexists(fallback):
        shutil.rmtree(fallback)
    os.mkdir(fallback, 0o700)
    os.chown(fallback, OTHER_USER, OTHER_USER)
    os.chmod(h.runtime_dir, 0o755)
    try:
        yield
        status = os.lstat(_own_state_folder(h))
        h.expect(stat.S_ISDIR(status.st_mode) and status.st_uid == os.getuid()
                 and stat.S_IMODE(status.st_mode) == 0o700,
                 f"{_own_state_folder(h)} is not a private folder of this user: {status}")
    finally:
        os.chmod(h.runtime_dir, 0o700)
        shutil.rmtree(fallback)


@contextlib.contextmanager
def _other_users_link_to_the_session_bus(h):
    """Another user puts a link at the socket path to a socket this user listens on, the session bus.
    (Where the kernel's protection of links in shared folders is on, this user's launch cannot follow
    it at all.)"""
    address = h.desktop.env["DBUS_SESSION_BUS_ADDRESS"]
    bus = address.split("path=", 1)[1].split(",", 1)[0]
    child = _as_other_user(lambda: None, lambda made, ready: (os.symlink(bus, h.socket_path), ready()))
    try:
        yield
        h.expect(os.path.islink(h.socket_path) and os.readlink(h.socket_path) == bus,
                 "the other user's link at the socket path was changed")
    finally:
        os.kill(child, signal.SIGKILL)
        os.waitpid(child, 0)
        os.remove(h.socket_path)


@contextlib.contextmanager
def _other_users_paths_in_tmp_and_a_long_home(h):
    """Another user holds both of this user's paths in /tmp, the socket path and the own folder's name,
    and the runtime folder is open to others: the socket goes to the state folder under the home folder,
    whose name here makes the socket's path longer than a socket address holds."""
    usual_home = h.home
    name = os.path.basename(h.socket_path)
    # The state folder's socket is 120 bytes long.
    padding = 120 - len(os.path.join(usual_home, "h", ".local", "state", h.app_id, name))
    h.home = os.path.join(usual_home, "h" + "o" * max(padding, 0))
    os.makedirs(h.home)
    try:
        with _other_users_copy(h), _other_users_folder_at_the_own_folders_name(h):
            yield
            own_socket = os.path.join(_own_state_folder(h), name)
            h.expect(len(own_socket) > 103, f"the socket path {own_socket} fits a socket address")
            h.expect(not os.path.lexists(own_socket), f"the socket file {own_socket} was left behind")
    finally:
        h.home = usual_home


# What another local user may hold of the rendezvous before this user's first launch, and this user's
# runtime folder: its own, or one that others may enter.
OTHER_USERS_HOLDINGS = [
    ("a copy of another user at the socket path", _other_users_copy, contextlib.nullcontext),
    ("a copy of another user at the socket path, and a runtime folder open to others", _other_users_copy,
     _runtime_folder_open_to_others),
    ("another user's leftover socket file at the path", _other_users_leftover, contextlib.nullcontext),
    ("another user holding the abstract name of the socket path", _other_users_abstract_name,
     contextlib.nullcontext),
    ("another user's folder at the name of this user's own one in /tmp, and a runtime folder open to others",
     _other_users_folder_at_the_own_folders_name, contextlib.nullcontext),
    ("another user's link at the socket path to the session bus", _other_users_link_to_the_session_bus,
     contextlib.nullcontext),
    ("another user holding both paths in /tmp, a runtime folder open to others and a long home folder's name",
     _other_users_paths_in_tmp_and_a_long_home, contextlib.nullcontext),
]


def test_next_to_what_another_user_holds_this_user_still_runs_one_copy(h):
    for name, holding, runtime_folder in OTHER_USERS_HOLDINGS:
        with holding(h), runtime_folder(h):
            _one_copy_of_launches_at_once(h, 3, f"with {name}")


def test_a_quit_request_of_the_system_ends_the_run_as_quit_does(h):
    for index, signal_number in enumerate((signal.SIGTERM, signal.SIGINT, signal.SIGHUP)):
        name = signal.Signals(signal_number).name
        app, window = h.start_on_page("Staff home")
        place = (300 + 40 * index, 200)
        h.step(f"moving the main window to {place}, then sending {name}")
        h.move(window, *place)
        wait_until(f"the frame at {place}", lambda: h.frame_position(window) == place)
        os.kill(app.pid, signal_number)
        status = app.wait()
        h.expect(status == 0, f"after {name} the app ended with status {status}")
        state = h.read_window_state()
        h.expect(state is not None and (state["main"]["x"], state["main"]["y"]) == place,
                 f"after {name} the window-state file holds {state}")
        h.expect(not os.path.lexists(h.socket_path), f"after {name} the socket file is still there")


def test_a_quit_request_during_start_up_ends_the_run_as_quit_does(h):
    app = h.start_app()
    h.step("sending SIGTERM once the socket path is taken, before any window exists")
    wait_until("the socket file", lambda: os.path.lexists(h.socket_path), interval=0.005)
    _expect_own_socket(h)
    os.kill(app.pid, signal.SIGTERM)
    status = app.wait()
    h.expect(status == 0, f"the app ended with status {status}")
    h.expect(not os.path.lexists(h.socket_path), "the socket file is still there")
    # The run ended as a quit right after start-up does: the site's marker and the window's state agree,
    # so the next start stays on the primary site.
    state = h.read_window_state()
    h.expect(state is not None and "main" in state, f"the window-state file holds {state}")
    h.expect(os.path.exists(h.marker_path), "the marker was not written")
    h.start_on_page("Staff home")


# The ways a dialog comes to be open over the main window when the system asks the program to end: the
# About window (not modal), and the print dialog, which runs a loop of its own until it is answered,
# asked for by the key and by the page itself (its script waits for the dialog to close).
OPEN_DIALOGS = [
    ("the About window", "About Kavetta", lambda h, window: h.key(window, "F10", "Down", "Return")),
    ("the print dialog from the key", "Print", lambda h, window: h.key(window, "ctrl+p")),
    ("the print dialog from the page", "Print", lambda h, window: h.click_page(window)),
]


def test_a_quit_request_of_the_system_ends_the_run_while_a_dialog_is_open(h):
    h.site.page("/", title="Staff home", on_click="window.print();")
    for index, (name, title, open_dialog) in enumerate(OPEN_DIALOGS):
        app, window = h.start_on_page("Staff home")
        place = (300 + 40 * index, 240)
        h.step(f"moving the main window to {place}, opening {name}, then sending SIGTERM")
        h.move(window, *place)
        wait_until(f"the frame at {place}", lambda: h.frame_position(window) == place)
        open_dialog(h, window)
        dialog = h.wait_for_new_window(app, [window])
        h.expect(h.window_name(dialog) == title, f"the dialog is titled {h.window_name(dialog)!r}")
        os.kill(app.pid, signal.SIGTERM)
        status = app.wait(timeout=10)
        h.expect(status == 0, f"with {name} open the app ended with status {status}")
        state = h.read_window_state()
        h.expect(state is not None and (state["main"]["x"], state["main"]["y"]) == place,
                 f"with {name} open the window-state file holds {state}")
        h.expect(not os.path.lexists(h.socket_path), f"with {name} open the socket file is still there")
