#!/usr/bin/python3
"""Desktop services for the end-to-end runs, on the session bus.

--notifications: a notification service (org.freedesktop.Notifications) that records every
    notification it is sent and, through its control interface org.tovalin.TestControl
    (Click, Expire, Dismiss with a notification id), acts as a user or a time-out would.
--watcher: a StatusNotifierItem watcher with a host (org.kde.StatusNotifierWatcher) that records
    the items registering with it.

Every event goes to the log file as one JSON object per line.
"""
import argparse
import json
import signal
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NOTIFY_NAME = "org.freedesktop.Notifications"
NOTIFY_PATH = "/org/freedesktop/Notifications"
CONTROL_IFACE = "org.tovalin.TestControl"
WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"


class Log:
    def __init__(self, path):
        self.path = path

    def write(self, **event):
        with open(self.path, "a", encoding="utf-8") as f:
            f.write(json.dumps(event, ensure_ascii=False) + "\n")


class Notifications(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, NOTIFY_PATH)
        self.log = log
        self.next_id = 1
        self.open = set()

    @dbus.service.method(NOTIFY_NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(NOTIFY_NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("tovalin-test", "tovalin", "1", "1.2")

    @dbus.service.method(NOTIFY_NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        nid = int(replaces_id) or self.next_id
        if not replaces_id:
            self.next_id += 1
        self.open.add(nid)
        self.log.write(event="notify", id=nid, app_name=str(app_name), app_icon=str(app_icon),
                       summary=str(summary), body=str(body), actions=[str(a) for a in actions],
                       timeout=int(timeout))
        return dbus.UInt32(nid)

    @dbus.service.method(NOTIFY_NAME, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        self.log.write(event="close-request", id=int(nid))
        self._close(int(nid), 3)

    @dbus.service.signal(NOTIFY_NAME, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass

    @dbus.service.signal(NOTIFY_NAME, signature="us")
    def ActionInvoked(self, nid, action_key):
        pass

    def _close(self, nid, reason):
        if nid in self.open:
            self.open.discard(nid)
            self.NotificationClosed(dbus.UInt32(nid), dbus.UInt32(reason))
            self.log.write(event="closed", id=nid, reason=reason)

    @dbus.service.method(CONTROL_IFACE, in_signature="u", out_signature="b")
    def Click(self, nid):
        nid = int(nid)
        if nid not in self.open:
            return False
        self.ActionInvoked(dbus.UInt32(nid), "default")
        self.log.write(event="clicked", id=nid)
        self._close(nid, 2)
        return True

    @dbus.service.method(CONTROL_IFACE, in_signature="u", out_signature="b")
    def Expire(self, nid):
        nid = int(nid)
        if nid not in self.open:
            return False
        self._close(nid, 1)
        return True

    @dbus.service.method(CONTROL_IFACE, in_signature="u", out_signature="b")
    def Dismiss(self, nid):
        nid = int(nid)
        if nid not in self.open:
            return False
        self._close(nid, 2)
        return True


class Watcher(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, WATCHER_PATH)
        self.log = log
        self.items = []

    @dbus.service.method(WATCHER_NAME, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # An item names its bus name, or its object path on the sender's connection.
        if service.startswith("/"):
            item = {"service": str(sender), "path": str(service)}
        else:
            item = {"service": str(service), "path": "/StatusNotifierItem"}
        self.items.append(item["service"] + item["path"])
        self.log.write(event="item-registered", **item)
        self.StatusNotifierItemRegistered(item["service"] + item["path"])

    @dbus.service.method(WATCHER_NAME, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        self.log.write(event="host-registered", service=str(service))

    @dbus.service.signal(WATCHER_NAME, signature="s")
    def StatusNotifierItemRegistered(self, item):
        pass

    @dbus.service.signal(WATCHER_NAME, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    # Properties are declared in the introspection data too: clients read them by name.
    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, in_signature="", out_signature="s",
                         path_keyword="object_path", connection_keyword="connection")
    def Introspect(self, object_path, connection):
        xml = super().Introspect(object_path, connection)
        props = ('<property name="RegisteredStatusNotifierItems" type="as" access="read"/>'
                 '<property name="IsStatusNotifierHostRegistered" type="b" access="read"/>'
                 '<property name="ProtocolVersion" type="i" access="read"/>')
        tag = '<interface name="%s">' % WATCHER_NAME
        return xml.replace(tag, tag + props, 1)

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        return self.GetAll(interface)[prop]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--notifications", action="store_true")
    parser.add_argument("--watcher", action="store_true")
    args = parser.parse_args()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    log = Log(args.log)
    keep = []
    if args.notifications:
        keep.append(Notifications(bus, log))
        keep.append(dbus.service.BusName(NOTIFY_NAME, bus, do_not_queue=True))
    if args.watcher:
        keep.append(Watcher(bus, log))
        keep.append(dbus.service.BusName(WATCHER_NAME, bus, do_not_queue=True))
    log.write(event="ready")

    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: loop.quit() or False)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
