"""Listens on the accessibility bus as a screen reader does, and writes each focus, selection and name
event to standard output, one line each: the event's type, its first detail and its source's name as
read when the event came. A menu that shows (Qt's popup menus are not in the application's tree) is
written as "menu", 1 and the names of its items joined by "|". It prints "ready" once it is registered
(see tessarin_driver.Program)."""
import sys
import time

import pyatspi

EVENTS = ("focus:", "object:state-changed:focused", "object:state-changed:selected",
          "object:property-change:accessible-name", "object:children-changed", "object:state-changed:showing")
MENUS = (pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU)


def menu_items(menu):
    """The names of the menu's items, once they have stopped coming (Qt adds them after showing it)."""
    def read():
        names = []
        for i in range(menu.childCount):
            item = menu.getChildAtIndex(i)
            if item is not None and item.getRole() != pyatspi.ROLE_SEPARATOR:
                names.append((item.name or "").replace("\t", " "))  # an item's name may end in its shortcut
        return names
    names = read()
    for _ in range(20):
        time.sleep(0.05)
        again = read()
        if again == names:
            break
        names = again
    return names


def note(event):
    try:
        if event.type == "object:state-changed:showing":
            if event.detail1 and event.source.getRole() in MENUS:
                sys.stdout.write("menu\t1\t" + "|".join(menu_items(event.source)) + "\n")
                sys.stdout.flush()
            return
        name = event.source.name or ""
    except Exception:  # the source may be gone already
        name = ""
    sys.stdout.write(f"{event.type}\t{event.detail1}\t{name}\n")
    sys.stdout.flush()


pyatspi.Registry.registerEventListener(note, *EVENTS)
print("ready", flush=True)
pyatspi.Registry.start()
