#!/usr/bin/python3
"""A file manager that only listens: owns org.freedesktop.FileManager1 on the test's session bus and
appends every call it receives to a JSON-lines file. Prints "ready" once the name is owned. While the
file `<record>.delay` holds a number of seconds, each call is answered only that long after it came (a
slow file manager); "never" leaves calls unanswered."""

import argparse
import json
import sys

import dbus
import dbus.service
from gi.repository import GLib

from bus_service import serve

NAME = "org.freedesktop.FileManager1"
PATH = "/org/freedesktop/FileManager1"


class FileManager(dbus.service.Object):
    def __init__(self, bus, record_path):
        self._record_path = record_path
        super().__init__(bus, PATH)

    def _record(self, method, uris, startup_id):
        with open(self._record_path, "a") as record:
            record.write(json.dumps({"method": method, "uris": [str(u) for u in uris],
                                     "startup_id": str(startup_id)}) + "\n")

    def _delay(self):
        try:
            with open(self._record_path + ".delay") as handle:
                text = handle.read().strip()
        except FileNotFoundError:
            return 0
        return None if text == "never" else float(text)

    @dbus.service.method(NAME, in_signature="ass", out_signature="", async_callbacks=("answer", "fail"))
    def ShowItems(self, uris, startup_id, answer, fail):
        self._record("ShowItems", uris, startup_id)
        delay = self._delay()
        if delay is None:
            return
        GLib.timeout_add(int(delay * 1000), lambda: answer() and False)

    @dbus.service.method(NAME, in_signature="ass", out_signature="")
    def ShowFolders(self, uris, startup_id):
        self._record("ShowFolders", uris, startup_id)

    @dbus.service.method(NAME, in_signature="ass", out_signature="")
    def ShowItemProperties(self, uris, startup_id):
        self._record("ShowItemProperties", uris, startup_id)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bus", required=True)
    parser.add_argument("--record", required=True)
    options = parser.parse_args()
    serve(options.bus, NAME, lambda bus: FileManager(bus, options.record))


if __name__ == "__main__":
    sys.exit(main())
