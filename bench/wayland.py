#!/usr/bin/python3
"""Kavetta on a Wayland compositor: natively on Wayland beside the same build through Xwayland.

    bench/wayland.py --binary PREFIX/bin/Kavetta [--runs 5] [--scale 1|2] [--settle 3]

Inside the end-to-end harness's namespaces, on Weston's headless backend (output 1920 x 1080 at the
given scale) with Xwayland, with the benchmark's ~20 KB staff page: the two ways take turns, native
(GTK's own choice when WAYLAND_DISPLAY is set) and GDK_BACKEND=x11. Each launch starts with a window-state
file that places the window at (300, 200) and measures:

  - launch to site loaded (the page's load event, reported back to the test site);
  - whole-tree PSS `--settle` seconds after the load (as bench/startup.py measures it);
  - the buffer scale of the program's surfaces (what the compositor is given to show: 2 is sharp on a
    scale-2 output, 1 is enlarged by the compositor);
  - where the window came up: through Xwayland, the X position of its frame; natively, a client cannot
    ask for a position at all;
  - what a second launch made the running copy ask of the compositor: an activation (xdg_activation_v1)
    or nothing.

Prints one markdown table to paste into bench/RESULTS.md. Exit status 77 when the namespaces cannot be
made.
"""

import argparse
import os
import signal
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "e2e"))

from harness import sandbox  # noqa: E402
from startup import LOAD_TIMEOUT, memory_of, process_tree, staff_page  # noqa: E402

SAVED = {"main": {"width": 1000, "height": 700, "x": 300, "y": 200, "prev_x": 300, "prev_y": 200,
                  "maximized": False, "visible": True, "decorated": True, "fullscreen": False}}
WAYS = [("natively on Wayland", {}), ("through Xwayland (GDK_BACKEND=x11)", {"GDK_BACKEND": "x11"})]


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--primary-site", default=os.environ.get("KAVETTA_PRIMARY_SITE", "https://staff.kavetta.com/"))
    parser.add_argument("--alternate-site", default=os.environ.get("KAVETTA_ALTERNATE_SITE", "https://staff.kavetta.net/"))
    parser.add_argument("--app-id", default=os.environ.get("KAVETTA_APP_ID", "com.kavetta.desktop"))
    return parser.parse_args()


def _name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return None


def measure_once(h, index, env, samples, options):
    from harness.runner import _sweep_strays
    from harness.util import wait_until
    h.begin_test(index, f"{index:02d}")
    h.desktop.mark()
    seen = {}
    staff_page(h, seen)
    h.write_window_state(SAVED)
    launched = time.monotonic()
    app = h.start_app(env=env)
    try:
        wait_until("the page", lambda: "load" in seen or not app.running(), LOAD_TIMEOUT, 0.01)
        if "load" not in seen:
            raise RuntimeError(f"ended with status {app.returncode}: {app.stderr_tail(10)}")
        samples.setdefault("load", []).append(seen["load"] - launched)
        time.sleep(max(0.0, seen["load"] + options.settle - time.monotonic()))
        samples.setdefault("pss", []).append(memory_of(process_tree(app.pid))[1] / 1024)
        if env.get("GDK_BACKEND") == "x11":
            window = h.wait_for_window(app)
            frame = h.desktop.geometry(window)
            samples["placed"] = f"content at X position ({frame.x}, {frame.y}); saved was (300, 200)"
            # Xwayland is the compositor's client; its surfaces carry the X windows' pixels.
            scales = {entry[5] for entry in h.desktop.protocol("wl_surface", "set_buffer_scale")}
        else:
            client = h.desktop.wait_for_toplevel(h.app_id)[0]
            samples["placed"] = "no position can be asked for (xdg_toplevel has no such request)"
            scales = {entry[5] for entry in h.desktop.protocol("wl_surface", "set_buffer_scale", client)}
        samples["scale"] = ", ".join(sorted(scales)) or "1 (never set)"
        if env.get("GDK_BACKEND") == "x11":
            xwayland = process_tree(1)
            samples.setdefault("xwayland", []).append(
                memory_of({pid for pid in xwayland if _name(pid) == "Xwayland"})[1] / 1024)
        h.desktop.mark()
        second = h.start_app(env=env)
        status = second.wait(15)
        time.sleep(1)
        activations = h.desktop.protocol("xdg_activation_v1")
        samples["forward"] = (f"second launch status {status}; "
                              + (f"{len(activations)} activation request(s)" if activations
                                 else "nothing asked of the compositor (no activation protocol offered)"))
        # Quit the way each can be asked to: through Xwayland as the frame's close button does; natively
        # only by SIGTERM, since the headless compositor has no input.
        if env.get("GDK_BACKEND") == "x11":
            h.desktop.close(h.wait_for_window(app))
        else:
            app.process.send_signal(signal.SIGTERM)
        status = app.wait(15)
        saved = (h.read_window_state() or {}).get("main")
        samples["saved"] = (f"status {status}, the file holds x, y = ({saved['x']}, {saved['y']})" if status == 0
                            else f"status {status}, nothing saved")
    finally:
        h.end_test()
        _sweep_strays({1} | h.desktop.pids())


def run_inside(options):
    from harness import Harness, Settings
    from harness import wayland
    desktop = type("ScaledWaylandDesktop", (wayland.WaylandDesktop,), {"scale": options.scale})
    h = Harness(Settings(binary=options.binary, primary_site=options.primary_site,
                         alternate_site=options.alternate_site, app_id=options.app_id), desktop)
    results = {label: {} for label, _ in WAYS}
    try:
        index = 0
        for run in range(options.runs):
            for label, env in WAYS:
                index += 1
                print(f"run {run + 1}/{options.runs}: {label}", flush=True)
                measure_once(h, index, env, results[label], options)
    finally:
        h.shutdown()
    print(f"\n| On Weston 10, headless, output scale {options.scale}, {options.runs} runs each | "
          + " | ".join(label for label, _ in WAYS) + " |")
    print("|---|" + "---|" * len(WAYS))
    rows = [("launch to site loaded, s (median, min–max)", "load", "{:.3f}"),
            (f"whole-tree PSS {options.settle:g} s after the load, MiB", "pss", "{:.0f}")]
    for title, metric, form in rows:
        cells = []
        for label, _ in WAYS:
            values = results[label][metric]
            cells.append(f"{form.format(statistics.median(values))} ({form.format(min(values))}–{form.format(max(values))})")
        print(f"| {title} | " + " | ".join(cells) + " |")
    xwayland = results[WAYS[1][0]].get("xwayland")
    if xwayland:
        print(f"| the Xwayland server's own PSS, MiB | none | {statistics.median(xwayland):.0f} |")
    for title, metric in (("buffer scale of the surfaces", "scale"), ("window placed", "placed"),
                          ("second launch", "forward"), ("after a quit (saved position 300, 200)", "saved")):
        print(f"| {title} | " + " | ".join(results[label][metric] for label, _ in WAYS) + " |")
    return 0


def main():
    options = parse_arguments()
    if sandbox.inside():
        return run_inside(options)
    return sandbox.reexec_inside([os.path.abspath(__file__), "--binary", os.path.abspath(options.binary),
                                  "--runs", str(options.runs), "--scale", str(options.scale),
                                  "--settle", str(options.settle), "--primary-site", options.primary_site,
                                  "--alternate-site", options.alternate_site, "--app-id", options.app_id])


if __name__ == "__main__":
    sys.exit(main())
