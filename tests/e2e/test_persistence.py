"""The main window's geometry across runs, and the one running copy that a second launch hands over to."""

import os
import signal
import stat
import time

from harness import wait_until

SCREEN = (1920, 1080)


def configure(h):
    h.site.page("/", title="Staff home", on_click="window.open('/popup');")
    h.site.page("/popup", title="Popup")


def _wait_for_size(h, window, width, height):
    """Waits until the window's client area is `width` x `height` and returns its geometry."""
    def probe():
        geometry = h.geometry(window)
        return geometry if (geometry.width, geometry.height) == (width, height) else None
    return wait_until(f"window {window:#x} at {width} x {height}", probe)


def _main_record(h):
    state = h.read_window_state()
    h.expect(state is not None and "main" in state, f"the window-state file holds {state}")
    return state["main"]


def test_moved_and_resized_main_window_comes_back_in_place(h):
    app, window = h.start_on_page("Staff home")

    h.step("moving and resizing the main window")
    h.move(window, 300, 200)
    h.resize(window, 1000, 700)
    wait_until("the frame at (300, 200)", lambda: h.frame_position(window) == (300, 200))
    before = _wait_for_size(h, window, 1000, 700)
    h.quit(app, window)

    h.step("checking the record against the window as it was")
    record = _main_record(h)
    expected = {"width": 1000, "height": 700, "x": 300, "y": 200, "maximized": False, "visible": True,
                "decorated": True, "fullscreen": False}
    seen = {name: record[name] for name in expected}
    h.expect(seen == expected, f"the record holds {record}, expected {expected}")

    h.step("starting again")
    app, window = h.start_on_page("Staff home")
    wait_until(f"the window back at {before}", lambda: h.geometry(window) == before)


def test_a_window_quit_in_full_screen_comes_back_at_its_size_and_place_from_before(h):
    app, window = h.start_on_page("Staff home")
    h.move(window, 300, 200)
    h.resize(window, 1000, 700)
    wait_until("the frame at (300, 200)", lambda: h.frame_position(window) == (300, 200))
    before = _wait_for_size(h, window, 1000, 700)
    # The program takes a size once the window has kept it a moment, as a user's window does.
    time.sleep(0.5)

    h.step("taking the main window full screen with F11, then quitting")
    h.key(window, "F11")
    _wait_for_size(h, window, *SCREEN)
    h.quit(app, window)
    record = _main_record(h)
    expected = {"width": 1000, "height": 700, "x": 300, "y": 200, "maximized": False, "fullscreen": False}
    seen = {name: record[name] for name in expected}
    h.expect(seen == expected, f"the record holds {record}, expected {expected}")

    h.step("starting again")
    app, window = h.start_on_page("Staff home")
    wait_until(f"the window back at {before}", lambda: h.geometry(window) == before)


def test_a_window_maximised_then_quit_in_full_screen_comes_back_maximised(h):
    app, window = h.start_on_page("Staff home")
    h.move(window, 300, 200)
    wait_until("the frame at (300, 200)", lambda: h.frame_position(window) == (300, 200))
    time.sleep(0.5)

    h.step("maximising the main window, taking it full screen with F11, then quitting")
    h.maximize(window)
    wait_until("the window to be maximised", lambda: h.is_maximized(window))
    time.sleep(0.5)
    h.key(window, "F11")
    _wait_for_size(h, window, *SCREEN)
    h.quit(app, window)
    record = _main_record(h)
    expected = {"maximized": True, "prev_x": 300, "prev_y": 200, "fullscreen": False}
    seen = {name: record[name] for name in expected}
    h.expect(seen == expected, f"the record holds {record}, expected {expected}")

    h.step("starting again: the window is maximised")
    app, window = h.start_on_page("Staff home")
    wait_until("the window to be maximised", lambda: h.is_maximized(window))


def test_maximised_main_window_comes_back_maximised(h):
    app, window = h.start_on_page("Staff home")
    first = h.geometry(window)
    place = h.frame_position(window)

    h.step("maximising the main window")
    h.maximize(window)
    wait_until("the window to be maximised", lambda: h.is_maximized(window))
    h.quit(app, window)
    record = _main_record(h)
    # Maximising moved the frame; the place before it is kept as the previous position.
    expected = {"maximized": True, "width": first.width, "height": first.height, "prev_x": place[0],
                "prev_y": place[1]}
    seen = {name: record[name] for name in expected}
    h.expect(seen == expected, f"the record holds {record}, expected {expected}")

    h.step("starting again")
    app, window = h.start_on_page("Staff home")
    wait_until("the window to be maximised", lambda: h.is_maximized(window))

    h.step("restoring it to the place and size it had before it was maximised")
    h.unmaximize(window)
    _wait_for_size(h, window, first.width, first.height)
    wait_until(f"the frame back at {place}", lambda: h.frame_position(window) == place)


def _maximised_record(prev_x, prev_y):
    # A maximised window's own frame stands at the screen's corner; where it stood before is kept apart.
    return {"width": 1000, "height": 700, "x": 0, "y": 0, "prev_x": prev_x, "prev_y": prev_y, "maximized": True,
            "visible": True, "decorated": True, "fullscreen": False}


def _expect_maximised_record(h, prev, when):
    record = _main_record(h)
    seen = {name: record[name] for name in ("maximized", "prev_x", "prev_y")}
    h.expect(seen == {"maximized": True, "prev_x": prev[0], "prev_y": prev[1]}, f"{when} the record holds {record}")


def _start_on_alternate(h):
    # A window-state file without the moved marker selects the alternate site.
    app, window = h.start_on_page("Staff home", host=h.alternate_host)
    wait_until("the window to be maximised", lambda: h.is_maximized(window))
    return app, window


def _untouched_maximised_run(h, run):
    """Starts the program, waits until the window manager has placed the maximised window and reported
    everything it will about it, and quits without touching the window."""
    h.step(f"run {run}: starting with the saved maximised window and leaving it alone")
    app, window = _start_on_alternate(h)
    # The window system's reports of the restore's placement arrive late, after the settling time of the
    # program's geometry reports; this leaves them ample time to be (wrongly) recorded.
    time.sleep(1.5)
    h.quit(app, window)


def test_untouched_maximised_window_keeps_where_it_stood_before_over_restarts(h):
    h.write_window_state({"main": _maximised_record(300, 200)})
    for run in (1, 2):
        _untouched_maximised_run(h, run)
        _expect_maximised_record(h, (300, 200), f"after run {run}")

    h.step("run 3: unmaximising puts the window back where it stood before it was maximised")
    app, window = _start_on_alternate(h)
    h.unmaximize(window)
    _wait_for_size(h, window, 1000, 700)
    wait_until("the frame back at (300, 200)", lambda: h.frame_position(window) == (300, 200))
    h.quit(app, window)


def test_user_moves_right_after_a_maximised_restore_are_recorded(h):
    h.write_window_state({"main": _maximised_record(300, 200)})
    app, window = _start_on_alternate(h)

    h.step("unmaximising, moving the window elsewhere at once and maximising it again")
    h.unmaximize(window)
    wait_until("the frame back at (300, 200)", lambda: h.frame_position(window) == (300, 200))
    # Far enough from the screen's bottom edge that the window manager, which keeps a window it places
    # on the screen, takes the place as it is on the next start.
    h.move(window, 560, 320)
    wait_until("the frame at (560, 320)", lambda: h.frame_position(window) == (560, 320))
    # A user takes longer than this between a move and the next action; the program reports a place
    # only once the window has stood still for a moment.
    time.sleep(0.5)
    h.maximize(window)
    wait_until("the window to be maximised", lambda: h.is_maximized(window))
    h.quit(app, window)
    _expect_maximised_record(h, (560, 320), "after the run")

    h.step("starting again and unmaximising: the window goes to the place the user gave it")
    app, window = _start_on_alternate(h)
    h.unmaximize(window)
    wait_until("the frame back at (560, 320)", lambda: h.frame_position(window) == (560, 320))
    h.quit(app, window)


def test_maximised_window_saved_on_no_monitor_keeps_that_place_and_opens_on_screen(h):
    h.write_window_state({"main": _maximised_record(5000, 5000)})
    _untouched_maximised_run(h, 1)
    _expect_maximised_record(h, (5000, 5000), "after the run")

    h.step("starting again and unmaximising: the window manager places it on the screen")
    app, window = _start_on_alternate(h)
    h.unmaximize(window)
    geometry = _wait_for_size(h, window, 1000, 700)
    h.expect(0 <= geometry.x < SCREEN[0] and 0 <= geometry.y < SCREEN[1],
             f"the window was put off the screen: {geometry}")
    h.quit(app, window)


def test_untouched_window_keeps_its_place_and_size_over_restarts(h):
    saved = {"width": 1000, "height": 700, "x": 300, "y": 200, "prev_x": 40, "prev_y": 30, "maximized": False,
             "visible": True, "decorated": True, "fullscreen": False}
    h.write_window_state({"main": saved})
    for run in (1, 2):
        h.step(f"run {run}: starting with the saved window and leaving it alone")
        app, window = h.start_on_page("Staff home", host=h.alternate_host)
        _wait_for_size(h, window, 1000, 700)
        wait_until("the frame at (300, 200)", lambda: h.frame_position(window) == (300, 200))
        time.sleep(1.0)
        h.quit(app, window)
        record = _main_record(h)
        seen = {name: record[name] for name in ("width", "height", "x", "y", "maximized")}
        h.expect(seen == {"width": 1000, "height": 700, "x": 300, "y": 200, "maximized": False},
                 f"after run {run} the record holds {record}")


def test_a_move_right_before_a_maximise_is_where_the_window_goes_back_to(h):
    app, window = h.start_on_page("Staff home")

    h.step("moving the main window and maximising it at once, as a window manager's shortcut does")
    # A place where the whole window fits on the screen, which the window manager keeps as it is.
    h.move(window, 360, 120)
    h.maximize(window)
    wait_until("the window to be maximised", lambda: h.is_maximized(window))
    time.sleep(0.5)
    h.quit(app, window)
    record = _main_record(h)
    seen = {name: record[name] for name in ("maximized", "prev_x", "prev_y")}
    h.expect(seen == {"maximized": True, "prev_x": 360, "prev_y": 120}, f"the record holds {record}")

    h.step("starting again and unmaximising: the window goes to the place it was moved to")
    app, window = h.start_on_page("Staff home")
    wait_until("the window to be maximised", lambda: h.is_maximized(window))
    h.unmaximize(window)
    wait_until("the frame back at (360, 120)", lambda: h.frame_position(window) == (360, 120))
    h.quit(app, window)


def test_saved_position_on_no_monitor_keeps_the_size_and_the_systems_placement(h):
    h.write_window_state({"main": {"width": 1000, "height": 650, "x": 5000, "y": 5000, "prev_x": 5000,
                                   "prev_y": 5000, "maximized": False, "visible": True, "decorated": True,
                                   "fullscreen": False}})
    # A window-state file without the moved marker selects the alternate site.
    app, window = h.start_on_page("Staff home", host=h.alternate_host)
    geometry = _wait_for_size(h, window, 1000, 650)
    h.expect(0 <= geometry.x < SCREEN[0] and 0 <= geometry.y < SCREEN[1],
             f"the window was put off the screen: {geometry}")
    h.quit(app, window)


def test_a_popup_is_never_written_to_the_file(h):
    app, window = h.start_on_page("Staff home")

    h.step("opening a pop-up and moving it")
    h.click_page(window)
    popup = h.wait_for_new_window(app, [window])
    h.wait_for_title(popup, "Popup")
    h.move(popup, 600, 400)
    wait_until("the pop-up to move", lambda: h.frame_position(popup) == (600, 400))
    h.quit(app, window)

    state = h.read_window_state()
    h.expect(state is not None and list(state) == ["main"], f"the window-state file holds {state}")


def _expect_socket(h):
    """Checks that the socket file is there as a socket of this user, and returns its inode."""
    h.expect(os.path.lexists(h.socket_path), f"no socket file at {h.socket_path}")
    status = os.lstat(h.socket_path)
    h.expect(stat.S_ISSOCK(status.st_mode) and status.st_uid == os.getuid(),
             f"{h.socket_path} is not a socket of this user: {status}")
    return status.st_ino


def _hand_over(h, running, window):
    """Minimises the running copy's main window, launches a second copy and checks that it handed over:
    it ends with status 0 without reaching the site, and the running copy's window comes back in front."""
    h.step("minimising the running copy's main window")
    h.minimize(window)
    wait_until("the window to be minimised", lambda: h.is_minimized(window))
    site_requests = len(h.site.requests(path="/"))

    h.step("launching a second copy")
    second = h.start_app(["--ignored", "argument"])
    status = second.wait()
    h.expect(status == 0, f"the second copy ended with status {status}")

    h.step("waiting for the running copy's main window to come back in front")
    wait_until("the window to be shown and active",
               lambda: not h.is_minimized(window) and h.is_viewable(window) and h.active_window() == window)
    h.expect(h.windows(pid=running.pid) == [window],
             f"the running copy has other windows: {h.windows(pid=running.pid)}")
    h.expect(len(h.site.requests(path="/")) == site_requests, "the second copy loaded the site")


def test_second_launch_brings_the_minimised_main_window_forward(h):
    app, window = h.start_on_page("Staff home")
    _hand_over(h, app, window)


def test_next_start_takes_over_after_the_running_copy_was_killed(h):
    app, window = h.start_on_page("Staff home")
    _expect_socket(h)

    h.step("killing the running copy with SIGKILL")
    os.kill(app.pid, signal.SIGKILL)
    app.wait()
    stale = _expect_socket(h)

    h.step("starting a new copy, which must replace the stale socket with its own")
    app, window = h.start_on_page("Staff home")
    h.expect(_expect_socket(h) != stale, "the new copy left the stale socket file in place")
    _hand_over(h, app, window)


def test_a_normal_quit_removes_the_socket_file(h):
    app, window = h.start_on_page("Staff home")
    _expect_socket(h)
    h.quit(app, window)
    h.expect(not os.path.lexists(h.socket_path), f"{h.socket_path} is still there after the quit")
