"""A started copy of the program under test."""

import subprocess

from .desktop import stop_process
from .util import DEFAULT_TIMEOUT, E2EFailure, tail


class AppProcess:
    def __init__(self, command, env, cwd, log_prefix):
        self.command = command
        self.stdout_path = log_prefix + ".stdout"
        self.stderr_path = log_prefix + ".stderr"
        with open(self.stdout_path, "wb") as stdout, open(self.stderr_path, "wb") as stderr:
            # A session of its own, so that stopping it also ends the web and network processes it
            # started.
            self.process = subprocess.Popen(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                            stdout=stdout, stderr=stderr, start_new_session=True)

    @property
    def pid(self):
        return self.process.pid

    @property
    def returncode(self):
        """None while running; a negative number is the signal that ended it (-6: SIGABRT)."""
        return self.process.poll()

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the process to end and returns its status."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired as error:
            raise E2EFailure(f"{self.command[0]} (pid {self.pid}) was still running after {timeout:.0f} s")\
                from error

    def stderr(self):
        with open(self.stderr_path, "rb") as stderr:
            return stderr.read().decode(errors="replace")

    def stdout(self):
        with open(self.stdout_path, "rb") as stdout:
            return stdout.read().decode(errors="replace")

    def stderr_tail(self, lines=40):
        return tail(self.stderr(), lines)

    def stop(self):
        stop_process(self.process)
