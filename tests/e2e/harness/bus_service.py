"""What each fake desktop service shares: it owns its name on the test's session bus, serves one object,
and prints "ready" once the name is owned, which is what its starter waits for."""

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


def serve(bus_address, name, make_object):
    """Owns `name` on the bus at `bus_address`, serves `make_object(bus)` and runs until ended."""
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(bus_address)
    owned = dbus.service.BusName(name, bus, do_not_queue=True)
    served = make_object(bus)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del owned, served
