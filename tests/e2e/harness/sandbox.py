"""The private world a test module runs in: its own mount, network and process namespaces.

Nothing the tests do can leave the machine or change it: the network namespace holds only a loopback
device, /tmp is a private tmpfs, and the hosts file, the CA bundle and the launcher are replaced by bind
mounts that vanish with the namespace. Being the first process of a private process namespace also means
that every process a test leaves behind dies with the runner.
"""

import os
import subprocess
import sys

INSIDE_MARKER = "KAVETTA_E2E_INSIDE"
# The exit status CTest is told to read as "skipped".
SKIP_STATUS = 77

HOSTS_PATH = "/etc/hosts"
CA_BUNDLE_PATH = "/etc/ssl/certs/ca-certificates.crt"
LAUNCHER_PATH = "/usr/bin/gio"


def inside():
    return os.environ.get(INSIDE_MARKER) == "1"


def _unshare_command():
    command = ["unshare", "--mount", "--net", "--pid", "--fork", "--mount-proc", "--kill-child=SIGKILL"]
    if os.geteuid() != 0:
        # Without root, a user namespace that maps the caller to root grants the same powers inside.
        command.insert(1, "--map-root-user")
    return command


def reexec_inside(argv):
    """Replaces this process with the same script run inside fresh namespaces.

    Returns only when the namespaces cannot be made, with the status that tells CTest to skip. The
    process is replaced rather than waited for, so that whoever stops this process (a CTest time-out)
    stops unshare, which then ends the namespace's first process and with it every process inside.
    """
    probe = subprocess.run(_unshare_command() + ["true"], capture_output=True, text=True)
    if probe.returncode != 0:
        print("SKIP: cannot create private mount, network and process namespaces "
              f"(unshare said: {probe.stderr.strip()}); run as root or allow user namespaces",
              file=sys.stderr)
        return SKIP_STATUS
    env = dict(os.environ, **{INSIDE_MARKER: "1"})
    # Debian's interpreter, which has python3-gi and python3-dbus, whatever ran this script.
    command = _unshare_command() + ["/usr/bin/python3"] + argv
    sys.stdout.flush()
    os.execvpe(command[0], command, env)


def _sh(*command):
    subprocess.run(command, check=True, capture_output=True)


def bring_up_network():
    _sh("ip", "link", "set", "lo", "up")
    # WebKit's resolver ignores names from the hosts file unless the machine seems to have an address
    # other than 127.0.0.1; a second loopback address is enough to satisfy it.
    _sh("ip", "addr", "add", "127.0.0.2/8", "dev", "lo")


def _tmp_entry(path):
    """The entry directly under /tmp that holds path, or None when path is not under /tmp."""
    parts = os.path.realpath(path).split(os.sep)
    return os.path.join("/tmp", parts[2]) if len(parts) > 2 and parts[1] == "tmp" else None


def mount_private_tmp(keep=()):
    """Gives the namespace a /tmp of its own. Each module gets its own X socket directory and
    single-instance socket path, so modules can run in parallel without seeing each other. The paths in
    keep (the checkout, the build, the program) stay reachable even when they lie under /tmp."""
    entries = sorted({entry for entry in map(_tmp_entry, filter(None, keep)) if entry})
    if entries:
        # The host's /tmp is kept under a private /mnt for the binds below.
        _sh("mount", "-t", "tmpfs", "tmpfs", "/mnt")
        os.mkdir("/mnt/host-tmp")
        _sh("mount", "--bind", "/tmp", "/mnt/host-tmp")
    _sh("mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/tmp")
    for entry in entries:
        os.makedirs(entry)
        _sh("mount", "--bind", os.path.join("/mnt/host-tmp", os.path.basename(entry)), entry)


def bind_over(source, target):
    _sh("mount", "--bind", source, target)


def write_hosts(path, names):
    lines = ["127.0.0.1 localhost", "::1 localhost ip6-localhost"]
    lines += [f"127.0.0.1 {name}" for name in names]
    with open(path, "w") as hosts:
        hosts.write("\n".join(lines) + "\n")


LAUNCHER_RECORDER = '''#!/usr/bin/python3
# Stands in for the desktop launcher: records its arguments as one JSON line, takes as long as the test
# asked for (no time unless told otherwise), records that it ended, and exits with the status that the
# test asked for (0 unless told otherwise).
import json, os, sys, time
with open({record!r}, "a") as record:
    record.write(json.dumps(sys.argv[1:]) + "\\n")
with open({record!r} + ".env", "a") as record:
    record.write(json.dumps(dict(os.environ)) + "\\n")
try:
    with open({delay!r}) as delay:
        time.sleep(float(delay.read().strip() or 0))
except FileNotFoundError:
    pass
with open({record!r} + ".ended", "a") as record:
    record.write(json.dumps(sys.argv[1:]) + "\\n")
try:
    with open({status!r}) as status:
        sys.exit(int(status.read().strip() or 0))
except FileNotFoundError:
    sys.exit(0)
'''


def install_launcher_recorder(script_path, record_path, status_path, delay_path):
    with open(script_path, "w") as script:
        script.write(LAUNCHER_RECORDER.format(record=record_path, status=status_path, delay=delay_path))
    os.chmod(script_path, 0o755)
    bind_over(script_path, LAUNCHER_PATH)
