"""Runs the tests of one module in order, each with a fresh app, and reports every failure with the
step it happened in, the app's standard error and what the site saw."""

import importlib.util
import os
import signal
import time
import traceback

from .desktop import Desktop
from .harness import Harness
from .util import E2ESkip, tail


def load_tests(module_path):
    spec = importlib.util.spec_from_file_location(os.path.splitext(os.path.basename(module_path))[0],
                                                  module_path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    tests = []
    for name, value in vars(module).items():
        if name.startswith("test_") and callable(value):
            # Tests made in a loop from a table share one function body; the module's name for each
            # is the one reports should use.
            value.__name__ = name
            tests.append(value)
    # Source order; tests made from one table keep the table's order, since the sort is stable.
    tests.sort(key=lambda test: test.__code__.co_firstlineno)
    return module, tests


def _sweep_strays(keep):
    """Ends every process of the private process namespace that is not the runner or the desktop.

    Only safe, and only done, when the runner is the namespace's first process: then /proc lists this
    test module's processes and nothing else.
    """
    if os.getpid() != 1:
        return
    strays = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == 1:
            continue
        pid = int(entry)
        try:
            if os.getpgid(pid) in keep:
                continue
            os.kill(pid, signal.SIGKILL)
            strays.append(pid)
        except (ProcessLookupError, PermissionError):
            continue
    # As the namespace's first process the runner inherits the orphans and must reap them.
    deadline = time.monotonic() + 10
    for pid in strays:
        while time.monotonic() < deadline:
            try:
                if os.waitpid(pid, os.WNOHANG) != (0, 0):
                    break
            except ChildProcessError:
                break
            time.sleep(0.05)


def _failure_report(h, test, error):
    frames = [frame for frame in traceback.extract_tb(error.__traceback__)
              if frame.filename == test.__code__.co_filename]
    where = f"{os.path.basename(frames[-1].filename)}:{frames[-1].lineno}" if frames else "?"
    lines = [f"FAIL {test.__name__}",
             f"  step:  {h.current_step}",
             f"  error: {type(error).__name__}: {error}",
             f"  at:    {where}"]
    for app in h.apps:
        lines.append(f"  app pid {app.pid}, status {app.returncode}, {' '.join(app.command)}")
        lines += ["    | " + line for line in tail(app.stderr(), 40).splitlines()]
    requests = h.site.requests()
    lines.append(f"  site requests ({len(requests)}): " + ", ".join(repr(r) for r in requests[-15:]))
    lines.append(f"  site reports: {h.site.reports()[-10:]}")
    lines.append(f"  launcher runs: {h.launches()}")
    try:
        lines.append(f"  screenshot: {h.screenshot('failure')}")
    except Exception as shot_error:  # A failed screenshot must not hide the failure itself.
        lines.append(f"  screenshot failed: {shot_error}")
    kept = h.keep_artifacts()
    if kept:
        lines.append(f"  logs kept in: {kept}")
    if not isinstance(error, AssertionError):
        lines.append("  traceback:\n" + "".join(traceback.format_exception(error)))
    return "\n".join(lines)


def run_module(settings, module_path, selection=None):
    """Returns the number of failed tests."""
    module, tests = load_tests(module_path)
    if selection:
        tests = [test for test in tests if selection in test.__name__]
    configure = getattr(module, "configure", None)
    print(f"{os.path.basename(module_path)}: {len(tests)} test(s) against {settings.binary}", flush=True)
    h = Harness(settings, getattr(module, "DESKTOP", Desktop))
    failures = 0
    skipped = 0
    try:
        for index, test in enumerate(tests, 1):
            h.begin_test(index, test.__name__)
            print(f"RUN  {test.__name__}", flush=True)
            started = time.monotonic()
            try:
                if configure:
                    configure(h)
                test(h)
            except E2ESkip as reason:
                skipped += 1
                print(f"SKIP {test.__name__}: {reason}", flush=True)
            except Exception as error:
                failures += 1
                print(_failure_report(h, test, error), flush=True)
            else:
                print(f"PASS {test.__name__} ({time.monotonic() - started:.1f} s)", flush=True)
            finally:
                h.end_test()
                _sweep_strays({1} | h.desktop.pids())
    finally:
        h.shutdown()
    print(f"{len(tests) - failures - skipped} passed, {failures} failed, {skipped} skipped", flush=True)
    return failures
