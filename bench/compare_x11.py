#!/usr/bin/python3
"""One size of the side-by-side run, inside a private X display (tests/e2e/run_x11.sh).

Lays a detailed background on the root window, then times the program and the peers. Times come
from X events: keys and buttons are sent with XTEST, and a figure ends when the MapNotify (or
UnmapNotify) of the window it waits for arrives. Peers are timed as whole processes. Writes one
JSON object to --out.
"""
import argparse
import json
import os
import resource
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display
from Xlib.ext import xtest
from Xlib.protocol import event as xevent

MAIN_TITLE = "Tovalin"
OVERLAY_TITLE = "ScreenWindow"


class Timeout(Exception):
    pass


class Session:
    """An X connection that watches every top-level window being mapped and unmapped."""

    def __init__(self):
        self.d = display.Display()
        self.screen = self.d.screen()
        self.root = self.screen.root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.sync()
        self.names = {}

    def name(self, win):
        wid = win.id
        if wid not in self.names:
            try:
                n = win.get_full_text_property(self.d.intern_atom("_NET_WM_NAME")) or win.get_wm_name()
            except Exception:  # the window may be gone already
                n = None
            if n:
                self.names[wid] = n
            return n
        return self.names[wid]

    def drain(self):
        while self.d.pending_events():
            self.d.next_event()

    def wait(self, kind, title, timeout=20.0):
        """Time of arrival of the next MapNotify/UnmapNotify of a window titled `title`."""
        deadline = time.monotonic() + timeout
        while True:
            while self.d.pending_events():
                e = self.d.next_event()
                t = time.monotonic()
                if e.type == kind and self.name(e.window) == title:
                    return t
            left = deadline - time.monotonic()
            if left <= 0:
                raise Timeout(f"no {'MapNotify' if kind == X.MapNotify else 'UnmapNotify'} of {title}")
            select.select([self.d.display.socket], [], [], left)

    def key(self, keysym_name):
        code = self.d.keysym_to_keycode(XK.string_to_keysym(keysym_name))
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        t = time.monotonic()
        self.d.flush()
        return t

    def move(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        self.d.sync()

    def button(self, press):
        xtest.fake_input(self.d, X.ButtonPress if press else X.ButtonRelease, 1)
        t = time.monotonic()
        self.d.flush()
        return t

    def window(self, title):
        for w in self.root.query_tree().children:
            if self.name(w) == title:
                a = w.get_attributes()
                if a.map_state == X.IsViewable:
                    g = w.get_geometry()
                    if g.width == 741 or title != MAIN_TITLE:
                        return w, g
        return None, None

    def close(self, win):
        """Asks the window to close, as a window manager's close button does."""
        proto = self.d.intern_atom("WM_PROTOCOLS")
        delete = self.d.intern_atom("WM_DELETE_WINDOW")
        ev = xevent.ClientMessage(window=win, client_type=proto, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        win.send_event(ev, event_mask=0)
        self.d.flush()


def set_background(sess, width, height, work):
    """A plasma fractal (ImageMagick) as the root window's background: much detail, like photos."""
    raw = os.path.join(work, "background.bgra")
    subprocess.run(["convert", "-size", f"{width}x{height}", "-seed", "7", "plasma:fractal", "-depth", "8",
                    f"bgra:{raw}"], check=True)
    data = open(raw, "rb").read()
    os.remove(raw)
    depth = sess.screen.root_depth
    pm = sess.root.create_pixmap(width, height, depth)
    gc = pm.create_gc()
    stride = width * 4
    rows = max(1, 200000 // stride)
    for y in range(0, height, rows):
        n = min(rows, height - y)
        pm.put_image(gc, 0, y, width, n, X.ZPixmap, depth, 0, data[y * stride:(y + n) * stride])
    sess.root.change_attributes(background_pixmap=pm)
    sess.root.clear_area(0, 0, 0, 0)
    sess.d.sync()


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_ms(pid):
    """User and system time of the whole process so far (finished threads included), in ms."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000.0 / os.sysconf("SC_CLK_TCK")


def median(xs):
    return statistics.median(xs) if xs else None


class Program:
    def __init__(self, args, work, service):
        self.args = args
        self.work = work
        self.service = service
        folder = os.path.join(work, "program")
        os.makedirs(folder, exist_ok=True)
        self.exe = os.path.join(folder, "Tovalin")
        if not os.path.exists(self.exe):
            shutil.copy(args.program, self.exe)
        self.cwd = os.path.join(work, "cwd")
        os.makedirs(self.cwd, exist_ok=True)
        self.proc = None

    def start(self):
        self.log = open(os.path.join(self.work, "program.log"), "ab")
        t0 = time.monotonic()
        self.proc = subprocess.Popen([self.exe, "--service", self.service], cwd=self.cwd, stdout=self.log,
                                     stderr=subprocess.STDOUT)
        return t0

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None


def start_service(args, work):
    data = os.path.join(work, "service-data")
    os.makedirs(data, exist_ok=True)
    p = subprocess.Popen([args.service, "--listen", "127.0.0.1:0", "--data", data], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True)
    line = p.stdout.readline()
    prefix = "tovalin-service listening on "
    if not line.startswith(prefix):
        raise RuntimeError("the service did not start")
    return p, line[len(prefix):].strip(), data


def stroke(sess, win, pick_pen):
    """A pen scribble across the picture (the Pen button stays down once pressed)."""
    pos = win.translate_coords(sess.root, 0, 0)
    ox, oy = -pos.x, -pos.y
    if pick_pen:
        sess.move(ox + 45, oy + 12)
        sess.button(True)
        sess.button(False)
        sess.d.sync()
        time.sleep(0.05)
    px, py = ox + 2 + 40, oy + 31 + 40
    sess.move(px, py)
    sess.button(True)
    for i in range(1, 9):
        sess.move(px + 30 * i, py + (15 if i % 2 else 0) + 10 * i)
    sess.button(False)
    sess.d.sync()
    time.sleep(0.05)


def tovalin_figures(sess, args, work, result):
    service, base, data = start_service(args, work)
    prog = Program(args, work, base)
    try:
        # Start-up: process start to the main window mapped; then it goes to the tray by itself.
        starts = []
        idle = []
        for _ in range(args.reps):
            sess.drain()
            t0 = prog.start()
            starts.append(sess.wait(X.MapNotify, MAIN_TITLE) - t0)
            sess.wait(X.UnmapNotify, MAIN_TITLE)
            time.sleep(1.5)
            idle.append(rss_kb(prog.proc.pid))
            prog.stop()
            time.sleep(0.2)
        result["start_to_window_ms"] = [s * 1000 for s in starts]
        result["idle_rss_kb"] = idle

        sess.drain()
        prog.start()
        sess.wait(X.MapNotify, MAIN_TITLE)
        sess.wait(X.UnmapNotify, MAIN_TITLE)
        time.sleep(1.5)
        result["idle_rss_before_captures_kb"] = rss_kb(prog.proc.pid)

        overlay, full, overlay_cpu, full_cpu = [], [], [], []
        pid = prog.proc.pid
        def press(title, times, cpus):
            time.sleep(0.3)
            sess.drain()
            c0 = cpu_ms(pid)
            t0 = sess.key("F7")
            times.append(sess.wait(X.MapNotify, title) - t0)
            time.sleep(0.1)
            cpus.append(cpu_ms(pid) - c0)

        for i in range(11):
            press(OVERLAY_TITLE, overlay, overlay_cpu)
            press(MAIN_TITLE, full, full_cpu)
            time.sleep(0.2)
            win, _ = sess.window(MAIN_TITLE)
            stroke(sess, win, i == 0)
            sess.close(win)
            sess.wait(X.UnmapNotify, MAIN_TITLE)
        result["hotkey_to_overlay_ms"] = [v * 1000 for v in overlay]
        result["second_press_to_window_ms"] = [v * 1000 for v in full]
        # CPU of the whole process from the key to 100 ms after the window showed (clock ticks).
        result["hotkey_cpu_ms"] = overlay_cpu
        result["second_press_cpu_ms"] = full_cpu
        time.sleep(1.5)
        result["rss_after_11_captures_kb"] = rss_kb(prog.proc.pid)

        def show_overlay():
            time.sleep(0.3)
            sess.drain()
            sess.key("F7")
            sess.wait(X.MapNotify, OVERLAY_TITLE)
            time.sleep(0.3)

        region = []
        for _ in range(args.reps):
            show_overlay()
            sess.move(100, 100)
            sess.button(True)
            sess.move(500, 400)
            sess.move(900, 700)
            time.sleep(0.2)
            sess.drain()
            t0 = sess.button(False)
            region.append(sess.wait(X.MapNotify, MAIN_TITLE) - t0)
            time.sleep(0.2)
            win, _ = sess.window(MAIN_TITLE)
            sess.close(win)
            sess.wait(X.UnmapNotify, MAIN_TITLE)
        result["region_click_to_window_ms"] = [v * 1000 for v in region]

        # "Send Image" of a full-screen picture: the click to the window leaving for the tray,
        # which it does once the service has the picture.
        uploads = []
        for _ in range(args.reps):
            show_overlay()
            sess.key("F7")
            sess.wait(X.MapNotify, MAIN_TITLE)
            time.sleep(0.3)
            win, _ = sess.window(MAIN_TITLE)
            pos = win.translate_coords(sess.root, 0, 0)
            sess.move(-pos.x + 425 + 37, -pos.y + 12)
            sess.button(True)
            sess.drain()
            t0 = sess.button(False)
            uploads.append(sess.wait(X.UnmapNotify, MAIN_TITLE) - t0)
        result["upload_click_to_tray_ms"] = [v * 1000 for v in uploads]
        stored = [f for _, _, fs in os.walk(data) for f in fs if f.endswith(".jpg")]
        result["distinct_uploads_stored"] = len(stored)
    finally:
        prog.stop()
        service.terminate()
        service.wait()


def peer_figures(args, work, result):
    out = os.path.join(work, "peer")
    os.makedirs(out, exist_ok=True)
    peers = {
        "scrot -q 100": lambda f: ["scrot", "-o", "-q", "100", f + ".jpg"],
        "maim": lambda f: ["maim", f + ".png"],
        "import -window root": lambda f: ["import", "-window", "root", f + ".png"],
        "flameshot full -p": lambda f: ["flameshot", "full", "-p", out],
    }
    figures = {}
    for name, make in peers.items():
        exe = make("x")[0]
        if not shutil.which(exe):
            figures[name] = {"error": f"{exe} is not installed"}
            continue
        walls, cpus, err = [], [], None
        for i in range(args.reps + 1):
            target = os.path.join(out, f"shot{i}")
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            t0 = time.monotonic()
            try:
                r = subprocess.run(make(target), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=30)
            except subprocess.TimeoutExpired:
                err = "did not finish within 30 s"
                break
            wall = time.monotonic() - t0
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            files = os.listdir(out)
            if r.returncode != 0 or not files:
                err = f"exit status {r.returncode}, no picture: " + r.stderr.decode(errors="replace").strip()[-200:]
                break
            for f in files:
                os.remove(os.path.join(out, f))
            if i == 0:
                continue  # warm-up
            walls.append(wall * 1000)
            cpus.append(((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)) * 1000)
        figures[name] = {"error": err} if err else {"wall_ms": walls, "cpu_ms": cpus}
    result["peers"] = figures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--service", required=True)
    ap.add_argument("--reps", type=int, default=7)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    sess = Session()
    w, h = sess.screen.width_in_pixels, sess.screen.height_in_pixels
    result = {"width": w, "height": h, "reps": args.reps}
    work = tempfile.mkdtemp(prefix="tovalin-compare.")
    try:
        set_background(sess, w, h, work)
        peer_figures(args, work, result)
        try:
            tovalin_figures(sess, args, work, result)
        except Timeout as e:
            result["error"] = str(e)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    with open(args.out, "w") as f:
        json.dump(result, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
