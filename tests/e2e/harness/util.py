"""Bounded waiting and command running shared by every part of the harness."""

import subprocess
import time

# Every wait is generous: the machine may be slow, and a test must never fail only because it is.
DEFAULT_TIMEOUT = 30.0
POLL_INTERVAL = 0.1


class E2EFailure(AssertionError):
    """A test expectation that did not hold; the runner reports it with the step it happened in."""


class E2ESkip(Exception):
    """Raised by a test that meets a known defect of the program it cannot prove past; the runner reports
    the reason and counts the test as skipped, neither passed nor failed."""


def wait_until(description, probe, timeout=DEFAULT_TIMEOUT, interval=POLL_INTERVAL):
    """Calls probe until it returns something truthy and returns that value.

    Raises E2EFailure naming what was awaited when the time runs out, with the last value the probe gave,
    so that the report says what was seen instead of what was hoped for.
    """
    deadline = time.monotonic() + timeout
    last = None
    while True:
        last = probe()
        if last:
            return last
        if time.monotonic() >= deadline:
            raise E2EFailure(f"timed out after {timeout:.0f} s waiting for {description} (last seen: {last!r})")
        time.sleep(interval)


def run(command, env=None, timeout=DEFAULT_TIMEOUT, check=True, input_text=None):
    """Runs a helper tool to completion and returns its standard output as text.

    The time limit matters for tools such as `xdotool --sync`, which would otherwise wait for ever for an
    event that never comes.
    """
    try:
        completed = subprocess.run(command, env=env, input=input_text, capture_output=True, text=True,
                                   timeout=timeout)
    except subprocess.TimeoutExpired as error:
        raise E2EFailure(f"{' '.join(command)} did not finish within {timeout:.0f} s") from error
    if check and completed.returncode != 0:
        raise E2EFailure(f"{' '.join(command)} failed with status {completed.returncode}: "
                         f"{completed.stderr.strip()}")
    return completed.stdout


def tail(text, lines=40):
    """The last lines of a text, for failure reports."""
    return "\n".join(text.splitlines()[-lines:])
