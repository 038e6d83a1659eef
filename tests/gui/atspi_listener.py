#!/usr/bin/python3
"""Listens on the AT-SPI bus as a screen reader does and prints what it hears, one JSON object a line.

Started by gui.tst_atspi. Lines on stdin are commands:
  (words separated by tabs)
  app NAME          prints {"event": "application", ...} once an application of that name is on the desktop
  press NAME ACTION runs the action named ACTION of the last window heard whose name is NAME
  press-child NAME CHILD ACTION  the same for its descendant named CHILD
  text APP NAME CALL OFFSET BOUNDARY  asks the object named NAME in the application APP for its text at, before
                    or after (CALL) OFFSET (a number, or "len": its length) by BOUNDARY (char, word-start,
                    word-end, sentence-start, sentence-end, line-start, line-end), as a screen reader's text navigation does
  find-deep APP NAME prints {"event": "found", ...} of the object named NAME anywhere in APP (a page's
                    content lies deep), or {"event": "found"} when there is none; the search goes at most
                    FIND_DEPTH levels down, through at most FIND_NODES objects and for at most FIND_SECONDS
  describe APP NAME prints {"event": "described", ...} of the object named NAME in the application APP
A notification heard appearing carries "spoken": what Orca 43 speaks of it (orca/formatting.py: role name, name,
then the unrelated labels or the description), as a list of pieces.
Focused objects are printed as {"event": "focus", ...}, with their text and value.
Prints {"event": "ready"} once its listeners are registered.
"""

import json
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Atspi.Action.get_action_name is deprecated, yet the bindings offer no other way to an action's name here.
warnings.filterwarnings("ignore", category=DeprecationWarning)

# The roles a screen reader announces when they appear.
ANNOUNCED_ROLES = (Atspi.Role.NOTIFICATION, Atspi.Role.ALERT)

# The bounds of find-deep: a page's tree is deep and wide, and a tree that changes as it is read could
# otherwise keep the search going.
FIND_DEPTH = 40
FIND_NODES = 5000
FIND_SECONDS = 5.0

notifications = {}
windows = {}
wanted_apps = set()


def emit(record):
    sys.stdout.write(json.dumps(record, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def role_name(accessible):
    return Atspi.role_get_name(accessible.get_role())


def action_names(accessible):
    if "Action" not in accessible.get_interfaces():
        return []
    return [Atspi.Action.get_action_name(accessible, i) for i in range(Atspi.Action.get_n_actions(accessible))]


def states(accessible):
    state_set = accessible.get_state_set()
    return sorted(Atspi.StateType(s).value_nick for s in state_set.get_states())


def describe(accessible, depth=0):
    record = {
        "role": role_name(accessible),
        "name": accessible.get_name(),
        "description": accessible.get_description(),
        "states": states(accessible),
        "actions": action_names(accessible),
    }
    interfaces = accessible.get_interfaces()
    if "Text" in interfaces:
        record["text"] = Atspi.Text.get_text(accessible, 0, -1)
        record["caret"] = Atspi.Text.get_caret_offset(accessible)
    if "Value" in interfaces:
        record["value"] = Atspi.Value.get_current_value(accessible)
    if depth < 4:
        children = (accessible.get_child_at_index(i) for i in range(accessible.get_child_count()))
        record["children"] = [describe(child, depth + 1) for child in children if child is not None]
    return record


def find(accessible, name, depth=0):
    # A label's buddy carries the label's text as its name; the buddy is meant.
    if accessible.get_name() == name and accessible.get_role() != Atspi.Role.LABEL:
        return accessible
    if depth >= 4:
        return None
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        found = find(child, name, depth + 1) if child is not None else None
        if found is not None:
            return found
    return None


def find_deep(accessible, name):
    # Breadth first, within FIND_DEPTH levels, FIND_NODES objects and FIND_SECONDS.
    deadline = time.monotonic() + FIND_SECONDS
    level, visited = [accessible], 0
    for _ in range(FIND_DEPTH + 1):
        below = []
        for node in level:
            visited += 1
            if visited > FIND_NODES or time.monotonic() > deadline:
                return None
            try:
                if node.get_name() == name and node.get_role() != Atspi.Role.LABEL:
                    return node
                below.extend(node.get_child_at_index(i) for i in range(node.get_child_count()))
            except GLib.Error:
                continue
        level = [node for node in below if node is not None]
        if not level:
            return None
    return None


def unrelated_labels(root):
    # Orca 43's script_utilities.unrelatedLabels(root, onlyShowing=True, minimumWords=1): the showing labels
    # below root that no relation ties to anything, past those named as root is, one of each name.
    labels = []

    def walk(node):
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is None or Atspi.StateType.SHOWING not in child.get_state_set().get_states():
                continue
            if child.get_role() in (Atspi.Role.LABEL, Atspi.Role.STATIC) and not child.get_relation_set():
                labels.append(child)
            walk(child)

    walk(root)
    root_name = root.get_name() or ""
    named = {}
    for label in labels:
        name = label.get_name() or ""
        if not name or name in (root_name, label.get_parent().get_name()) or root_name.find(name) >= 0:
            continue
        named.setdefault(name, label)
    return [label.get_name() for label in named.values()]


def spoken(notification):
    # Orca 43 speaks a notification that appears as
    # "roleName + labelOrName + pause + (expandedEOCs or unrelatedLabelsOrDescription)", and whatever else
    # of the notification it may speak (its description beside its labels, as operators heard it) is
    # listed too: a piece said twice shows as twice in the list.
    pieces = [role_name(notification)]
    if notification.get_name():
        pieces.append(notification.get_name())
    pieces.extend(unrelated_labels(notification))
    if notification.get_description():
        pieces.append(notification.get_description())
    return pieces


def find_in_app(app_name, name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == app_name:
            return find(app, name, -4)
    return None


def text_range(accessible, call, offset, boundary):
    if offset == "len":
        offset = Atspi.Text.get_character_count(accessible)
    calls = {
        "at": Atspi.Text.get_text_at_offset,
        "before": Atspi.Text.get_text_before_offset,
        "after": Atspi.Text.get_text_after_offset,
    }
    kind = getattr(Atspi.TextBoundaryType, boundary.upper().replace("-", "_"))
    result = calls[call](accessible, int(offset), kind)
    return {"event": "text", "text": result.content, "start": result.start_offset, "end": result.end_offset}


def report_apps():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() in wanted_apps:
            wanted_apps.discard(app.get_name())
            emit({"event": "application", "name": app.get_name(), "toolkit": app.get_toolkit_name()})


def on_event(event):
    source = event.source
    if source.path in windows:
        # A window heard before: what it was called then, even when it is gone by now.
        record = {"event": event.type, "detail1": event.detail1, "known": windows[source.path]}
    else:
        record = {"event": event.type, "detail1": event.detail1}
    try:
        if event.type == "object:state-changed:focused":
            if event.detail1:
                record.update(describe(source, 4))
                record["event"] = "focus"
                record["application"] = source.get_application().get_name()
                emit(record)
            return
        if event.type.startswith("object:children-changed"):
            if source.get_role() == Atspi.Role.DESKTOP_FRAME:
                report_apps()
            return
        # Top-level windows, and whatever announces itself wherever it is.
        parent = source.get_parent()
        if source.get_role() not in ANNOUNCED_ROLES and (
            parent is None or parent.get_role() != Atspi.Role.APPLICATION
        ):
            return
        record.update(describe(source))
        if source.get_role() in ANNOUNCED_ROLES and event.detail1:
            record["spoken"] = spoken(source)
        record["application"] = source.get_application().get_name()
        windows[source.path] = source.get_name()
        notifications[source.get_name()] = source
    except GLib.Error as error:
        if "known" not in record:
            return
        record["error"] = error.message
    emit(record)


def run_action(accessible, action_name):
    names = action_names(accessible) if accessible is not None else []
    if action_name not in names:
        return False
    return Atspi.Action.do_action(accessible, names.index(action_name))


def on_command(channel, condition):
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    words = line.rstrip("\n").split("\t")
    try:
        if words[0] == "app":
            wanted_apps.add(words[1])
            report_apps()
        elif words[0] == "press":
            done = run_action(notifications.get(words[1]), words[2])
            emit({"event": "pressed", "name": words[1], "action": words[2], "done": bool(done)})
        elif words[0] == "text":
            found = find_in_app(words[1], words[2])
            if found is None:
                emit({"event": "error", "type": "text", "message": "no object named " + words[2]})
            else:
                emit(text_range(found, words[3], words[4], words[5]))
        elif words[0] == "find-deep":
            desktop = Atspi.get_desktop(0)
            apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
            found = next((find_deep(a, words[2]) for a in apps if a is not None and a.get_name() == words[1]), None)
            emit({"event": "found", "role": role_name(found), "name": found.get_name()} if found else {"event": "found"})
        elif words[0] == "describe":
            found = find_in_app(words[1], words[2])
            emit(dict(describe(found, 4), event="described") if found is not None else {"event": "described"})
        elif words[0] == "press-child":
            parent = notifications.get(words[1])
            done = run_action(find(parent, words[2]) if parent is not None else None, words[3])
            emit({"event": "pressed", "name": words[2], "action": words[3], "done": bool(done)})
    except GLib.Error as error:
        emit({"event": "error", "type": words[0], "message": error.message})
    return True


Atspi.init()
listener = Atspi.EventListener.new(on_event)
# What Orca listens to for pop-ups: the showing state, new windows, and the announcement of newer toolkits.
for event_type in (
    "object:state-changed:showing",
    "object:state-changed:focused",
    "object:children-changed",
    "window:create",
    "object:announcement",
):
    listener.register(event_type)

loop = GLib.MainLoop()
stdin = GLib.IOChannel.unix_new(sys.stdin.fileno())
stdin.set_encoding("utf-8")
GLib.io_add_watch(stdin, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP, on_command)
emit({"event": "ready"})
loop.run()
