#!/usr/bin/python3
"""The whole-process benchmark: Kavetta beside WebKitGTK's MiniBrowser and Chromium's app mode.

    bench/startup.py --binary PREFIX/bin/Kavetta [--runs 7] [--idle 10] [--settle 3]
                     [--variant LABEL:NAME=VALUE,...] [--other-build LABEL:PROGRAM]
                     [--benchmarks kavetta_benchmarks] [--optional-chromium] [--results FILE]

Inside the end-to-end harness's namespaces (a test staff site over HTTPS, Xvfb with openbox, a private
session bus), each program opens one ~20 KB staff page; the programs take turns (A B C A B C ...) so that
whatever else the machine does falls on all of them alike. For every launch it measures:

  - launch to window mapped (the window manager's frame appearing on the screen);
  - launch to the site's page requested (for Kavetta, after its loader page), and launch to site loaded
    (the page's load event, reported back to the test site);
  - whole-tree RSS and PSS (/proc/PID/smaps_rollup summed over the launched process, its descendants and
    its session: UI, web, network, GPU and sandbox processes) `--settle` seconds after the load;
  - the number of those processes;
  - CPU time (utime + stime) of the tree from the load to `--idle` seconds after it;
  - for Kavetta only: the wall time of a second launch while the first copy runs (the hand-over to the
    running copy), against /bin/true started the same way;
  - the start-up phase by phase, all seen from outside the program, which keeps no log: its network and
    web processes appearing in /proc, the window mapped, the loader's title on the window, the loader's
    and then the site's first paint (the middle column of the window's pixels on the X server: the
    loader's teal mark, then the site's text on a light page), the test site's first accepted connection,
    the site's page requested, and its load event;
  - the CPU time after the load split by span (the first second, up to the memory figure, the rest) and
    by kind of process (the program's own, web, network, other).

Chromium runs twice, once for each way it can trust the test site: the site's key allowed by its SPKI
hash, and the test CA in the user's NSS database (~/.pki/nssdb, made with certutil from libnss3-tools).
A build given as `--other-build before:PROGRAM` is the one the "no worse than today" targets (window
mapped, PSS, the site's first paint) are checked against.

It prints medians with min-max and Kavetta's ratios to both references, and writes them with the
machine and the versions to --results (default: bench/RESULTS.md beside this script). `--variant` adds
Kavetta again under another label with extra environment variables, to judge a change in the same run
as the references (e.g. --variant no-compositing:WEBKIT_DISABLE_COMPOSITING_MODE=1), and
--other-build another build of it. With --benchmarks, the in-process suite gives the local-request figure.

Chromium is the Debian package "chromium" (with "libnss3-tools" for its NSS database): run as root, the
script installs them when they are missing; otherwise it prints the apt-get line. With --optional-chromium a missing Chromium is left out instead.
Exit status: 0 on success, 1 when a program failed to load the page, 77 when the namespaces cannot be
made (CTest: skipped).
"""

import argparse
import json
import os
import platform
import re
import statistics
import subprocess
import sys
import threading
import time
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "e2e"))

from harness import sandbox  # noqa: E402
from harness.titles import RootWatcher  # noqa: E402

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
CHROMIUM = "/usr/bin/chromium"
CERTUTIL = "/usr/bin/certutil"
LOADED_PATH = "/__bench/loaded"
# How long a program may take to show the page before the run counts as failed; far above any real
# figure, so a slow machine only makes the figures large.
LOAD_TIMEOUT = 90.0
SECOND_LAUNCH_REPEATS = 3
# Where the hand-written analysis of the results begins in RESULTS.md.
ANALYSIS_HEADING = "## What stands in the way"


def parse_arguments(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=os.environ.get("KAVETTA_E2E_BINARY"),
                        help="the installed program (default: $KAVETTA_E2E_BINARY)")
    parser.add_argument("--runs", type=int, default=7, help="launches of each program (default 7)")
    parser.add_argument("--idle", type=float, default=10.0,
                        help="seconds after the load over which CPU time is measured (default 10)")
    parser.add_argument("--settle", type=float, default=3.0,
                        help="seconds after the load at which memory is measured (default 3)")
    parser.add_argument("--variant", action="append", default=[], metavar="LABEL:NAME=VALUE,...",
                        help="Kavetta once more with these environment variables; may be repeated")
    parser.add_argument("--other-build", action="append", default=[], metavar="LABEL:PROGRAM",
                        help="another build of Kavetta, measured beside the first; may be repeated")
    parser.add_argument("--optional-chromium", action="store_true",
                        help="leave Chromium out when it is not installed instead of installing it")
    parser.add_argument("--results", default=os.path.join(HERE, "RESULTS.md"),
                        help="where the Markdown results go (outside /tmp, which the namespace hides)")
    parser.add_argument("--primary-site", default=os.environ.get("KAVETTA_PRIMARY_SITE", "https://staff.kavetta.com/"))
    parser.add_argument("--alternate-site",
                        default=os.environ.get("KAVETTA_ALTERNATE_SITE", "https://staff.kavetta.net/"))
    parser.add_argument("--app-id", default=os.environ.get("KAVETTA_APP_ID", "com.kavetta.desktop"))
    parser.add_argument("--benchmarks", help="the in-process suite (kavetta_benchmarks), for the local-request figure")
    parser.add_argument("--benchmark-min-time", type=float, default=0.5,
                        help="seconds each in-process benchmark runs for (default 0.5)")
    parser.add_argument("--screenshots", metavar="DIR",
                        help="save the screen of every launch when memory is measured, to compare what users see")
    parser.add_argument("--without-chromium", action="store_true", help=argparse.SUPPRESS)
    options = parser.parse_args(argv)
    if not options.binary:
        parser.error("give the installed program with --binary or KAVETTA_E2E_BINARY")
    if options.runs < 1:
        parser.error("--runs must be at least 1")
    return options


# Chromium, outside the namespace, where the package archive can still be reached.

def chromium_available(optional):
    if os.path.exists(CHROMIUM) and os.path.exists(CERTUTIL):
        return True
    if optional:
        print("Chromium or certutil is not installed; leaving Chromium out (apt-get install chromium libnss3-tools "
              "to include it)", flush=True)
        return False
    if os.geteuid() != 0:
        print("Chromium is missing. Install it with:\n  sudo apt-get install -y chromium libnss3-tools", file=sys.stderr)
        sys.exit(1)
    print("Installing chromium and libnss3-tools", flush=True)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    command = ["apt-get", "install", "-y", "chromium", "libnss3-tools"]
    if subprocess.run(command, env=env).returncode != 0:
        subprocess.run(["apt-get", "update"], env=env, check=True)
        subprocess.run(command, env=env, check=True)
    return True


# Observation of the screen and of processes.

class MapWatcher(RootWatcher):
    """The moment each top-level window first appeared on the screen.

    A window manager that frames windows maps the frame rather than the client at the root, so the
    client is found through the reparenting that precedes it; a window mapped at the root directly
    (without a frame) counts for itself. Everything is seen on the root window alone, so no map can be
    missed between a window's creation and our interest in it.
    """

    def __init__(self, display_name):
        from Xlib import display
        super().__init__(display_name)
        self._queries = display.Display(display_name)
        self._queries.set_error_handler(lambda _error, _request: None)
        self._net_wm_pid = self._queries.intern_atom("_NET_WM_PID")
        self._frame_client = {}
        self._maps = []
        self.start()

    def stop(self):
        super().stop()
        self._queries.close()

    def handle(self, event):
        from Xlib import X
        now = time.monotonic()
        with self._lock:
            if event.type == X.ReparentNotify:
                self._frame_client[event.parent.id] = event.window.id
            elif event.type == X.MapNotify and not event.override:
                # Every map is kept with its time: the server reuses the ids of windows that are gone.
                self._maps.append((now, self._frame_client.get(event.window.id, event.window.id)))

    def first_map_of(self, pids, since):
        """The earliest time after `since` at which a window of one of the processes was mapped."""
        found = self.first_window_of(pids, since)
        return found[0] if found else None

    def first_window_of(self, pids, since):
        """(time, window id) of the first window of one of the processes mapped after `since`, or None."""
        from Xlib import X, error
        with self._lock:
            candidates = [(at, window) for at, window in self._maps if at >= since]
        for at, window in candidates:
            try:
                value = self._queries.create_resource_object("window", window).get_full_property(
                    self._net_wm_pid, X.AnyPropertyType)
            except error.XError:
                continue
            if value is not None and len(value.value) and int(value.value[0]) in pids:
                return at, window
        return None


def _read(path):
    try:
        with open(path) as handle:
            return handle.read()
    except OSError:
        return None


def _stat_fields(pid):
    """The fields of /proc/PID/stat after the command name (state first), or None when it has gone."""
    text = _read(f"/proc/{pid}/stat")
    if text is None:
        return None
    return text[text.rindex(")") + 2:].split()


def process_tree(root):
    """The launched process, every descendant (the sandbox's children included) and every process of its
    session (helpers that were started detached), zombies left out."""
    parents = {}
    sessions = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        fields = _stat_fields(int(entry))
        if fields is None or fields[0] == "Z":
            continue
        parents[int(entry)] = int(fields[1])
        sessions[int(entry)] = int(fields[3])
    tree = {pid for pid, session in sessions.items() if session == root}
    if root in parents:
        tree.add(root)
    grew = True
    while grew:
        grew = False
        for pid, parent in parents.items():
            if parent in tree and pid not in tree:
                tree.add(pid)
                grew = True
    return tree


def memory_of(pids):
    """(RSS, PSS) in KiB summed over the processes."""
    rss = pss = 0
    for pid in pids:
        text = _read(f"/proc/{pid}/smaps_rollup") or ""
        for name, value in re.findall(r"^(Rss|Pss):\s+(\d+) kB", text, re.MULTILINE):
            if name == "Rss":
                rss += int(value)
            else:
                pss += int(value)
    return rss, pss


def cpu_ticks(pids):
    """utime + stime of each process in clock ticks."""
    ticks = {}
    for pid in pids:
        fields = _stat_fields(pid)
        if fields is not None:
            # utime and stime are fields 14 and 15 of the stat line; the list starts at field 3.
            ticks[pid] = int(fields[11]) + int(fields[12])
    return ticks


def process_names(pids):
    names = {}
    for pid in pids:
        name = (_read(f"/proc/{pid}/comm") or "?").strip()
        names[name] = names.get(name, 0) + 1
    return ", ".join(f"{name} x{count}" if count > 1 else name for name, count in sorted(names.items()))


# The phases of a start-up, each seen from outside the program: its processes in /proc, its window's
# title and pixels on the X server, and the test site's connections and requests.

LOADER_TITLE = "كافيتا"
# How often the phase watcher looks; far below the phases' own spacing, and light enough (one short
# column of pixels, a look at /proc of the namespace) not to slow the programs it watches.
PHASE_POLL = 0.004
PHASES = [
    ("map", "window mapped"),
    ("network_process", "network process started"),
    ("web_process", "first web process started"),
    ("loader_title", "loader's title on the window (loader committed)"),
    ("loader_paint", "loader's first paint on the screen"),
    ("site_process", "second web process started (the site's)"),
    ("connect", "first connection to the site accepted"),
    ("request", "site's page requested"),
    ("site_paint", "site's first paint on the screen"),
    ("load", "site loaded (its load event)"),
]


def _is_teal(red, green, blue):
    """The loader's mark, #138c77, and its anti-aliased edges."""
    return green > red + 60 and abs(green - 140) < 40 and abs(blue - 119) < 40


def _is_ink(red, green, blue):
    return red < 90 and green < 90 and blue < 90


def _is_light(red, green, blue):
    return red > 200 and green > 200 and blue > 200


class PhaseWatcher:
    """Watches one launch on a thread of its own until the site has painted and loaded (or `stop`).

    A program's web processes are seen when /proc shows them under their own name (after the sandbox
    has executed them). The loader is on the screen when the middle column of the window's content holds
    the mark's teal; the site, when that column holds ink and no teal (the staff page's text runs across
    the middle). The X server's frame buffer is what Xvfb shows, so these are the pixels a user sees."""

    def __init__(self, display_name, map_watcher, root_pid, launched, seen):
        from Xlib import display
        self.times = {}
        self._display = display.Display(display_name)
        self._display.set_error_handler(lambda _error, _request: None)
        self._root_window = self._display.screen().root
        self._net_wm_name = self._display.intern_atom("_NET_WM_NAME")
        self._utf8 = self._display.intern_atom("UTF8_STRING")
        self._map_watcher = map_watcher
        self._root_pid = root_pid
        self._launched = launched
        self._seen = seen
        self._web_processes = set()
        self._window = None
        self._stopping = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def stop(self):
        """Ends the watching; once is enough, and more do nothing."""
        if self._stopping.is_set():
            return
        self._stopping.set()
        self._thread.join()
        self._display.close()

    def _mark(self, phase, at):
        self.times.setdefault(phase, at)

    def _look_at_processes(self, now):
        for pid in process_tree(self._root_pid):
            name = (_read(f"/proc/{pid}/comm") or "").strip()
            if name == "WebKitNetworkPr":
                self._mark("network_process", now)
            elif name == "WebKitWebProces" and pid not in self._web_processes:
                self._web_processes.add(pid)
                self._mark("web_process" if len(self._web_processes) == 1 else "site_process", now)

    def _look_at_window(self, now):
        from Xlib import X, error
        if self._window is None:
            found = self._map_watcher.first_window_of(process_tree(self._root_pid), self._launched)
            if not found:
                return
            self._mark("map", found[0])
            self._window = self._display.create_resource_object("window", found[1])
        try:
            if "loader_title" not in self.times:
                title = self._window.get_full_property(self._net_wm_name, self._utf8)
                if title is not None and title.value.decode("utf-8", "replace") == LOADER_TITLE:
                    self._mark("loader_title", now)
            geometry = self._window.get_geometry()
            origin = self._root_window.translate_coords(self._window, 0, 0)
            # Below the menu bar, and below the title Chromium's app window draws in its own frame.
            top = geometry.height // 8
            column = self._root_window.get_image(origin.x + geometry.width // 2, origin.y + top, 1,
                                                 geometry.height - top, X.ZPixmap, 0xFFFFFFFF).data
        except (error.XError, AttributeError):
            return
        # 32 bits a pixel on a 24-bit screen, blue first.
        pixels = [(column[i + 2], column[i + 1], column[i]) for i in range(0, len(column) - 3, 4)]
        if any(_is_teal(*pixel) for pixel in pixels):
            self._mark("loader_paint", now)
        # A window that is mapped but not yet drawn shows black; a page is mostly light.
        elif any(_is_ink(*pixel) for pixel in pixels) and sum(_is_light(*pixel) for pixel in pixels) > len(pixels) // 2:
            self._mark("site_paint", now)

    def _run(self):
        while not self._stopping.is_set():
            now = time.monotonic()
            self._look_at_processes(now)
            self._look_at_window(now)
            load = self._seen.get("load")
            if "site_paint" in self.times and load is not None or load is not None and now > load + 2.0:
                return
            self._stopping.wait(PHASE_POLL)


def watch_connections(site):
    """Has the test site note the moment it accepts its first connection of each launch, in the dict
    that `measure_once` puts in `watch_connections.seen`."""
    watch_connections.seen = {}
    for server in site._servers:
        def noted(accept=server.get_request):
            answer = accept()
            watch_connections.seen.setdefault("connect", time.monotonic())
            return answer
        server.get_request = noted


CPU_KINDS = [("ui", "the program's own process"), ("web", "web processes"), ("network", "network process"),
             ("other", "other processes (sandbox, D-Bus proxy, Chromium's helpers)")]


def cpu_kind(pid, root):
    if pid == root:
        return "ui"
    name = (_read(f"/proc/{pid}/comm") or "").strip()
    return {"WebKitWebProces": "web", "WebKitNetworkPr": "network"}.get(name, "other")


# The programs and one launch of each.

@dataclass
class Target:
    label: str
    kind: str  # "kavetta", "minibrowser" or "chromium"
    env: dict = field(default_factory=dict)
    # How Chromium trusts the test site: "spki" (the site's key allowed by hash) or "nss" (the test CA in
    # its certificate database).
    trust: str | None = None
    # Another build of Kavetta than --binary.
    program: str | None = None
    samples: dict = field(default_factory=dict)
    processes: str = ""

    def add(self, metric, value):
        if value is not None:
            self.samples.setdefault(metric, []).append(value)


def spki_hash(certificate):
    """The Base64 SHA-256 of a certificate's public key, the form Chromium's SPKI allow-list takes."""
    public_key = subprocess.run(["openssl", "x509", "-in", certificate, "-pubkey", "-noout"], check=True,
                                capture_output=True).stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=public_key, check=True,
                         capture_output=True).stdout
    digest = subprocess.run(["openssl", "dgst", "-sha256", "-binary"], input=der, check=True,
                            capture_output=True).stdout
    return subprocess.run(["openssl", "base64", "-A"], input=digest, check=True, capture_output=True).stdout.decode()


def command_for(target, h, spki):
    if target.kind == "kavetta":
        return [target.program or h.binary]
    if target.kind == "minibrowser":
        return [MINIBROWSER, h.primary_site]
    # Chromium trusts its own certificate store, not the system's CA bundle: either the test site's key
    # is allowed by hash, which Chromium honours only together with a user-data directory, or the test
    # CA is in the user's NSS database (see trust_test_ca), as a user's own CA would be.
    command = [CHROMIUM, f"--app={h.primary_site}", f"--user-data-dir={os.path.join(h.test_dir, 'chromium')}",
               "--no-first-run", "--disable-background-networking", "--disable-component-update",
               "--disable-sync"]
    if target.trust == "spki":
        command.append(f"--ignore-certificate-errors-spki-list={spki}")
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    return command


def trust_test_ca(h):
    """Puts the test CA in the NSS database of the launch's fresh home, where Chromium looks on Linux."""
    from harness.harness import WORLD
    database = os.path.join(h.home, ".pki", "nssdb")
    os.makedirs(database)
    subprocess.run(["certutil", "-d", f"sql:{database}", "-N", "--empty-password"], check=True)
    subprocess.run(["certutil", "-d", f"sql:{database}", "-A", "-t", "C,,", "-n", "Kavetta test CA", "-i",
                    os.path.join(WORLD, "pki", "ca.crt")], check=True)


def staff_page(h, seen):
    """The test staff page, ~20 KB. `seen` (a dict) gets the times at which the page was asked for
    ("request") and at which its load event arrived back ("load")."""
    from harness import Response, page_html
    paragraphs = "".join(
        f"<h2>Notice {n}</h2><p>The rota for team {n} changes from Monday: early shifts start at seven, "
        f"late shifts end at ten, and the handover meeting moves to the north office. Questions go to the "
        f"team lead. Holiday requests for the winter period close at the end of the month.</p>"
        for n in range(1, 61))
    script = (f"addEventListener('load', function () {{ fetch('{LOADED_PATH}', "
              "{method: 'POST', keepalive: true}); });")
    page = Response(body=page_html("Staff home", f"<h1>Staff home</h1>{paragraphs}", script))

    def at(event, answer):
        def respond(request):
            seen.setdefault(event, time.monotonic())
            return answer
        return respond
    h.site.route("/", at("request", page))
    h.site.route(LOADED_PATH, at("load", Response(status=204)))


def wall_time(command, env, cwd):
    started = time.monotonic()
    subprocess.run(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60)
    return time.monotonic() - started


def measure_once(h, watcher, target, index, options, spki):
    from harness.util import wait_until
    h.begin_test(index, f"{target.label}-{index}")
    seen = watch_connections.seen = {}
    staff_page(h, seen)
    if target.trust == "nss":
        trust_test_ca(h)
    env = dict(target.env)
    launched = time.monotonic()
    program, *arguments = command_for(target, h, spki)
    app = h.start_app(arguments, env=env, binary=program)
    phases = PhaseWatcher(h.desktop.env["DISPLAY"], watcher, app.pid, launched, seen)
    try:
        wait_until(f"{target.label} to load the page", lambda: "load" in seen or not app.running(), LOAD_TIMEOUT,
                   0.01)
        if "load" not in seen:
            raise RuntimeError(f"{target.label} ended with status {app.returncode}: {app.stderr_tail(10)}")
        load_at = seen["load"]
        target.add("request", seen["request"] - launched)
        target.add("load", load_at - launched)
        mapped = wait_until(f"{target.label}'s window", lambda: watcher.first_map_of(process_tree(app.pid), launched),
                            LOAD_TIMEOUT, 0.01)
        target.add("map", mapped - launched)

        # CPU from the load on, by kind of process and in three spans (the first second, up to the memory
        # figure, and the rest), memory once the page has settled.
        tree = process_tree(app.pid)
        marks = [cpu_ticks(tree)]
        events = sorted([(1.0, "cpu"), (options.settle, "memory"), (options.settle, "cpu"), (options.idle, "cpu")])
        for offset, what in events:
            time.sleep(max(0.0, load_at + offset - time.monotonic()))
            tree = process_tree(app.pid)
            if what == "memory":
                rss, pss = memory_of(tree)
                target.add("rss", rss / 1024)
                target.add("pss", pss / 1024)
                target.add("processes", len(tree))
                target.processes = process_names(tree)
                if options.screenshots:
                    h.desktop.screenshot(os.path.join(options.screenshots, f"{target.label.replace(' ', '_')}-{index}.png"))
            else:
                marks.append(cpu_ticks(tree))
        kinds = {pid: cpu_kind(pid, app.pid) for pid in tree}
        tick = os.sysconf("SC_CLK_TCK")

        def used(since, until, kind=None):
            return sum(ticks - since.get(pid, 0) for pid, ticks in until.items()
                       if kind is None or kinds.get(pid, "other") == kind) / tick
        target.add("cpu", used(marks[0], marks[-1]))
        for span, (since, until) in zip(("cpu_first", "cpu_settle", "cpu_rest"), zip(marks, marks[1:])):
            target.add(span, used(since, until))
        for kind, _ in CPU_KINDS:
            target.add(f"cpu_{kind}", used(marks[0], marks[-1], kind))

        phases.stop()
        for phase, _ in PHASES:
            at = phases.times.get(phase, seen.get(phase))
            if at is not None:
                target.add(f"phase_{phase}", at - launched)

        if target.kind == "kavetta":
            # The hand-over: a second copy finds the first and ends; /bin/true is started the same way.
            second_env = h.app_env(env)
            for _ in range(SECOND_LAUNCH_REPEATS):
                target.add("second", wall_time(command_for(target, h, spki), second_env, h.home))
                target.add("true", wall_time(["/bin/true"], second_env, h.home))
    finally:
        phases.stop()
        h.end_test()
        from harness.runner import _sweep_strays
        _sweep_strays({1} | h.desktop.pids())


# Reporting.

METRICS = [
    ("map", "launch to window mapped", "s"),
    ("request", "launch to the site's page requested", "s"),
    ("load", "launch to site loaded", "s"),
    ("rss", "whole-tree RSS", "MiB"),
    ("pss", "whole-tree PSS", "MiB"),
    ("processes", "processes", ""),
    ("cpu", "CPU time from load to idle end", "s"),
    ("cpu_first", "… of which in the first second", "s"),
    ("cpu_settle", "… from then to the memory figure", "s"),
    ("cpu_rest", "… from then to the idle end", "s"),
    ("cpu_ui", "… of which the program's own process", "s"),
    ("cpu_web", "… web processes", "s"),
    ("cpu_network", "… network process", "s"),
    ("cpu_other", "… other processes", "s"),
    ("second", "second launch (hand-over)", "ms"),
    ("true", "/bin/true, started the same way", "ms"),
]
# The figures whose ratios to the references are given.
RATIO_METRICS = ["map", "request", "load", "rss", "pss", "processes", "cpu"]
# The label of the build that `--other-build before:PROGRAM` measures, against which the targets that
# say "no worse than today" are checked.
BEFORE_LABEL = "Kavetta before"


def _scaled(metric, value):
    return value * 1000 if metric in ("second", "true") else value


def _format(metric, value):
    value = _scaled(metric, value)
    if metric in ("processes", "rss", "pss"):
        return f"{value:.0f}"
    if metric in ("second", "true"):
        return f"{value:.1f}"
    return f"{value:.3f}" if metric in ("map", "request", "load") or metric.startswith("phase_") else f"{value:.2f}"


def median(target, metric):
    values = target.samples.get(metric) if target else None
    return statistics.median(values) if values else None


def summary_cell(target, metric):
    values = target.samples.get(metric)
    if not values:
        return "n/a"
    return f"{_format(metric, statistics.median(values))} ({_format(metric, min(values))}–{_format(metric, max(values))})"


def ratio(app, reference, metric):
    a, b = median(app, metric), median(reference, metric)
    if a is None or not b:
        return None
    return a / b


@dataclass
class References:
    minibrowser: Target | None
    chromium_spki: Target | None
    chromium_nss: Target | None
    before: Target | None

    @classmethod
    def among(cls, targets):
        def find(predicate):
            return next((t for t in targets if predicate(t)), None)
        return cls(find(lambda t: t.kind == "minibrowser"),
                   find(lambda t: t.kind == "chromium" and t.trust == "spki"),
                   find(lambda t: t.kind == "chromium" and t.trust == "nss"),
                   find(lambda t: t.label == BEFORE_LABEL))

    def columns(self):
        """The references that ratios are given against, with their column names."""
        named = [("MiniBrowser", self.minibrowser), ("Chromium, SPKI", self.chromium_spki),
                 ("Chromium, NSS", self.chromium_nss), ("the build before", self.before)]
        return [(name, target) for name, target in named if target]


def target_checks(app, references, local_request_us):
    """Each target of the performance issue with its figure and whether this run meets it."""
    checks = []

    def against(what, metric, limit, reference):
        value = ratio(app, reference, metric)
        if value is None:
            checks.append((what, "not measured", None))
        else:
            checks.append((what, f"{value:.2f} × (limit {limit:.1f} ×)", value <= limit))

    def seconds_against(what, metric, reference):
        mine, theirs = median(app, metric), median(reference, metric)
        if mine is None or theirs is None:
            checks.append((what, "not measured", None))
        else:
            checks.append((what, f"{mine:.2f} s vs {theirs:.2f} s", mine <= theirs))

    against("Launch to site loaded vs Chromium's app window (SPKI trust)", "load", 0.9, references.chromium_spki)
    against("Launch to site loaded vs Chromium's app window (NSS trust)", "load", 0.9, references.chromium_nss)
    against("Launch to site loaded vs MiniBrowser", "load", 0.8, references.minibrowser)
    seconds_against("CPU after the load, no more than Chromium's (SPKI trust)", "cpu", references.chromium_spki)
    seconds_against("CPU after the load, no more than Chromium's (NSS trust)", "cpu", references.chromium_nss)
    against("Whole-tree PSS vs Chromium's app window (SPKI trust)", "pss", 0.9, references.chromium_spki)
    against("Whole-tree PSS vs MiniBrowser", "pss", 1.0, references.minibrowser)
    against("Launch to window mapped, no later than the build before", "map", 1.0, references.before)
    against("Whole-tree PSS, no more than the build before", "pss", 1.0, references.before)
    against("The site's first paint, no later than the build before", "phase_site_paint", 1.0, references.before)
    second, true = median(app, "second"), median(app, "true")
    if second is None:
        checks.append(("Second launch at most 2 ms over /bin/true", "not measured", None))
    else:
        extra = (second - true) * 1000
        before = references.before
        extra_before = (median(before, "second") - median(before, "true")) * 1000 if median(before, "second") else None
        figure = f"+{extra:.1f} ms" + (f" (the build before: +{extra_before:.1f} ms)" if extra_before is not None else "")
        checks.append(("Second launch at most 2 ms over /bin/true", figure, extra <= 2.0))
    if local_request_us is None:
        checks.append(("A local request under 20 µs (median, in-process)", "see kavetta_benchmarks", None))
    else:
        checks.append(("A local request under 20 µs (median, in-process)", f"{local_request_us:.1f} µs",
                       local_request_us < 20.0))
    return checks


def phase_lines(targets):
    """The start-up trace: each phase's median time from the launch (min–max), for every program."""
    lines = ["| Phase, from the launch (s) | " + " | ".join(t.label for t in targets) + " |",
             "|---" * (len(targets) + 1) + "|"]
    for phase, name in PHASES:
        if any(t.samples.get(f"phase_{phase}") for t in targets):
            lines.append(f"| {name} | " + " | ".join(
                summary_cell(t, f"phase_{phase}") if t.samples.get(f"phase_{phase}") else "—" for t in targets) + " |")
    return lines


def _version(command):
    try:
        return subprocess.run(command, capture_output=True, text=True, timeout=60).stdout.strip() or "?"
    except (OSError, subprocess.TimeoutExpired):
        return "not installed"


def machine_lines(targets):
    cpu_model = re.search(r"^model name\s*:\s*(.+)$", _read("/proc/cpuinfo") or "", re.MULTILINE)
    memory = re.search(r"^MemTotal:\s+(\d+) kB", _read("/proc/meminfo") or "", re.MULTILINE)
    lines = [
        f"- Machine: {os.cpu_count()} CPUs ({cpu_model.group(1) if cpu_model else '?'}), "
        f"{int(memory.group(1)) / 1048576:.1f} GiB memory, no GPU (Xvfb, software rendering)",
        f"- Kernel: {platform.release()}",
        f"- WebKitGTK: {_version(['dpkg-query', '-W', '-f=${Version}', 'libwebkit2gtk-4.1-0'])}",
        f"- GTK: {_version(['dpkg-query', '-W', '-f=${Version}', 'libgtk-3-0'])}",
    ]
    if any(t.kind == "chromium" for t in targets):
        lines.append(f"- Chromium: {_version([CHROMIUM, '--version'])}")
    return lines


def local_request_figure(options):
    """The slowest local request's median in microseconds, from the in-process suite given with
    --benchmarks; None without it."""
    if not options.benchmarks:
        return None
    completed = subprocess.run([options.benchmarks, "--benchmark_filter=^respond/", "--benchmark_format=json",
                                "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
                                f"--benchmark_min_time={options.benchmark_min_time}"],
                               capture_output=True, text=True, check=True)
    medians = [entry for entry in json.loads(completed.stdout)["benchmarks"] if entry.get("aggregate_name") == "median"]
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}
    return max(entry["real_time"] * scale[entry["time_unit"]] for entry in medians) if medians else None


def write_results(path, targets, options, checks, started):
    app = targets[0]
    columns = References.among(targets).columns()
    lines = ["# Kavetta start-up and memory, beside MiniBrowser and Chromium's app mode", "",
             f"Written by `bench/startup.py` on {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime(started))}: "
             f"{options.runs} interleaved run(s) of each program, one ~20 KB staff page over HTTPS, memory "
             f"{options.settle:g} s after the load, CPU over the {options.idle:g} s after the load. "
             "Medians, with min–max in brackets.", ""]
    lines += machine_lines(targets) + [""]
    header = "| Figure | " + " | ".join(t.label for t in targets) + " |"
    lines += [header, "|---" * (len(targets) + 1) + "|"]
    for metric, name, unit in METRICS:
        if not any(t.samples.get(metric) for t in targets):
            continue
        lines.append(f"| {name}{f' ({unit})' if unit else ''} | " + " | ".join(summary_cell(t, metric) for t in targets) + " |")
    lines += ["", "The start-up, phase by phase (seen from outside: /proc, the X server's window title and pixels, "
              "the test site's connections and requests):", ""] + phase_lines(targets)
    lines += ["", "Ratios of Kavetta's medians to the references:", "",
              "| Figure | " + " | ".join(f"Kavetta / {name}" for name, _ in columns) + " |",
              "|---" * (len(columns) + 1) + "|"]
    for metric, name, _ in (entry for entry in METRICS if entry[0] in RATIO_METRICS):
        cells = []
        for _, reference in columns:
            value = ratio(app, reference, metric)
            cells.append(f"{value:.2f}" if value is not None else "n/a")
        lines.append(f"| {name} | " + " | ".join(cells) + " |")
    lines += ["", "Targets:", "", "| Target | This run | Met |", "|---|---|---|"]
    for what, figure, met in checks:
        lines.append(f"| {what} | {figure} | {'yes' if met else 'no' if met is False else '—'} |")
    lines += ["", "Processes a few seconds after the load (from the last run of each):", ""]
    lines += [f"- {t.label}: {t.processes}" for t in targets]
    # The analysis below the figures is written by people; a new run keeps it.
    kept = ""
    if os.path.exists(path):
        previous = _read(path) or ""
        if ANALYSIS_HEADING in previous:
            kept = "\n" + previous[previous.index(ANALYSIS_HEADING):]
    with open(path, "w") as results:
        results.write("\n".join(lines) + "\n" + kept)


def print_summary(targets, checks):
    width = max(len(name) for _, name, _ in METRICS) + 6
    column = max(28, *(len(t.label) + 2 for t in targets))
    print("\n" + "".ljust(width) + "".join(t.label.ljust(column) for t in targets))
    for metric, name, unit in METRICS:
        if any(t.samples.get(metric) for t in targets):
            print(f"{name} {unit}".ljust(width) + "".join(summary_cell(t, metric).ljust(column) for t in targets))
    print()
    print("\n".join(phase_lines(targets)))
    print()
    for what, figure, met in checks:
        print(f"{'MET ' if met else 'MISS' if met is False else '  ? '} {what}: {figure}")


def run_inside(options):
    from harness import Harness, Settings
    from harness.harness import WORLD
    h = Harness(Settings(binary=options.binary, primary_site=options.primary_site,
                         alternate_site=options.alternate_site, app_id=options.app_id))
    targets = [Target("Kavetta", "kavetta")]
    for variant in options.variant:
        label, _, assignments = variant.partition(":")
        env = dict(pair.split("=", 1) for pair in assignments.split(",") if pair)
        targets.append(Target(f"Kavetta {label}", "kavetta", env))
    for build in options.other_build:
        label, _, program = build.partition(":")
        targets.append(Target(f"Kavetta {label}", "kavetta", program=program))
    targets.append(Target("MiniBrowser", "minibrowser"))
    if not options.without_chromium:
        targets.append(Target("Chromium --app, SPKI", "chromium", trust="spki"))
        targets.append(Target("Chromium --app, NSS", "chromium", trust="nss"))
    spki = spki_hash(os.path.join(WORLD, "pki", "server.crt"))
    watch_connections(h.site)
    watcher = MapWatcher(h.desktop.env["DISPLAY"])
    started = time.time()
    failed = False
    try:
        index = 0
        for run in range(1, options.runs + 1):
            for target in targets:
                index += 1
                print(f"run {run}/{options.runs}: {target.label}", flush=True)
                try:
                    measure_once(h, watcher, target, index, options, spki)
                except Exception as error:  # One failed launch is reported and the others still run.
                    print(f"  FAILED: {error}", flush=True)
                    failed = True
    finally:
        watcher.stop()
        h.shutdown()
    checks = target_checks(targets[0], References.among(targets), local_request_figure(options))
    print_summary(targets, checks)
    write_results(options.results, targets, options, checks, started)
    print(f"\nwritten to {options.results}")
    return 1 if failed else 0


def main():
    options = parse_arguments()
    if sandbox.inside():
        return run_inside(options)
    # The namespace's process sees the same files, but paths are made absolute here, where they still
    # mean what the caller meant.
    arguments = [os.path.abspath(__file__), "--binary", os.path.abspath(options.binary),
                 "--results", os.path.abspath(options.results), "--runs", str(options.runs),
                 "--idle", str(options.idle), "--settle", str(options.settle),
                 "--primary-site", options.primary_site, "--alternate-site", options.alternate_site,
                 "--app-id", options.app_id, "--benchmark-min-time", str(options.benchmark_min_time)]
    for variant in options.variant:
        arguments += ["--variant", variant]
    for build in options.other_build:
        label, _, program = build.partition(":")
        arguments += ["--other-build", f"{label}:{os.path.abspath(program)}"]
    if options.benchmarks:
        arguments += ["--benchmarks", os.path.abspath(options.benchmarks)]
    if options.screenshots:
        os.makedirs(options.screenshots, exist_ok=True)
        arguments += ["--screenshots", os.path.abspath(options.screenshots)]
    if not chromium_available(options.optional_chromium):
        arguments.append("--without-chromium")
    return sandbox.reexec_inside(arguments)


if __name__ == "__main__":
    sys.exit(main())
