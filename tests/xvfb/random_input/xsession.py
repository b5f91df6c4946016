"""An X display to drive the calculator on: Xvfb with openbox, input through
XTEST, windows found and measured through the X protocol, screen grabs for
comparisons and screenshots for people.

Everything here talks to the X server through python-xlib on one connection;
only the screenshots kept for people shell out to ImageMagick's import.
"""

import os
import select
import subprocess
import tempfile
import time

from Xlib import X, XK, display as xdisplay, error as xerror, protocol
from Xlib.ext import xtest


class DisplayError(Exception):
    pass


def wait_until(seconds, check, interval=0.05):
    """Polls check() until it returns something true, for at most seconds."""
    end = time.monotonic() + seconds
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() >= end:
            return value
        time.sleep(interval)


class XServer:
    """Xvfb on a free display (or the one asked for) with openbox managing it."""

    def __init__(self, size, workdir, number=None):
        self.size = size
        self.workdir = workdir
        self.number = number
        self.xvfb = None
        self.wm = None
        self.name = None

    def start(self):
        log = open(os.path.join(self.workdir, "xvfb.log"), "ab")
        screen = ["-screen", "0", f"{self.size}x24", "-nolisten", "tcp"]
        if self.number is not None:
            self.xvfb = subprocess.Popen(["Xvfb", f":{self.number}"] + screen, stdout=log, stderr=log)
            self.name = f":{self.number}"
        else:
            # Xvfb picks a free display and writes its number to the pipe.
            read_end, write_end = os.pipe()
            self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end)] + screen,
                                         stdout=log, stderr=log, pass_fds=(write_end,))
            os.close(write_end)
            ready, _, _ = select.select([read_end], [], [], 15)
            number = os.read(read_end, 32).decode().strip() if ready else ""
            os.close(read_end)
            if not number:
                raise DisplayError("Xvfb did not start (see xvfb.log)")
            self.name = f":{number}"
        os.environ["DISPLAY"] = self.name
        if not wait_until(15, self._answers):
            raise DisplayError(f"no X server answers on {self.name}")
        if self.xvfb.poll() is not None:
            raise DisplayError(f"Xvfb could not start on {self.name} (is it taken?)")
        wm_log = open(os.path.join(self.workdir, "openbox.log"), "ab")
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=wm_log, stderr=wm_log)
        if not wait_until(15, self._wm_running):
            raise DisplayError("openbox did not start")

    def _answers(self):
        return subprocess.call(["xprop", "-root"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL) == 0

    def _wm_running(self):
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True)
        return "window id" in out.stdout

    def stop(self):
        for process in (self.wm, self.xvfb):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.wm = self.xvfb = None


class Window:
    """A top-level window as the driver sees it: id, place and size on the
    screen (without the window manager's frame), title and how it is shown."""

    def __init__(self, wid, x, y, width, height, title, managed, frame_top, dialog=False):
        self.id = wid
        self.x, self.y, self.width, self.height = x, y, width, height
        self.title = title
        self.managed = managed      # a window openbox frames (not a pop-up menu)
        self.frame_top = frame_top  # the height of openbox's title bar above it
        self.dialog = dialog        # a toolkit dialog (the calculator's own are frameless windows)

    def __repr__(self):
        kind = "window" if self.managed else "pop-up"
        return f"{kind} {self.id:#x} '{self.title}' {self.width}x{self.height}+{self.x}+{self.y}"


class Desktop:
    """One connection to the X server: input, windows, grabs and the ping."""

    def __init__(self):
        self.d = xdisplay.Display()
        self.screen = self.d.screen()
        self.root = self.screen.root
        if not self.d.has_extension("XTEST"):
            raise DisplayError("the X server has no XTEST extension")
        # The ping's answer comes back to the root window with the structure
        # notification mask.
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        self.atoms = {}
        self.width = self.screen.width_in_pixels
        self.height = self.screen.height_in_pixels
        self._ping_stamp = 1
        self._shift = self.d.keysym_to_keycode(XK.XK_Shift_L)

    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = self.d.intern_atom(name)
        return self.atoms[name]

    # ---- Windows ----

    def _property(self, window, name, kind=X.AnyPropertyType):
        try:
            value = window.get_full_property(self.atom(name), kind)
        except xerror.XError:
            return None
        return value.value if value else None

    def _title(self, window):
        try:
            name = self._property(window, "_NET_WM_NAME")
            if name is None:
                name = window.get_wm_name()
        except xerror.XError:
            return ""
        if isinstance(name, bytes):
            name = name.decode("utf-8", "replace")
        return name or ""

    def _is_app(self, window, pid):
        window_pid = self._property(window, "_NET_WM_PID")
        if window_pid is not None and len(window_pid):
            return int(window_pid[0]) == pid
        try:
            wm_class = window.get_wm_class()
        except xerror.XError:
            return False
        return bool(wm_class) and "numbrel" in wm_class

    def _describe(self, window, managed):
        try:
            attributes = window.get_attributes()
            if attributes.map_state != X.IsViewable:
                return None
            geometry = window.get_geometry()
            place = window.translate_coords(self.root, 0, 0)
        except xerror.XError:
            return None
        frame_top = 0
        extents = self._property(window, "_NET_FRAME_EXTENTS")
        if extents is not None and len(extents) == 4:
            frame_top = int(extents[2])
        types = self._property(window, "_NET_WM_WINDOW_TYPE")
        dialog = types is not None and self.atom("_NET_WM_WINDOW_TYPE_DIALOG") in list(types)
        return Window(window.id, -place.x, -place.y, geometry.width, geometry.height,
                      self._title(window), managed, frame_top, dialog)

    def app_windows(self, pid):
        """The application's visible top-level windows, bottom first in the
        stacking order: the managed ones, then its pop-ups (menus, which are
        not managed and lie above them)."""
        found = []
        stacking = self._property(self.root, "_NET_CLIENT_LIST_STACKING") or []
        for wid in stacking:
            window = self.d.create_resource_object("window", int(wid))
            if not self._is_app(window, pid):
                continue
            described = self._describe(window, True)
            if described:
                found.append(described)
        try:
            children = self.root.query_tree().children
        except xerror.XError:
            children = []
        for window in children:
            try:
                if not window.get_attributes().override_redirect:
                    continue
                wm_class = window.get_wm_class()
            except xerror.XError:
                continue
            if not wm_class or "numbrel" not in wm_class:
                continue
            described = self._describe(window, False)
            if described and described.width > 3 and described.height > 3:
                found.append(described)
        return found

    def find_main(self, pid, title="Numbrel Pro"):
        # The title may carry a note after the caption ("Numbrel Pro — Division by zero").
        for window in self.app_windows(pid):
            if window.managed and (window.title == title or window.title.startswith(title + " \u2014 ")):
                return window
        return None

    def window(self, wid):
        window = self.d.create_resource_object("window", wid)
        return self._describe(window, True)

    def active_window(self):
        value = self._property(self.root, "_NET_ACTIVE_WINDOW")
        return int(value[0]) if value is not None and len(value) else 0

    def activate(self, wid):
        """Asks the window manager to raise and focus a window, as a click on
        it would."""
        event = protocol.event.ClientMessage(
            window=self.d.create_resource_object("window", wid),
            client_type=self.atom("_NET_ACTIVE_WINDOW"),
            data=(32, [2, X.CurrentTime, 0, 0, 0]))
        self.root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.flush()

    # ---- The window manager's ping ----

    def ping(self, wid, seconds):
        """Sends _NET_WM_PING to a window and waits for its answer, which the
        toolkit gives from its event loop: False when none comes in time."""
        self._ping_stamp += 1
        stamp = self._ping_stamp
        window = self.d.create_resource_object("window", wid)
        event = protocol.event.ClientMessage(
            window=window, client_type=self.atom("WM_PROTOCOLS"),
            data=(32, [self.atom("_NET_WM_PING"), stamp, wid, 0, 0]))
        try:
            window.send_event(event, event_mask=0)
            self.d.flush()
        except xerror.XError:
            return False
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            select.select([self.d], [], [], 0.05)
            while self.d.pending_events():
                reply = self.d.next_event()
                if reply.type != X.ClientMessage or reply.client_type != self.atom("WM_PROTOCOLS"):
                    continue
                data = reply.data[1]
                if int(data[0]) == self.atom("_NET_WM_PING") and int(data[1]) == stamp:
                    return True
        return False

    def drain(self):
        """Drops the events this connection has queued (answers to openbox's
        own pings, notifications)."""
        while self.d.pending_events():
            self.d.next_event()

    # ---- Input ----

    def move(self, x, y):
        x = max(0, min(self.width - 1, int(x)))
        y = max(0, min(self.height - 1, int(y)))
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        self.d.sync()

    def click(self, x, y, button=1, count=1):
        self.move(x, y)
        for _ in range(count):
            xtest.fake_input(self.d, X.ButtonPress, button)
            xtest.fake_input(self.d, X.ButtonRelease, button)
        self.d.sync()

    def press_button(self, button, down):
        xtest.fake_input(self.d, X.ButtonPress if down else X.ButtonRelease, button)
        self.d.sync()

    def _keycode(self, name):
        """The key code for a keysym name and whether Shift types it."""
        keysym = XK.string_to_keysym(name)
        if keysym == 0 and len(name) == 1:
            keysym = ord(name)
        if keysym == 0:
            raise ValueError(f"unknown key {name!r}")
        codes = list(self.d.keysym_to_keycodes(keysym))
        if not codes:
            raise ValueError(f"no key types {name!r}")
        code, index = min(codes, key=lambda c: c[1])
        return code, index % 2 == 1

    def key(self, chord):
        """Presses and releases a chord such as "ctrl+q", "Return", "KP_Add"
        or "shift+Tab"; every key is let go again, Shift too."""
        if chord.endswith("++"):
            # "ctrl++" names the plus key.
            names = chord[:-2].split("+") + ["plus"]
        elif len(chord) == 1:
            names = [chord]
        else:
            names = chord.split("+")
        self._press([m.lower() for m in names[:-1]], names[-1])

    def _press(self, modifier_names, name):
        modifiers = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}
        held = [self.d.keysym_to_keycode(XK.string_to_keysym(modifiers[m])) for m in modifier_names]
        code, shifted = self._keycode(name)
        if shifted and self._shift not in held:
            held.append(self._shift)
        for c in held:
            xtest.fake_input(self.d, X.KeyPress, c)
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        for c in reversed(held):
            xtest.fake_input(self.d, X.KeyRelease, c)
        self.d.sync()

    def type_text(self, text, delay=0.02):
        for ch in text:
            name = {" ": "space", "\n": "Return", "\t": "Tab"}.get(ch, ch)
            try:
                self._press([], name)
            except ValueError:
                continue
            time.sleep(delay)

    def release_all(self):
        """Lets go of every key and button (a run stopped in the middle of a
        chord leaves nothing held)."""
        for button in (1, 2, 3):
            xtest.fake_input(self.d, X.ButtonRelease, button)
        for name in ("Control_L", "Shift_L", "Alt_L"):
            xtest.fake_input(self.d, X.KeyRelease, self.d.keysym_to_keycode(XK.string_to_keysym(name)))
        self.d.sync()

    # ---- The screen ----

    def grab(self, x, y, width, height):
        """The pixels of a screen rectangle, clipped to the screen, as bytes."""
        x0, y0 = max(0, int(x)), max(0, int(y))
        x1, y1 = min(self.width, int(x + width)), min(self.height, int(y + height))
        if x1 <= x0 or y1 <= y0:
            return b""
        image = self.root.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap, 0xFFFFFFFF)
        return bytes(image.data)

    def ink_columns(self, x, y, width, height, threshold=100):
        """The columns of a rectangle holding dark pixels (text), as offsets
        from x: a picture of what a bar shows that ignores its height."""
        data = self.grab(x, y, width, height)
        width = min(int(width), self.width - max(0, int(x)))
        if not data or width <= 0:
            return frozenset()
        stride = len(data) // max(1, min(int(height), self.height - max(0, int(y))))
        columns = set()
        for row in range(len(data) // stride):
            line = data[row * stride: row * stride + width * 4]
            for column in range(width):
                b, g, r = line[column * 4], line[column * 4 + 1], line[column * 4 + 2]
                if r < threshold and g < threshold and b < threshold:
                    columns.add(column)
        return frozenset(columns)

    def screenshot(self, path):
        """The whole screen as a PNG for people to look at."""
        try:
            subprocess.run(["import", "-window", "root", path], timeout=30,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except (OSError, subprocess.TimeoutExpired):
            pass

    def close(self):
        try:
            self.release_all()
            self.d.close()
        except Exception:
            pass


def private_home(parent):
    home = tempfile.mkdtemp(prefix="home-", dir=parent)
    os.chmod(home, 0o700)
    return home
