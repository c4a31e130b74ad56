"""What a program shows to assistive technology: the accessibility bus on the test desktop and a reader of
an application's tree of accessible objects.

The tree is read by a helper process of its own, with the desktop's environment, so the runner never
connects to the desktop's buses itself.
"""

import json
import os
import subprocess
import sys

from .util import DEFAULT_TIMEOUT, E2EFailure, run, wait_until

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

# Run as a script: prints the accessible tree of the application with the process id given, one JSON
# object a line: role, name, depth, whether it is showing and whether it has the keyboard focus, its
# text, its place on the screen ("box": x, y, width, height) and its current value where it has them (a
# page's paragraph has its words as text, not as a name). With a
# role and a name besides, it carries out the first action of the first showing object of that role and
# name instead, and prints whether there was one. With "--own" first, it keeps to the objects of the
# application's own process: a page's objects live in its web process, which answers nothing while its
# page's script runs.
_READER = r'''
import json, sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

pid = int(sys.argv[1])
arguments = sys.argv[2:]
own = arguments[:1] == ["--own"]
press = arguments[1:3] if own else arguments[:2]

def children(node):
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None and (not own or child.get_process_id() == pid):
            yield child

def find(node):
    states = node.get_state_set()
    if (node.get_role_name(), node.get_name()) == tuple(press) and states.contains(Atspi.StateType.SHOWING):
        return node
    for child in children(node):
        found = find(child)
        if found is not None:
            return found
    return None

def walk(node, depth):
    try:
        states = node.get_state_set()
        entry = {"role": node.get_role_name(), "name": node.get_name() or "", "depth": depth,
                 "showing": states.contains(Atspi.StateType.SHOWING),
                 "visible": states.contains(Atspi.StateType.VISIBLE),
                 "focused": states.contains(Atspi.StateType.FOCUSED),
                 "sensitive": states.contains(Atspi.StateType.SENSITIVE)}
        text = node.get_text_iface()
        if text is not None:
            entry["text"] = Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text))
        component = node.get_component_iface()
        if component is not None:
            box = Atspi.Component.get_extents(component, Atspi.CoordType.SCREEN)
            entry["box"] = [box.x, box.y, box.width, box.height]
        value = node.get_value_iface()
        if value is not None:
            entry["value"] = value.get_current_value()
            entry["maximum"] = value.get_maximum_value()
        print(json.dumps(entry), flush=True)
        for child in children(node):
            walk(child, depth + 1)
    except Exception as error:
        print(json.dumps({"role": "error", "name": str(error), "depth": depth}), flush=True)

desktop = Atspi.get_desktop(0)
for index in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(index)
    if application is None or application.get_process_id() != pid:
        continue
    if press:
        target = find(application)
        print(json.dumps(target is not None and Atspi.Action.do_action(target, 0)))
    else:
        walk(application, 0)
'''

def start_accessibility_bus(desktop):
    """Starts the accessibility bus of the desktop, once; programs started afterwards join it."""
    if getattr(desktop, "accessibility_started", False):
        return
    log = open(os.path.join(desktop.directory, "at-spi.log"), "w")
    # The launcher puts its bus's socket in the runtime folder, by the display's number; without a folder of
    # this desktop's own it would take the user's cache folder, which modules running side by side share
    # (each on a display of the same number), and one module's bus would take another's place.
    runtime = os.path.join(desktop.directory, "at-spi-runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    process = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env={**desktop.env, "XDG_RUNTIME_DIR": runtime},
                               stdout=log, stderr=log, start_new_session=True)
    desktop.processes.append(process)
    # The launcher names its bus on the session bus and on the X root window once it is ready.
    wait_until("the accessibility bus",
               lambda: "AT_SPI_BUS" in run(["xprop", "-root", "AT_SPI_BUS"], env=desktop.env, check=False)
               and "not found" not in run(["xprop", "-root", "AT_SPI_BUS"], env=desktop.env, check=False))
    desktop.accessibility_started = True


def accessible_tree(desktop, pid, own_only=False):
    """The accessible objects of the program with `pid`, each a dict (role, name, depth, showing,
    visible, focused, sensitive; text where the object has one, its box on the screen, value and maximum where it
    has a value); empty when it has not joined the bus. With `own_only`, the program's own objects
    alone, without its pages'."""
    try:
        completed = subprocess.run([sys.executable, "-c", _READER, str(pid)] + (["--own"] if own_only else []),
                                   env=desktop.env, capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
    except subprocess.TimeoutExpired as error:
        raise E2EFailure("the accessible tree could not be read in time") from error
    return [json.loads(line) for line in completed.stdout.splitlines() if line.strip()]


def press(desktop, pid, role, name, own_only=False):
    """Carries out the action of the showing object of `role` ("push button") named `name`, as a screen
    reader's user would; fails when there is none. With `own_only`, among the program's own objects."""
    completed = subprocess.run([sys.executable, "-c", _READER, str(pid)] + (["--own"] if own_only else [])
                               + [role, name], env=desktop.env, capture_output=True, text=True,
                               timeout=DEFAULT_TIMEOUT)
    if completed.stdout.strip() != "true":
        raise E2EFailure(f"no showing {role} named {name!r} to press: {completed.stdout}{completed.stderr}")
