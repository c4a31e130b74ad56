#!/usr/bin/env python3
"""The newcomer's path: ./run in a fresh copy of the sources, on a machine that has only the build and
run packages, configures, builds and starts the program (asked for its version, so that no display is
needed).

The test packages are not removed from this machine, which others use: in a private mount namespace
every directory that holds only their files is covered by an empty tmpfs and every other file of theirs
by /dev/null, so that no header, library, CMake package or pkg-config file of theirs can be used. That
the hiding works is shown first: the developers' configure, which needs them, must fail.

Usage: fresh_machine.py SOURCE_DIR WORK_DIR
"""

import os
import shutil
import subprocess
import sys

TEST_PACKAGES = ["googletest", "libgtest-dev", "libgmock-dev", "libbenchmark-dev"]
INSIDE = "KAVETTA_FRESH_MACHINE_INSIDE"
SKIP_STATUS = 77


def run(command, **options):
    print("$", " ".join(command), flush=True)
    return subprocess.run(command, **options)


def hide_test_packages():
    listed = subprocess.run(["dpkg", "-L", *TEST_PACKAGES], check=True, capture_output=True, text=True)
    owned = {path for path in listed.stdout.splitlines() if path.startswith("/") and os.path.lexists(path)}
    hidden = []

    def under_hidden(path):
        return any(path == top or path.startswith(top + "/") for top in hidden)

    for path in sorted(owned, key=lambda p: (p.count("/"), p)):
        if under_hidden(path) or os.path.islink(path):
            continue
        if os.path.isdir(path):
            inside = {os.path.join(root, name) for root, dirs, files in os.walk(path) for name in dirs + files}
            if inside <= owned:
                subprocess.run(["mount", "-t", "tmpfs", "-o", "ro", "tmpfs", path], check=True)
                hidden.append(path)
        else:
            subprocess.run(["mount", "--bind", "/dev/null", path], check=True)
            hidden.append(path)
    print("hidden:", *sorted(hidden), sep="\n  ", flush=True)


def main():
    source, work = map(os.path.abspath, sys.argv[1:3])
    if os.environ.get(INSIDE) != "1":
        unshare = ["unshare", "--mount"] + (["--map-root-user"] if os.geteuid() != 0 else [])
        if subprocess.run(unshare + ["true"], capture_output=True).returncode != 0:
            print("SKIP: cannot create a private mount namespace; run as root or allow user namespaces")
            return SKIP_STATUS
        command = unshare + [sys.executable, os.path.abspath(__file__), source, work]
        os.execvpe(command[0], command, dict(os.environ, **{INSIDE: "1"}))

    hide_test_packages()
    # A fresh copy: the sources as a clone has them, without any build tree.
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(source, work, symlinks=True,
                    ignore=lambda folder, names: [name for name in names if name == "__pycache__" or (
                        folder == source and name in ("build", ".git"))])
    # Small parallelism, since the machine is shared.
    env = dict(os.environ, CMAKE_BUILD_PARALLEL_LEVEL="4")

    refused = run(["cmake", "--preset", "default"], cwd=work, env=env, capture_output=True, text=True)
    if refused.returncode == 0 or "Could NOT find GTest" not in refused.stdout + refused.stderr:
        print(refused.stdout, refused.stderr, "the test packages were not hidden: the developers' configure "
              "did not fail for want of GTest", sep="\n")
        return 1
    shutil.rmtree(os.path.join(work, "build"))

    started = run(["./run", "--version"], cwd=work, env=env, capture_output=True, text=True)
    print(started.stdout[-4000:], started.stderr[-4000:], sep="\n")
    if started.returncode != 0 or not started.stdout.endswith("\nKavetta 1.1.0\n"):
        print(f"./run ended with status {started.returncode}, not with the program's version")
        return 1
    shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
