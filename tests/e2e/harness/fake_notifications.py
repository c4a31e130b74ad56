#!/usr/bin/python3
"""A notification server that only records: owns org.freedesktop.Notifications on the test's session bus
and appends every notification it is sent to a JSON-lines file. A test clicks one through the extra
method Click(id), which answers as a desktop does when the user clicks a notification: ActionInvoked
with the notification's first action, then NotificationClosed. Prints "ready" once the name is owned."""

import argparse
import json
import sys

import dbus
import dbus.service

from bus_service import serve

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
TEST_INTERFACE = "org.kavetta.Test.Notifications"


class Notifications(dbus.service.Object):
    def __init__(self, bus, record_path):
        self._record_path = record_path
        self._actions = {}
        self._next_id = 1
        super().__init__(bus, PATH)

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "kavetta-tests", "1", "1.2")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        notification_id = int(replaces_id) or self._next_id
        self._next_id = max(self._next_id, notification_id) + 1
        self._actions[notification_id] = [str(a) for a in actions]
        with open(self._record_path, "a") as record:
            record.write(json.dumps({"id": notification_id, "app_name": str(app_name), "summary": str(summary),
                                     "body": str(body), "actions": self._actions[notification_id]}) + "\n")
        return dbus.UInt32(notification_id)

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.NotificationClosed(notification_id, dbus.UInt32(3))

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass

    @dbus.service.method(TEST_INTERFACE, in_signature="u", out_signature="")
    def Click(self, notification_id):
        actions = self._actions.get(int(notification_id)) or ["default"]
        self.ActionInvoked(notification_id, actions[0])
        self.NotificationClosed(notification_id, dbus.UInt32(2))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bus", required=True)
    parser.add_argument("--record", required=True)
    options = parser.parse_args()
    serve(options.bus, NAME, lambda bus: Notifications(bus, options.record))


if __name__ == "__main__":
    sys.exit(main())
