"""Drives the real Quindle program from outside, over its automation connection.

The program is started with a port and a token in its environment, on a private session bus and
with its own home, configuration and data folders; the driver connects over loopback and sends one
JSON request per line, reading one JSON reply line per request. A step that does not hold yet is
retried by the program itself until the step's deadline, so the same step waits and asserts.

Standard library only: every script here runs on a bare machine with python3.

    with Program(quindle_binary) as app:
        app.ok({"op": "wait_for", "id": "home", "timeout_secs": 60})
        app.ok({"op": "tap", "id": f"tile_{home_order()[0]}"})
"""

import base64
import contextlib
import ctypes
import ctypes.util
import glob
import json
import math
import os
import re
import secrets
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import zlib

import atspi

TOKEN = "e2e-driver-token-5c81"

# How long the program may take to start listening (a cold start under a busy virtual display).
START_SECONDS = 90.0
# How long a window's captures must stay the same before it counts as at rest.
SETTLED_SECONDS = 0.5


class Profile:
    """Where a script's time goes, by step, when QUINDLE_E2E_PROFILE is set: printed as it ends."""

    def __init__(self):
        self.by_op = {}
        self.slow = []

    def record(self, step, reply, seconds):
        op = step.get("op", "?")
        count, total = self.by_op.get(op, (0, 0.0))
        self.by_op[op] = (count + 1, total + seconds)
        if seconds > 0.5:
            self.slow.append((seconds, json.dumps(step)[:120], bool(reply.get("ok"))))

    def report(self):
        print("profile: seconds by step (count, total)", file=sys.stderr)
        for op, (count, total) in sorted(self.by_op.items(), key=lambda item: -item[1][1]):
            print(f"  {op:24} {count:6} {total:8.2f}", file=sys.stderr)
        for seconds, text, ok in sorted(self.slow, reverse=True)[:25]:
            print(f"  slow {seconds:6.2f} ok={ok} {text}", file=sys.stderr)


PROFILE = Profile() if os.environ.get("QUINDLE_E2E_PROFILE") else None


# The program's key names as the X server names the keys.
X_KEYS = {
    "ArrowLeft": "Left", "ArrowRight": "Right", "ArrowUp": "Up", "ArrowDown": "Down",
    "Enter": "Return", "Escape": "Escape", "Backspace": "BackSpace", "Delete": "Delete",
    "Tab": "Tab", "Home": "Home", "End": "End", "PageUp": "Prior", "PageDown": "Next",
    " ": "space", "Space": "space",
}


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


# A point inside the program's window at its default size, clear of the header bar's buttons.
INSIDE_WINDOW = (360, 420)


def press_in_window(*keys):
    """Real key presses, to the window under the pointer (no window manager hands out focus). The
    X server hands them to the program in order; a key that opens a window of its own, which takes
    the keys after it, is the caller's to wait for (as a person waits to see the menu open)."""
    xdotool("mousemove", *map(str, INSIDE_WINDOW))
    for key in keys:
        xdotool("key", key)


def need_xdotool():
    if shutil.which("xdotool") is None:
        raise Skip("xdotool is not installed")


class _ClientMessage(ctypes.Structure):
    # Xlib's XClientMessageEvent with 32-bit data, padded to the size of an XEvent below.
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _xlib():
    """Xlib, with the calls every use here makes declared: opening and closing the display."""
    name = ctypes.util.find_library("X11")
    if name is None:
        raise Skip("libX11 is not installed")
    xlib = ctypes.CDLL(name)
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return xlib


def close_by_window_manager(window):
    """Asks the window to close as a window manager does for its title bar's close button: a
    WM_DELETE_WINDOW message of the WM_PROTOCOLS kind, sent to the window through the X server
    (there is no window manager here, and xdotool sends no such message)."""
    xlib = _xlib()
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_XEvent)]
    display = xlib.XOpenDisplay(None)
    assert display, f"cannot open the display {os.environ.get('DISPLAY')}"
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        assert xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event)), "the X server took no message"
    finally:
        # Closing the connection flushes the message to the server.
        xlib.XCloseDisplay(display)


class _XImage(ctypes.Structure):
    # The head of Xlib's XImage, up to the fields read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def window_pixels(window, x, y, width, height, step=1):
    """Rows of (r, g, b) of a box of the window as the X server holds it, in device pixels: what
    the screen shows, not a capture the program renders again (a 24-bit screen, 32 bits a pixel).
    With `step`, every step-th pixel of every step-th row: a whole 5K window is 14.7 million."""
    xlib = _xlib()
    xlib.XGetImage.restype = ctypes.POINTER(_XImage)
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                               ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    display = xlib.XOpenDisplay(None)
    assert display, f"cannot open the display {os.environ.get('DISPLAY')}"
    try:
        image = xlib.XGetImage(display, window, x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        assert image, f"the X server gave no image of {width}x{height} at ({x}, {y})"
        try:
            head = image.contents
            assert head.bits_per_pixel == 32 and head.byte_order == 0, "not a 32-bit little-endian image"
            raw = ctypes.string_at(head.data, head.bytes_per_line * head.height)
            stride = head.bytes_per_line
        finally:
            xlib.XDestroyImage(image)
    finally:
        xlib.XCloseDisplay(display)
    return [[(raw[at + 2], raw[at + 1], raw[at]) for at in range(row * stride, row * stride + 4 * width, 4 * step)]
            for row in range(0, height, step)]


def fill_screen(window, width, height):
    """Places the window over the whole screen, as a window manager maximises it (there is none
    here), and waits until the X server holds it at that size."""
    xdotool("windowmove", str(window), "0", "0")
    xdotool("windowsize", str(window), str(width), str(height))

    def filled():
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)],
                                  capture_output=True, text=True).stdout
        return f"WIDTH={width}" in geometry.split() and f"HEIGHT={height}" in geometry.split()

    assert wait_until(filled, 20), f"the window did not take {width}x{height}"


class StepFailed(AssertionError):
    """A step that was expected to succeed answered with an error."""


def listening_ports(pid):
    """The loopback TCP ports the process `pid` listens on, read from the system's socket tables.

    The program is given port 0 and the system binds it to a free port in the same call: a port
    chosen here and handed over could be taken meanwhile by another script's program, which would
    then answer this script, or refuse it for its token. The program reports its port nowhere, so
    it is found the way `ss -lp` finds it: the sockets among its open files that listen."""
    inodes = set()
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            with contextlib.suppress(OSError):
                target = os.readlink(f"/proc/{pid}/fd/{fd}")
                if target.startswith("socket:["):
                    inodes.add(target[len("socket:["):-1])
    except OSError:
        return []
    ports = []
    with open(f"/proc/{pid}/net/tcp") as table:
        next(table)
        for row in table:
            fields = row.split()
            local, state, inode = fields[1], fields[3], fields[9]
            # 0A is LISTEN; 0100007F is 127.0.0.1 as the kernel prints it.
            if state == "0A" and inode in inodes and local.startswith("0100007F:"):
                ports.append(int(local.split(":")[1], 16))
    return ports


class PrivateBus:
    """A session bus of its own, so the program neither meets nor disturbs another instance."""

    def __init__(self, folder):
        self.process = subprocess.Popen(
            ["dbus-daemon", "--session", "--print-address", "--nofork", f"--address=unix:dir={folder}"],
            # Services the daemon starts for the program inherit its error stream; one that outlives
            # the daemon must not hold the test runner's output open.
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        # The daemon prints its address once it listens.
        self.address = self.process.stdout.readline().decode().strip()
        if not self.address:
            self.close()
            raise RuntimeError("dbus-daemon printed no address")

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait()
        self.process.stdout.close()


# A warning or critical of GLib, GTK, GDK or Pango in the program's log is a fault of ours until shown
# otherwise (an object used after it was freed, a failed check on a widget): the script fails on it.
TOOLKIT_FAULT = re.compile(r"\b(?:GLib(?:-[A-Za-z]+)?|Gtk|Gdk|Pango)-(?:CRITICAL|WARNING) \*\*")
# Patterns of the few that come from the platform itself, not from the program, each with why it is
# harmless; none is known under the virtual display the scripts use.
TOOLKIT_FAULTS_ALLOWED = []


def toolkit_faults(text):
    """The lines of a program's log that report a toolkit warning or critical not allowed above."""
    return [line for line in text.splitlines()
            if TOOLKIT_FAULT.search(line) and not any(allowed.search(line) for allowed in TOOLKIT_FAULTS_ALLOWED)]


class ToolkitFault(AssertionError):
    """The program's log reported a GLib, GTK, GDK or Pango warning or critical."""


class LogTee:
    """Passes the program's error stream on to the script's as it comes, keeping the toolkit's
    warnings and criticals that it reports."""

    def __init__(self, stream):
        self.stream = stream
        self.faults = []
        self.thread = threading.Thread(target=self._pump, daemon=True)
        self.thread.start()

    def _pump(self):
        for line in iter(self.stream.readline, b""):
            sys.stderr.buffer.write(line)
            sys.stderr.buffer.flush()
            self.faults += toolkit_faults(line.decode(errors="replace"))
        self.stream.close()

    def finish(self):
        """The faults seen, once the stream has ended (or a few seconds on, when a process the
        program started still holds it open)."""
        self.thread.join(timeout=5)
        return list(self.faults)


# Where Debian keeps at-spi2-core's bus launcher.
BUS_LAUNCHERS = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")


class AccessibilityBus:
    """at-spi2-core's bus launcher on the private session bus: it runs the accessibility bus the
    program's toolkit exposes its widgets on, as on a desktop with a screen reader, and ends with
    the script. Its sockets lie in the script's folder."""

    def __init__(self, session_address, folder):
        launcher = next((path for path in BUS_LAUNCHERS if os.access(path, os.X_OK)), None)
        if launcher is None:
            raise Skip("at-spi2-core's bus launcher is not installed")
        runtime = tempfile.mkdtemp(prefix="a11y-", dir=folder)
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=session_address, XDG_RUNTIME_DIR=runtime)
        self.process = subprocess.Popen([launcher, "--launch-immediately"], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        preexec_fn=_end_with_parent)
        try:
            atspi.accessibility_bus_address(session_address)
        except BaseException:
            self.close()
            raise

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Connection:
    """One loopback connection to the program's automation server."""

    def __init__(self, port, token=TOKEN):
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.reader = self.sock.makefile("rb")
        self.token = token

    def send(self, step, token=None):
        line = json.dumps({"token": self.token if token is None else token, "step": step},
                          separators=(",", ":")) + "\n"
        self.sock.sendall(line.encode())

    def read_reply(self):
        """The next reply line as a dict; memory-watch samples are passed over. None at the end."""
        while True:
            line = self.reader.readline()
            if not line:
                return None
            reply = json.loads(line)
            if "memory_sample" not in reply:
                return reply

    def close(self):
        self.reader.close()
        self.sock.close()


class Program:
    """The program under a private bus and private folders, with the automation server on.

    `data_dir` keeps the settings and saved games across starts: pass the same folder to a second
    Program to find what the first one stored.
    """

    def __init__(self, binary, data_dir=None, extra_env=None, connect=True, keep_log=False, preexec_fn=None,
                 accessibility_bus=False):
        self.binary = binary
        # With `accessibility_bus` the toolkit exposes the widgets on a real accessibility bus
        # (read with `accessibility_tree`), which costs the program time: only the scripts that
        # read roles ask for it.
        self.accessibility_bus = accessibility_bus
        self.a11y = None
        # Without a connection (or with `keep_log`) the program's error stream is kept in a file for
        # `log_text`.
        self.connect = connect
        self.keep_log = keep_log or not connect
        # Run in the child before the program starts (a resource limit, say).
        self.preexec_fn = preexec_fn
        self._own_dir = data_dir is None
        self.dir = data_dir or tempfile.mkdtemp(prefix="quindle-e2e-")
        self.extra_env = dict(extra_env or {})
        # The device pixels to one of the program's own: the toolkit's scale where it is fixed.
        self.scale = int(self.extra_env.get("GDK_SCALE", os.environ.get("GDK_SCALE", "1")) or 1)
        # A token of its own: were two programs of scripts running side by side ever handed the same
        # port, a script would be refused by the other program instead of driving it.
        self.token = f"{TOKEN}-{secrets.token_hex(8)}"
        self.process = None
        self.bus = None
        self.conn = None
        self.tee = None
        self.log_checked = False

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, kind, *exc):
        try:
            # A script that failed already fails for its own reason; the log's faults are shown.
            self.stop(check_log=kind is None)
        finally:
            if self._own_dir:
                shutil.rmtree(self.dir, ignore_errors=True)

    def start(self):
        bus_dir = tempfile.mkdtemp(prefix="bus-", dir=self.dir)
        self.bus = PrivateBus(bus_dir)
        if self.accessibility_bus:
            self.a11y = AccessibilityBus(self.bus.address, self.dir)
        self.port = None
        env = dict(os.environ)
        env.update({
            "DBUS_SESSION_BUS_ADDRESS": self.bus.address,
            "HOME": self.dir,
            "XDG_CONFIG_HOME": os.path.join(self.dir, "config"),
            "XDG_DATA_HOME": os.path.join(self.dir, "data"),
            "XDG_CACHE_HOME": os.path.join(self.dir, "cache"),
            "QEL_APP_ID": "org.tollivar.QuindleEndToEnd",
            "GSETTINGS_BACKEND": "memory",
            # No accessibility bus unless the script asks for one, which it then runs itself.
            "GTK_A11Y": "atspi" if self.accessibility_bus else "none",
            # The system chooses the port as the program binds it (see `listening_ports`).
            "QELSCRIPT_PORT": "0",
            "QELSCRIPT_TOKEN": self.token,
        })
        env.update(self.extra_env)
        self.token = env["QELSCRIPT_TOKEN"]
        log = subprocess.PIPE
        if self.keep_log:
            self.log_path = os.path.join(self.dir, "stderr.log")
            log = open(self.log_path, "wb")
        try:
            self.process = subprocess.Popen([self.binary], env=env, stdin=subprocess.DEVNULL, stderr=log,
                                            preexec_fn=self.preexec_fn)
        finally:
            if log is not subprocess.PIPE:
                log.close()
        self.tee = None if self.keep_log else LogTee(self.process.stderr)
        self.log_checked = False
        if self.connect:
            self.conn = self._connect()

    def log_text(self):
        """What the program wrote to its error stream so far (a Program started without connecting)."""
        with open(self.log_path, "rb") as log:
            return log.read().decode(errors="replace")

    def listening(self):
        """Whether the program listens on a loopback port (its automation server), which then is
        `port`."""
        ports = listening_ports(self.process.pid)
        if ports:
            self.port = ports[0]
        return bool(ports)

    def _connect(self):
        deadline = time.monotonic() + START_SECONDS
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"the program ended before it listened (exit {self.process.returncode})")
            if self.listening():
                return Connection(self.port, self.token)
            # Not listening yet: wait for the process a moment (it may also end meanwhile).
            try:
                self.process.wait(timeout=0.05)
            except subprocess.TimeoutExpired:
                pass
        raise RuntimeError(f"the program did not listen within {START_SECONDS} s")

    def stop(self, check_log=True):
        """Ends the program; fails when its log reported a toolkit warning or critical (shown
        only, with `check_log` false)."""
        if self.conn:
            self.conn.close()
            self.conn = None
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.a11y:
            self.a11y.close()
            self.a11y = None
        if self.bus:
            self.bus.close()
            self.bus = None
        faults = []
        if self.tee:
            faults, self.tee = self.tee.finish(), None
        elif self.keep_log and self.process and not self.log_checked:
            faults = toolkit_faults(self.log_text())
        self.log_checked = True
        if faults and check_log:
            raise ToolkitFault("the program's log reports: " + " | ".join(faults[:5]))
        if faults:
            print("the program's log reports: " + " | ".join(faults[:5]), file=sys.stderr)

    # Steps ---------------------------------------------------------------------------------------

    def step(self, step):
        """Sends one step and returns its reply."""
        started = time.monotonic()
        self.conn.send(step)
        reply = self.conn.read_reply()
        if reply is None:
            raise RuntimeError(f"the connection closed while waiting for {step}")
        if PROFILE:
            PROFILE.record(step, reply, time.monotonic() - started)
        return reply

    def ok(self, step):
        """Sends one step that must succeed; returns its reply."""
        reply = self.step(step)
        if not reply.get("ok"):
            raise StepFailed(f"{json.dumps(step)} -> {reply.get('error')!r}")
        return reply

    def unsupported(self, reply):
        """Whether a reply says the executor does not carry that step out."""
        return not reply.get("ok") and "is not supported" in (reply.get("error") or "")

    def wait_for(self, element_id, timeout=20):
        return self.ok({"op": "wait_for", "id": element_id, "timeout_secs": timeout})

    # Input as a person gives it ---------------------------------------------------------------
    # Taps, drags and keys go through the X server (XTest, by xdotool) into the window, the way a
    # person's mouse and keyboard reach the program: GTK's own recognisers, focus and key filters
    # decide what the program sees. The automation steps only read, wait and capture; `inject_tap`
    # and `inject_key` are for what cannot be done from outside.

    def windows(self):
        """The program's mapped top-level X windows, newest last."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), "--name", "."],
                               capture_output=True, text=True)
        return [int(window) for window in found.stdout.split()]

    def where(self, element_id, timeout=20):
        """(window, x, y, width, height): the element's place on its window's surface, once it has a
        frame, scrolled into the window with the mouse wheel when it lies below or above it."""
        deadline = time.monotonic() + timeout
        # A page or card still sliding in would be clicked where it is now, not where it comes to rest.
        self.step({"op": "wait_idle"})
        wheel_turns = 0
        last = None
        while True:
            reply = self.step({"op": "assert_frame", "id": element_id})
            data = reply.get("data") or {}
            # A frame read before the layout has placed a new card (or while it moves) is not where
            # the element comes to rest: two reads a moment apart must agree.
            place = tuple(round(data.get(k, 0), 1) for k in ("surface_x", "surface_y", "width", "height"))
            if place != last and time.monotonic() < deadline:
                last = place
                time.sleep(0.05)
                continue
            moving = abs(data.get("translation_x", 0)) > 0.5 or abs(data.get("translation_y", 0)) > 0.5
            # A layout the toolkit has not reached yet (a grid still being laid out at start) shows
            # the element where it was, not where it goes.
            moving = moving or data.get("placed") is False
            if reply.get("ok") and not moving:
                # A card still fading in takes no clicks yet: wait until it shows fully.
                shown = self.step({"op": "assert_displayed", "id": element_id, "opacity": 1.0, "tolerance": 0.02})
                error = shown.get("error") or ""
                moving = not shown.get("ok") and not self.unsupported(shown) and "displayed opacity" in error and \
                    "≠" in error
            if reply.get("ok") and "surface_x" in data and not (moving and time.monotonic() < deadline):
                window = self._window_of(data)
                if window is not None:
                    x, y, width, height = (data[k] for k in ("surface_x", "surface_y", "width", "height"))
                    below = y + height / 2 > data.get("surface_height", 1e9) - 4
                    above = y + height / 2 < data.get("content_y", 0)
                    if not (below or above) or wheel_turns >= 40:
                        return window, x, y, width, height
                    # A person turns the wheel over the list until the element shows.
                    self.move_to(window, x + width / 2, data.get("surface_height", 600) / 2)
                    xdotool("click", "5" if below else "4")
                    wheel_turns += 1
                    time.sleep(0.05)
                    continue
            if time.monotonic() > deadline:
                raise StepFailed(f"{element_id} has no place on screen: {reply.get('error') or data}")
            time.sleep(0.1)

    def _window_of(self, data):
        """The program's X window the element is in: of the mapped ones, the newest whose size is
        the element's surface's."""
        windows = self.windows()
        if len(windows) <= 1 or "surface_width" not in data:
            return windows[0] if windows else None
        for window in reversed(windows):
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)],
                                      capture_output=True, text=True).stdout
            size = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
            if (abs(float(size.get("WIDTH", 0)) - data["surface_width"] * self.scale) < 1.5 * self.scale and
                    abs(float(size.get("HEIGHT", 0)) - data["surface_height"] * self.scale) < 1.5 * self.scale):
                return window
        return windows[-1]

    def move_to(self, window, x, y):
        """Moves the X server's pointer to (x, y) of the window's surface, in the program's own
        pixels: the X server counts device pixels, `scale` of them to the program's one."""
        xdotool("mousemove", "--window", str(window), str(round(x * self.scale)), str(round(y * self.scale)))

    def point(self, element_id, fx=0.5, fy=0.5):
        """(window, x, y): the point at fractions fx, fy of the element's frame, on its window."""
        window, x, y, width, height = self.where(element_id)
        return window, round(x + fx * width), round(y + fy * height)

    def pointer_to(self, element_id, fx=0.5, fy=0.5, press=False, timeout=20):
        """Moves the X server's pointer over the element. For a press (`press`) at a point inside
        it, makes sure that the press reaches it: the program says what its toolkit would hit under
        the pointer, and a layout that moved meanwhile has the element found again."""
        deadline = time.monotonic() + timeout
        while True:
            window, x, y = self.point(element_id, fx, fy)
            self.move_to(window, x, y)
            if not (press and 0 < fx < 1 and 0 < fy < 1):
                return window
            reply = self.step({"op": "assert_frame", "id": element_id})
            over = (reply.get("data") or {}).get("pointer_over")
            if reply.get("ok") and over is not False:
                return window
            if time.monotonic() > deadline:
                raise StepFailed(f"a press at ({x}, {y}) would not reach {element_id}: "
                                 f"{reply.get('error') or reply.get('data')}")
            time.sleep(0.05)

    def tap(self, element_id, fx=0.5, fy=0.5, hold=0.0):
        """Clicks the element with the X server's pointer: at fractions fx, fy of its frame, the
        button held for `hold` seconds (a slow click)."""
        self.pointer_to(element_id, fx, fy)
        if hold > 0:
            xdotool("mousedown", "1")
            time.sleep(hold)
            xdotool("mouseup", "1")
        else:
            xdotool("click", "1")
        return {"ok": True}

    def click_at(self, element_id, x, y, hold=0.0):
        """Clicks at (x, y) in the element's own coordinates (pixels from its top-left corner), as
        the automation `tap` step's "at" names a point."""
        window, left, top, _, _ = self.where(element_id)
        self.move_to(window, left + x, top + y)
        if hold > 0:
            xdotool("mousedown", "1")
            time.sleep(hold)
            xdotool("mouseup", "1")
        else:
            xdotool("click", "1")

    def drag_at(self, element_id, start, end, steps=12, pause=0.015):
        """A press at `start`, a move in `steps` steps and a release at `end`, both (x, y) in the
        element's own coordinates, as the automation `drag` step's "from" and "to" name them."""
        window, left, top, _, _ = self.where(element_id)
        x0, y0 = left + start[0], top + start[1]
        x1, y1 = left + end[0], top + end[1]
        self.move_to(window, x0, y0)
        xdotool("mousedown", "1")
        for i in range(1, steps + 1):
            self.move_to(window, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
            time.sleep(pause)
        time.sleep(0.05)
        xdotool("mouseup", "1")

    def double_click(self, element_id, fx=0.5, fy=0.5):
        self.pointer_to(element_id, fx, fy, press=True)
        xdotool("click", "--repeat", "2", "--delay", "80", "1")

    def long_press(self, element_id, fx=0.5, fy=0.5, hold=1.0):
        """Holds the button down without moving: a long press."""
        return self.tap(element_id, fx, fy, hold)

    def drag(self, element_id, start, end, steps=12, pause=0.015, to_element=None):
        """Presses at `start` (fractions of the element's frame), moves in `steps` steps to `end`
        (fractions of `to_element`'s frame, or of the same element's) and releases there."""
        window, x0, y0 = self.point(element_id, *start)
        _, x1, y1 = self.point(to_element or element_id, *end)
        self.move_to(window, x0, y0)
        xdotool("mousedown", "1")
        for i in range(1, steps + 1):
            self.move_to(window, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
            time.sleep(pause)
        time.sleep(0.05)
        xdotool("mouseup", "1")

    def press(self, *keys, over=None, pause=0.05):
        """Real key presses, given by the program's key names ("ArrowLeft", "Enter", "f") or X key
        names ("ctrl+q"). Without a window manager the keyboard goes to the window under the pointer:
        the pointer is moved over `over` (an element id) first when one is given."""
        if over is not None:
            self.pointer_to(over)
        for key in keys:
            xdotool("key", "--clearmodifiers", X_KEYS.get(key, key))
            time.sleep(pause)

    def key(self, element_id, name):
        """Presses the key `name` with the real keyboard, the pointer over the element. The element
        must hold the focus, as it would for a person."""
        self.press(name, over=element_id)
        return {"ok": True}

    def inject_tap(self, element_id):
        """An automation tap, delivered to the element's handler past GTK's input: only for what the
        X server cannot reach."""
        return self.ok({"op": "tap", "id": element_id})

    def inject_key(self, element_id, name):
        return self.ok({"op": "key", "id": element_id, "key": name})

    def open_from_tile(self, game, shown):
        """Opens a game from its home tile ("tile_<game>") and waits until `shown` is on screen. The
        tile may lie below the window's edge: finding its place scrolls it into view."""
        self.where(f"tile_{game}", 60)
        self.tap(f"tile_{game}")
        self.wait_for(shown)

    def back_home(self, game, shown):
        """Waits until the home grid shows the game's tile ("tile_<game>") and `shown`, the game's
        screen, is gone. The home grid is there before the game's screen has finished leaving, and
        that screen stores its game as it goes."""
        self.where(f"tile_{game}")
        self.ok({"op": "assert_missing", "id": shown})

    def dismiss_card(self, card, button):
        """Waits for a card, closes it with its button and checks that it is gone."""
        self.wait_for(card)
        self.tap(button)
        self.ok({"op": "assert_missing", "id": card})

    def shows_text(self, element_id, text, wait):
        """Whether the element's text reads `text` within `wait` seconds."""
        return bool(self.step({"op": "assert_text", "id": element_id, "text": text, "timeout_secs": wait}).get("ok"))

    def shows_value(self, element_id, value, wait):
        """Whether the element's accessible value reads `value` within `wait` seconds. The program
        retries one assertion for its own few seconds, whatever the step asks: a longer wait asks
        again until it is over."""
        step = {"op": "assert_value", "id": element_id, "value": value}
        deadline = time.monotonic() + wait
        while True:
            if self.step(step).get("ok"):
                return True
            if time.monotonic() >= deadline:
                return False

    def audit(self, where):
        """What assistive technology is shown matches what the screen declared (passed over where the
        executor has no audit step)."""
        reply = self.step({"op": "a11y_audit"})
        if not self.unsupported(reply) and not reply.get("ok"):
            raise AssertionError(f"{where}: {reply.get('error')}")

    def read_number(self, element_id, expected=0):
        """The number an element reads out (a counter's accessible value).

        Asks whether it still reads `expected`, which is answered at once when it does; otherwise the
        program retries until the step's deadline and its refusal names the number it found."""
        reply = self.step({"op": "assert_value", "id": element_id, "value": expected})
        if reply.get("ok"):
            return expected
        error = reply.get("error") or ""
        found = re.search(r" probe text=.* value=(\S+) flag=(?:true|false)$", error)
        if not found:
            raise StepFailed(f"reading {element_id}: {error!r}")
        number = float(found.group(1))
        return int(number) if number.is_integer() else number

    def assert_native(self, element_id, **expected):
        """Checks what the element's native widget shows (text, number, checked, enabled, visible);
        each expectation must have been read from the widget, not left unread."""
        return self.ok({"op": "assert_native", "id": element_id, **expected})

    def mounted_ids(self):
        return self.ok({"op": "id_mounted"})["data"]

    def accessibility_tree(self):
        """What a screen reader meets now, read over AT-SPI (a Program started with
        `accessibility_bus`)."""
        tree = atspi.AccessibilityTree(self.bus.address)
        try:
            return tree.nodes()
        finally:
            tree.close()

    def accessibility_findings(self, where):
        """The controls a screen reader meets without a name, each said with `where`."""
        tree = atspi.AccessibilityTree(self.bus.address)
        try:
            return [f"{where}: {finding}" for finding in tree.findings()]
        finally:
            tree.close()

    def screenshot(self, name="shot"):
        """The window's pixels once it painted, decoded from the reply's PNG."""
        reply = self.ok({"op": "screenshot", "name": name, "timeout_secs": 20})
        return decode_png(base64.b64decode(reply["png_base64"]))

    def settled_screenshot(self, quiet=SETTLED_SECONDS, timeout=30):
        """The window once its captures have stayed the same for `quiet` seconds (animations
        finished). Two captures in a row are not enough: on a busy machine the frame clock can miss
        the moment between them, and a picture taken in the middle of a fade would pass for the rest."""
        last = self.screenshot()
        same_since = time.monotonic()
        deadline = same_since + timeout
        while time.monotonic() < deadline:
            current = self.screenshot()
            now = time.monotonic()
            if current != last:
                last, same_since = current, now
            elif now - same_since >= quiet:
                return current
        raise AssertionError("the window never settled")


def decode_png(data):
    """(width, height, raw scanlines) of a PNG: enough to compare two captures and to check size."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, width, height, idat = 8, 0, 0, b""
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    return width, height, zlib.decompress(idat)


def pixels(png):
    """(width, height, rows of (r, g, b)) of a PNG capture (8-bit RGB or RGBA, not interlaced)."""
    width, height, raw = decode_png(png)
    rows, bpp = unfiltered((width, height, raw), height, width)
    return width, height, [[tuple(line[i:i + 3]) for i in range(0, len(line), bpp)] for line in rows]


def unfiltered(shot, bottom, right):
    """The pixel rows of a screenshot (width, height, raw scanlines) above `bottom`, PNG filters
    undone for the pixels left of `right`: a pixel's filter reads only those above and left of it."""
    width, height, raw = shot
    stride = len(raw) // height
    bpp = (stride - 1) // width
    end = min(right, width) * bpp
    rows, previous = [], bytearray(end)
    for y in range(min(bottom, height)):
        kind, line = raw[y * stride], bytearray(raw[y * stride + 1:y * stride + 1 + end])
        for x in range(len(line)):
            a = line[x - bpp] if x >= bpp else 0
            b = previous[x]
            c = previous[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return rows, bpp


# The shell's table of the games' routes and of the home grid's order.
GAMES_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "include", "quindle",
                           "games.hpp")


def home_order():
    """The ids of every game, built or a stand-in, in the order of the home grid's tiles (the first
    tile first), read from the shell's table so that a script of the shell's names no game."""
    with open(GAMES_TABLE, encoding="utf-8") as table:
        order = re.search(r"kHomeOrder = \{(.*?)\};", table.read(), re.S)
    assert order, f"no home order in {GAMES_TABLE}"
    return re.findall(r"GameKind::(\w+)", order.group(1))


@contextlib.contextmanager
def data_folder(game):
    """A data folder of the script's own, shared by the program runs that restore one another's
    state, and removed afterwards."""
    data = tempfile.mkdtemp(prefix=f"quindle-e2e-{game}-")
    try:
        yield data
    finally:
        shutil.rmtree(data, ignore_errors=True)


def wait_until(check, seconds=10):
    """Whether `check()` holds within `seconds` on the monotonic clock, asked every tenth of a second."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if check():
            return True
        time.sleep(0.1)
    return check()


# The preference store ---------------------------------------------------------------------------

def unescape(text):
    """A key or value of the preference store's key=value lines, its escapes undone (\\e is "=")."""
    out = []
    chars = iter(text)
    for char in chars:
        if char != "\\":
            out.append(char)
            continue
        following = next(chars, "")
        out.append({"e": "=", "n": "\n", "r": "\r"}.get(following, following))
    return "".join(out)


def stored_text(data, key):
    """The text the program stored under `key` in its preference store, in the data folder a Program
    was given; None when nothing is stored under it."""
    for path in sorted(glob.glob(os.path.join(data, "config", "*", "preferences.store"))):
        try:
            with open(path, encoding="utf-8", newline="\n") as file:
                lines = file.read().split("\n")
        except (OSError, UnicodeDecodeError):
            continue
        for line in lines:
            name, equals, value = line.removesuffix("\r").partition("=")
            if equals and unescape(name) == key:
                return unescape(value)
    return None


def stored(data, key):
    """The JSON document the program stored under `key` (a saved game, a best score), or None."""
    text = stored_text(data, key)
    return None if text is None else json.loads(text)


def stored_when(data, key, check, seconds=5):
    """The document stored under `key` once `check(document)` holds, or the last one read. The
    running program writes its store on a thread of its own a moment after each change, so a read
    while it runs waits for the change to reach the file."""
    wait_until(lambda: check(stored(data, key)), seconds)
    return stored(data, key)


# Resizes under load ----------------------------------------------------------------------------------

# The window sizes a resize goes through in turn, from and back to a large screen's.
RESIZE_SEQUENCE = [(1920, 1080), (1280, 800), (800, 600), (1920, 1080)]
# The screen those sizes fit on.
LARGE_SCREEN = "1920x1200x24"


class BusyCores:
    """Loops that keep `count` processors busy, and the processors a program run beside them is
    held to, so that it shares them with the loops: a machine under load, as the continuous
    integration's two busy cores are. Ended, by their own ids, when the block ends."""

    def __init__(self, count=2):
        allowed = sorted(os.sched_getaffinity(0))
        start = secrets.randbelow(len(allowed))
        self.cpus = {allowed[(start + i) % len(allowed)] for i in range(min(count, len(allowed)))}
        self.loops = []

    def pin(self):
        """For Program's `preexec_fn`: the program runs on the busy processors only."""
        os.sched_setaffinity(0, self.cpus)

    def __enter__(self):
        for cpu in sorted(self.cpus):
            self.loops.append(subprocess.Popen(
                [sys.executable, "-c", "while True: pass"], stdin=subprocess.DEVNULL,
                preexec_fn=lambda cpu=cpu: (os.sched_setaffinity(0, {cpu}), _end_with_parent())))
        return self

    def __exit__(self, *exc):
        for loop in self.loops:
            loop.terminate()
        for loop in self.loops:
            loop.wait()


def cards_heard(app, card):
    """The players' cards a screen reader hears now, over AT-SPI: {name: number} of the nodes whose
    names match `card`, a pattern of a name and a number, each a group ("(Player 1|Computer) (\\d+)")."""
    return {found.group(1): int(found.group(2))
            for found in (re.fullmatch(card, node.name) for node in app.accessibility_tree()) if found}


def opened_with_cards_heard(app, game, card, heard, seconds=10):
    """Opens `game` from its tile, closes its rules by their Done ("<game>_help_done") and waits until
    the cards a screen reader hears (`cards_heard` of `card`) are `heard`; answers them."""
    app.open_from_tile(game, f"{game}_board")
    app.dismiss_card("board_help_card", f"{game}_help_done")
    assert wait_until(lambda: cards_heard(app, card) == heard, seconds), cards_heard(app, card)
    return cards_heard(app, card)


def played_until_counted(app, card, play, turns):
    """Plays up to `turns` turns, each by `play()` (whether the turn was taken), until a card heard
    (`cards_heard` of `card`) counts more than 0; answers how many turns were taken and the cards
    heard then."""
    taken = 0
    for _ in range(turns):
        taken += play()
        if sum(cards_heard(app, card).values()) > 0:
            break
    return taken, cards_heard(app, card)


def heard_at_two_holds(binary, test, card):
    """Runs the registered check `test`, which holds its screen twice (at the start and once a score
    changed) and takes one shot, "scored", in a program on a real accessibility bus, with
    `cards_heard_while_a_check_holds`: the check passes, and what was heard at the holds is
    answered, ((cards, buttons) at the start, (cards, buttons) once scored)."""
    with Program(binary, accessibility_bus=True) as app:
        app.wait_for("home", 60)
        result, holds = cards_heard_while_a_check_holds(app, test, card)
        assert result["verdict"] == "pass", result
        assert result["shots"] == ["scored"], result
        print(f"heard at each hold: {[cards for cards, _ in holds]}")
        assert len(holds) == 2, holds
        # The run is over: the home screen is back.
        app.wait_for("home")
        return holds


def cards_heard_while_a_check_holds(app, test, card, seconds=150):
    """Runs the registered check `test` in the program while a reader in this process listens over
    AT-SPI. Each time the check holds its screen under a pause card for a reader, the reader reads
    the nodes whose names match `card` (a pattern of a name and a number, each a group) and the
    names of the push buttons, then presses the card's Resume through its first action, as a screen
    reader's "activate" does, which lets the check go on. Answers the check's result and what was
    heard at each hold: ({name: number}, [button names])."""
    answer = {}

    def ask():
        answer["report"] = app.ok({"op": "run_tests", "filter": [test], "shots": "always",
                                   "timeout_secs": seconds})["data"]

    running = threading.Thread(target=ask)
    running.start()
    holds = []
    tree = atspi.AccessibilityTree(app.bus.address)
    try:
        pressed = None
        while running.is_alive():
            nodes = tree.nodes()
            resume = next((node for node in nodes if node.name == "Resume" and node.role in atspi.BUTTON_ROLES),
                          None)
            if resume is None:
                pressed = None
                continue
            cards = {found.group(1): int(found.group(2))
                     for found in (re.fullmatch(card, node.name) for node in nodes) if found}
            # One reading a hold, once its cards are there; the same Resume is pressed once.
            if not cards or resume.path == pressed:
                continue
            holds.append((cards, [node.name for node in nodes if node.role in atspi.BUTTON_ROLES]))
            tree.do_action(resume, 0)
            pressed = resume.path
    finally:
        tree.close()
        running.join()
    [result] = answer["report"]["tests"]
    return result, holds


def accessible_name(app, prefix):
    """The accessible name, read over AT-SPI as a screen reader reads it, of the first node whose
    name starts with `prefix` (a status cell's caption); None when there is none."""
    tree = atspi.AccessibilityTree(app.bus.address)
    try:
        return next((node.name for node in tree.nodes() if node.name.startswith(prefix)), None)
    finally:
        tree.close()


def resize_while_playing(app, window, keys, read, rounds, late=0.12):
    """Plays a key, then within `late` seconds resizes the window (by the X server, as a person
    dragging its edge does) to the next size of RESIZE_SEQUENCE, takes two captures 0.1 s apart and
    reads the game with `read(app)`: `rounds` times through the sequence. Fails when a reading is
    lower than the one before (a score or a clock gone back); answers the readings, the one before
    the first key first. The keyboard goes to the window under the pointer, which is put back into
    the window at each size."""
    readings = [read(app)]
    turn = 0
    for _ in range(rounds):
        for width, height in RESIZE_SEQUENCE:
            xdotool("mousemove", "--window", str(window), str(width // 2), str(height // 2))
            xdotool("key", "--clearmodifiers", X_KEYS.get(keys[turn % len(keys)], keys[turn % len(keys)]))
            turn += 1
            time.sleep(secrets.randbelow(1000) / 1000 * late)
            xdotool("windowsize", str(window), str(width), str(height))
            for capture in range(2):
                if capture:
                    time.sleep(0.1)
                app.ok({"op": "screenshot", "name": f"resized-{width}x{height}", "timeout_secs": 20})
            readings.append(read(app))
    went_back = [(before, after) for before, after in zip(readings, readings[1:]) if after < before]
    assert not went_back, f"went back {went_back} in {readings}"
    return readings


# Frames --------------------------------------------------------------------------------------------

def holds(app, element, **expected):
    """Whether the frame check of `element` passes with these expectations (fields of assert_frame).

    A check that holds answers at once; one that fails is repeated by the program for the step's
    whole time (5 seconds) before it answers, so callers ask few questions that may fail."""
    step = {"op": "assert_frame", "id": element}
    step.update(expected)
    return bool(app.step(step).get("ok"))


def frame_within(app, element, field, low, high, relative_to=None):
    """Whether one field of the element's frame lies within low..high, on the framework's frame and
    on the native one alike: asked once, and answered at once when it does."""
    extra = {"relative_to": relative_to} if relative_to else {}
    return holds(app, element, **{field: (low + high) / 2, "tolerance": (high - low) / 2}, **extra)


# What one frame check costs, in seconds, when it passes and when it fails (its failure is final only
# once the step's time is up): the searches below spend passes to spare failures.
PASS_SECONDS = 0.002
FAIL_SECONDS = 5.1


def _cheapest_budget(cells):
    """(passes, failures): the budgets that tell apart `cells` places at the least cost in the worst
    case. With p passes and f failures left a search tells apart C(p + f, f) places."""
    best = None
    for failures in range(1, 16):
        passes = 0
        while math.comb(passes + failures, failures) < cells:
            passes += 1
        cost = passes * PASS_SECONDS + failures * FAIL_SECONDS
        if best is None or cost < best[0]:
            best = (cost, passes, failures)
    return best[1], best[2]


def _displayed_size(app, element, field, low, high, within):
    """A width or height as the displayed-state check sees it (the view's frame less what clips it),
    found by halving: that check answers a mismatch at once. None when it cannot tell."""

    def shown(value, tolerance):
        reply = app.step({"op": "assert_displayed", "id": element, field: value, "tolerance": tolerance})
        if reply.get("ok"):
            return "frame" not in ((reply.get("data") or {}).get("unread") or [])
        return None if app.unsupported(reply) or reply.get("retryable") else False

    if not shown((low + high) / 2, (high - low) / 2):
        return None
    while high - low > within:
        middle = (low + high) / 2
        answer = shown((low + middle) / 2, (middle - low) / 2)
        if answer is None:
            return None
        if answer:
            high = middle
        else:
            low = middle
    return (low + high) / 2


def measure(app, element, field, relative_to=None, low=-2048.0, high=2048.0, within=0.5):
    """The value of one field of an element's frame, to `within`, on which both the framework's and
    the native frame agree (the frame check passes there).

    A width or height is found through the displayed-state check, whose mismatches answer at once,
    and confirmed by one frame check; a place (or a size the window clips) by frame checks alone, in a
    search that spends cheap passes to spare the slow failures: two or three failures a field."""
    extra = {"relative_to": relative_to} if relative_to else {}
    # A page or card still moving in clips the view (and moves it): measured once it rests. A page
    # that never rests is measured as it is.
    app.step({"op": "wait_idle"})
    if field in ("width", "height") and not relative_to:
        value = _displayed_size(app, element, field, low, high, within)
        if value is not None and holds(app, element, **{field: value, "tolerance": 1}):
            return value
    assert frame_within(app, element, field, low, high, relative_to), \
        f"{element} {field} lies outside {low}..{high}, or its two frames disagree"
    passes, failures = _cheapest_budget(math.ceil((high - low) / within - 1e-9))
    while high - low > within and passes > 0 and failures > 0:
        cells = math.ceil((high - low) / within - 1e-9)
        # The passing side may hold as many places as the budget left after a pass tells apart.
        share = min(math.comb(passes - 1 + failures, failures), cells - 1)
        split = min(low + share * within, high)
        if holds(app, element, **{field: (low + split) / 2, "tolerance": (split - low) / 2}, **extra):
            high, passes = split, passes - 1
        else:
            low, failures = split, failures - 1
    value = (low + high) / 2
    # Both frames agree on it: the check holds at this value to the frame check's own tolerance.
    assert holds(app, element, **{field: value, "tolerance": 1}, **extra), f"{element} {field} near {value}"
    return value


def size(app, element):
    """(width, height) of an element in the window, as the frame check confirms them: quick, where
    a place takes a search of slow failing checks."""
    return tuple(measure(app, element, field, low=0.0) for field in ("width", "height"))


def frame(app, element):
    """(x, y, width, height) of an element in the window, measured through the frame check, on which
    the framework's frame and the native view's agree. Ask `size` when the place is not needed."""
    return tuple(measure(app, element, field, low=0.0 if field in ("width", "height") else -2048.0)
                 for field in ("x", "y", "width", "height"))


# Running the scripts -------------------------------------------------------------------------------

def _end_with_parent():
    """In the child, before it runs: the system ends it when the script ends, however it ends (a
    test runner that kills the script on its timeout leaves no screen behind)."""
    try:
        import ctypes
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


class VirtualDisplay:
    """A virtual X screen of the script's own, so that scripts run side by side without sharing a
    screen. The server picks a free display number itself and names it once it accepts clients. It
    never resets: a reset each time its last client leaves (a program stopped before the next one
    starts, an xdotool call) turns away a client that connects meanwhile."""

    def __init__(self, screen="1280x1024x24", patience=30.0):
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, preexec_fn=_end_with_parent)
        finally:
            os.close(write_end)
        number = b""
        deadline = time.monotonic() + patience
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise RuntimeError(f"Xvfb named no display within {patience} s")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise RuntimeError(f"Xvfb ended before it named a display (exit {self.process.poll()})")
                number += chunk
        except BaseException:
            self.close()
            raise
        finally:
            os.close(read_end)
        self.name = ":" + number.decode().strip()

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def own_display(screen="1280x1024x24"):
    """Starts a virtual screen for this script and points the programs it starts at it; None where
    Xvfb is missing, when the programs use the display the script was given."""
    if shutil.which("Xvfb") is None:
        return None
    display = VirtualDisplay(screen)
    os.environ["DISPLAY"] = display.name
    # The program must meet this screen, not a desktop session's.
    os.environ.pop("WAYLAND_DISPLAY", None)
    return display


SKIP_CODE = 77  # ctest's SKIP_RETURN_CODE for these scripts


class Skip(Exception):
    """The script cannot run here; the reason says why."""


def run(checks, screen="1280x1024x24"):
    """Runs each check(binary) in order and exits 0 when all pass, 77 when one was skipped, 1 else.

    The program's path comes as the first argument; the virtual screen is `screen` large.
    """
    if len(sys.argv) < 2:
        print(f"usage: {sys.argv[0]} PATH_TO_QUINDLE", file=sys.stderr)
        sys.exit(2)
    binary = sys.argv[1]
    if shutil.which("dbus-daemon") is None:
        print("SKIP: no dbus-daemon on this machine", file=sys.stderr)
        sys.exit(SKIP_CODE)
    display = own_display(screen)
    failed = skipped = passed = 0
    for check in checks:
        name = check.__name__
        started = time.monotonic()
        try:
            check(binary)
            passed += 1
            print(f"PASS {name}")
        except Skip as reason:
            skipped += 1
            print(f"SKIP {name}: {reason}")
        except Exception as error:  # noqa: BLE001 - every fault of a check is reported the same way
            failed += 1
            print(f"FAIL {name}: {type(error).__name__}: {error}")
        if PROFILE:
            print(f"  {name} took {time.monotonic() - started:.1f} s", file=sys.stderr)
    if display:
        display.close()
    if PROFILE:
        PROFILE.report()
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    sys.exit(1 if failed else (SKIP_CODE if skipped and not passed else 0))
