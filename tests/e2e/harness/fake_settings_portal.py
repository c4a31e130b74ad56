#!/usr/bin/python3
"""The desktop's settings portal as far as the colour scheme goes: owns org.freedesktop.portal.Desktop on
the test's session bus and answers Read and ReadOne for org.freedesktop.appearance color-scheme with the
number it is started with (0 no preference, 1 dark, 2 light). Prints "ready" once the name is owned."""

import argparse
import sys

import dbus
import dbus.service

from bus_service import serve

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
INTERFACE = "org.freedesktop.portal.Settings"


class Settings(dbus.service.Object):
    def __init__(self, bus, scheme):
        self._scheme = scheme
        super().__init__(bus, PATH)

    def _value(self, namespace, key):
        if (namespace, key) != ("org.freedesktop.appearance", "color-scheme"):
            raise dbus.exceptions.DBusException("no such setting",
                                                name="org.freedesktop.portal.Error.NotFound")
        return dbus.UInt32(self._scheme, variant_level=1)

    @dbus.service.method(INTERFACE, in_signature="ss", out_signature="v")
    def ReadOne(self, namespace, key):
        return self._value(namespace, key)

    # The first version of the interface wraps the value in one variant more.
    @dbus.service.method(INTERFACE, in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        return dbus.UInt32(self._scheme, variant_level=2)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bus", required=True)
    parser.add_argument("--scheme", type=int, required=True)
    options = parser.parse_args()
    serve(options.bus, NAME, lambda bus: Settings(bus, options.scheme))


if __name__ == "__main__":
    sys.exit(main())
