#!/usr/bin/python3
"""A Secret Service that never answers: owns org.freedesktop.secrets on the test's session bus and takes
every method call without replying, as a hung keyring daemon does. Prints "ready" once the name is owned."""

import argparse
import sys

import dbus.lowlevel

from bus_service import serve


class Silence:
    """Swallows every call that reaches the bus connection, and names each on standard error; kept for as
    long as the service runs."""

    def __init__(self, bus):
        bus.add_message_filter(self._take)

    def _take(self, bus, message):
        if isinstance(message, dbus.lowlevel.MethodCallMessage):
            print(f"{message.get_interface()}.{message.get_member()}", file=sys.stderr, flush=True)
            return dbus.lowlevel.HANDLER_RESULT_HANDLED
        return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bus", required=True)
    options = parser.parse_args()
    serve(options.bus, "org.freedesktop.secrets", Silence)


if __name__ == "__main__":
    sys.exit(main())
