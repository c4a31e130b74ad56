#!/usr/bin/python3
"""Runs one end-to-end test module inside its own namespaces.

    run_e2e.py test_foundation.py --binary PREFIX/bin/Kavetta [-k NAME] [--artifacts DIR]

The site settings default to the build's defaults and may be given as options or through the
environment (KAVETTA_PRIMARY_SITE, KAVETTA_ALTERNATE_SITE, KAVETTA_APP_ID), as CTest does. Exit status:
0 when every test passed, 1 when one failed, 77 when the namespaces cannot be made (CTest: skipped).
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import sandbox  # noqa: E402


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("module", help="the test module, e.g. test_foundation.py")
    parser.add_argument("--binary", default=os.environ.get("KAVETTA_E2E_BINARY"),
                        help="the program under test (default: $KAVETTA_E2E_BINARY)")
    parser.add_argument("--primary-site", default=os.environ.get("KAVETTA_PRIMARY_SITE",
                                                                 "https://staff.kavetta.com/"))
    parser.add_argument("--alternate-site", default=os.environ.get("KAVETTA_ALTERNATE_SITE",
                                                                   "https://staff.kavetta.net/"))
    parser.add_argument("--app-id", default=os.environ.get("KAVETTA_APP_ID", "com.kavetta.desktop"))
    parser.add_argument("--artifacts", help="folder for screenshots and the logs of failed tests")
    parser.add_argument("-k", dest="selection", help="run only the tests whose name contains this")
    return parser.parse_args()


def main():
    options = parse_arguments()
    if not options.binary:
        print("run_e2e.py: give the program with --binary or KAVETTA_E2E_BINARY", file=sys.stderr)
        return 2
    if not sandbox.inside():
        # Paths are made absolute here, where they still mean what the caller meant.
        arguments = [os.path.abspath(__file__), os.path.abspath(options.module),
                     "--binary", os.path.abspath(options.binary),
                     "--primary-site", options.primary_site, "--alternate-site", options.alternate_site,
                     "--app-id", options.app_id]
        if options.artifacts:
            arguments += ["--artifacts", os.path.abspath(options.artifacts)]
        if options.selection:
            arguments += ["-k", options.selection]
        return sandbox.reexec_inside(arguments)

    from harness.harness import Settings
    from harness.runner import run_module
    settings = Settings(binary=options.binary, primary_site=options.primary_site,
                        alternate_site=options.alternate_site, app_id=options.app_id,
                        artifacts=options.artifacts)
    return 1 if run_module(settings, options.module, options.selection) else 0


if __name__ == "__main__":
    sys.exit(main())
