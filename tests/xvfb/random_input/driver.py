"""The calculator on the display and the checks that tell it still works:
starts and quits, the action log, and the probe (the window manager's ping,
then back to the calculator and a typed digit that must show)."""

import json
import os
import subprocess
import time

from app import App, Fault, describe_status
from xsession import Desktop, wait_until

# Seconds the main window may take to answer the ping before it is called
# hung, after each action and in the probe (twice in a row there). A Debug
# build under AddressSanitizer is slow; a busy machine slower.
PING_SECONDS = 15
# Seconds a typed digit may take to show in the display.
DIGIT_SECONDS = 5
# The Tools and Display buttons of the calculator's bar, from the window's
# left edge, at the zoom of a first start on the test's 1366x768 screen (2x;
# the bar's text grows with the zoom). Edit sits between them, Help after.
TOOLS_X, DISPLAY_X = 27, 124
BAR_PICTURE_WIDTH = 150


class ActionLog:
    """One JSON object a line: the actions taken, and notes between them."""

    def __init__(self, path):
        self.path = path
        self.file = open(path, "w")
        self.started = time.monotonic()
        self.count = 0

    def action(self, action):
        self.count += 1
        self._write({"n": self.count, "t": round(time.monotonic() - self.started, 2), "do": action})

    def note(self, text):
        self._write({"t": round(time.monotonic() - self.started, 2), "note": text})

    def _write(self, entry):
        self.file.write(json.dumps(entry, ensure_ascii=False) + "\n")
        self.file.flush()

    def close(self):
        self.file.close()


class Driver:
    def __init__(self, binary, home, out, log, verbose=False):
        self.desktop = Desktop()
        self.app = App(binary, home, out, verbose)
        self.out = out
        self.log = log
        self.verbose = verbose
        self.main = None
        self.calculator_bar = None   # the ink columns of the calculator's bar, from the first start
        self.clipboard = None        # the xclip serving the clipboard text set from outside
        self.quit_asked = None       # how a quit was asked that has not happened yet
        # A click or key that may have chosen Quit (every Tools menu has
        # it), and how many more checks it excuses a quiet ending: the
        # calculator saves before it goes, so the end may come actions later.
        self.may_have_quit = None
        self.quit_checks = 0
        self.probes = 0

    def say(self, text):
        self.log.note(text)
        if self.verbose:
            print(text, flush=True)

    # ---- Starting and quitting ----

    def start(self):
        self.quit_asked = None
        self.main = self.app.start(self.desktop)
        self.say(f"started (pid {self.app.pid}): {self.main}")
        if self.calculator_bar is None:
            self.park_pointer()
            time.sleep(0.3)
            self.calculator_bar = self.bar_picture()

    def geometry(self):
        g = self.app.geometry(self.desktop)
        if g:
            self.main = g.window
        return g

    def quit(self, how):
        """Quits as asked (ctrl+q, close, sigterm) and checks the ending.
        Returns False when the calculator did not quit (a Qt dialog had the
        keyboard, say), which is not a fault by itself."""
        g = self.geometry()
        if how == "ctrl+q":
            self.desktop.key("ctrl+q")
        elif how == "close" and g:
            # openbox's close button: the title bar's right end.
            self.desktop.click(g.window.x + g.window.width - 10, g.window.y - g.window.frame_top // 2 - 1)
        else:
            how = "sigterm"
            self.app.terminate()
        self.quit_asked = how
        code = self.app.wait_exit(30 if how == "sigterm" else 15)
        if code is None:
            if how == "sigterm":
                self.fail_hang(f"the calculator did not end within 30 seconds of SIGTERM")
            self.say(f"{how} did not quit the calculator")
            return False
        self.app.finished(how)
        self.say(f"quit by {how}: status {describe_status(code)}")
        self.quit_asked = None
        return True

    def stop(self):
        """Quits at the end of a run: Ctrl+Q, else SIGTERM."""
        if not self.app.running():
            return
        self.recover()
        if not self.quit("ctrl+q"):
            self.quit("sigterm")

    def note_may_quit(self, how):
        """An action that may have chosen a Quit menu item."""
        self.may_have_quit, self.quit_checks = how, 4

    def check_alive(self, why):
        """After every action: no sanitizer report, no ending nobody asked
        for, and the main window still answers."""
        self.app.check_reports()
        code = self.app.exited()
        may_have_quit = self.may_have_quit if self.quit_checks > 0 else None
        self.quit_checks -= 1
        if self.quit_checks <= 0:
            self.may_have_quit = None
        if code is not None:
            self.may_have_quit, self.quit_checks = None, 0
            if self.quit_asked and code == 0:
                self.say(f"the calculator quit (asked by {self.quit_asked})")
                self.quit_asked = None
                return False
            if may_have_quit and code == 0:
                self.say(f"the calculator quit (by {may_have_quit}, which may have been Quit)")
                return False
            raise Fault("crash" if code != 0 else "exit",
                        f"the calculator ended with status {describe_status(code)} after {why}")
        if not self.answers(PING_SECONDS):
            self.app.check_reports()
            if self.app.exited() is not None:
                return self.check_alive(why)
            self.fail_hang(f"the main window stopped answering _NET_WM_PING after {why}")
        return True

    def answers(self, seconds):
        g = self.geometry()
        if not g:
            # Between two forms, or a moment after a zoom change: look again.
            time.sleep(0.5)
            g = self.geometry()
        if not g:
            return False
        return self.desktop.ping(g.window.id, seconds) or self.desktop.ping(g.window.id, seconds)

    def fail_hang(self, message):
        path = os.path.join(self.out, "hang-backtrace.txt")
        if self.app.backtrace(path):
            message += f" (every thread's stack: {path})"
        raise Fault("hang", message)

    # ---- The clipboard, set from outside ----

    def set_clipboard(self, text):
        self.drop_clipboard()
        try:
            self.clipboard = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"],
                                              stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL)
            self.clipboard.stdin.write(text.encode("utf-8", "surrogatepass"))
            self.clipboard.stdin.close()
        except OSError as e:
            self.say(f"xclip failed: {e}")
            self.clipboard = None
            return
        # xclip owns the selection once it has read its input.
        time.sleep(0.1)

    def drop_clipboard(self):
        if self.clipboard and self.clipboard.poll() is None:
            self.clipboard.terminate()
            self.clipboard.wait()
        self.clipboard = None

    # ---- The probe ----

    def park_pointer(self):
        """The pointer away from every window, so no button shows hovered."""
        self.desktop.move(self.desktop.width - 1, self.desktop.height - 1)

    def bar_picture(self):
        g = self.geometry()
        if not g:
            return frozenset()
        return self.desktop.ink_columns(g.window.x, g.window.y, BAR_PICTURE_WIDTH, g.bar)

    def bar_is_calculator(self):
        now = self.bar_picture()
        return len(now ^ self.calculator_bar) <= 2

    def display_picture(self, g):
        # The top of the client area: the X line in both layouts.
        return self.desktop.grab(g.left, g.top, g.width, 70 * g.zoom)

    def extra_windows_above(self):
        """The application's windows other than the main one that lie above
        it, as a user sees them: the ones to close."""
        windows = self.desktop.app_windows(self.app.pid)
        ids = [w.id for w in windows]
        main = self.main.id if self.main else None
        if main not in ids:
            return [w for w in windows if w.id != main]
        return [w for w in windows[ids.index(main) + 1:]]

    def recover(self, round_number=0):
        """Back to the calculator as a user would get there: Escape a few
        times and close what shows over it; from the second round on also
        the command bar's OK of a full-screen form, then Escape, or Return
        (the editor leaves an invalid program only when its alert is
        answered OK); in the last, a click on the form's empty bottom edge
        first (a form whose keys went elsewhere takes them again)."""
        self.park_pointer()
        for _ in range(3):
            self.desktop.key("Escape")
            time.sleep(0.3)
        self.close_windows_above()
        if round_number >= 3 and not self.bar_is_calculator():
            g = self.geometry()
            if g:
                self.desktop.click(g.left + 2, g.top + g.height - 2)
                time.sleep(0.3)
                self.desktop.key("Escape")
                time.sleep(0.3)
        if round_number >= 1 and not self.bar_is_calculator():
            g = self.geometry()
            if g:
                self.say("probe: the command bar's OK")
                self.desktop.click(g.window.x + g.window.width - 20, g.window.y + g.bar // 2)
                time.sleep(0.5)
                self.park_pointer()
                self.desktop.key("Return" if round_number >= 2 else "Escape")
                time.sleep(0.5)
                self.close_windows_above()
        # The keyboard back on the calculator, as a click on its title would
        # give it; not while a window of its own still shows over it, which
        # that would bury under it.
        if self.main and not self.extra_windows_above():
            self.desktop.activate(self.main.id)
        time.sleep(0.3)

    def close_windows_above(self):
        """Escape to each window over the main one; Return (its default
        button) to one that stays, as a box without a Cancel does."""
        for window in self.extra_windows_above()[:4]:
            self.say(f"probe: closing {window}")
            for key in ("Escape", "Return"):
                if window.managed:
                    self.desktop.activate(window.id)
                    time.sleep(0.3)
                self.desktop.key(key)
                time.sleep(0.5)
                if all(w.id != window.id for w in self.extra_windows_above()):
                    break
                self.say(f"probe: {key} left {window} open")

    def digit_shows(self):
        """Types 1 and waits for the display to change; failing that, after
        Escape, 0 (in binary with a one-bit word and X = 1, a keyed 1 looks
        like X and a second one does not fit). Escape then drops the number
        keyed."""
        g = self.geometry()
        if not g:
            return False
        changed = False
        for digit in ("1", "0"):
            before = self.display_picture(g)
            self.desktop.key(digit)
            if wait_until(DIGIT_SECONDS, lambda: self.display_picture(g) != before, 0.1):
                changed = True
                break
            self.desktop.key("Escape")
            time.sleep(0.3)
        self.desktop.key("Escape")
        self.desktop.key("Escape")
        time.sleep(0.2)
        return changed

    def probe(self, why):
        """Fails unless the main window answers the ping and, back on the
        calculator, a typed digit shows and the bar is the calculator's."""
        self.desktop.drain()
        if not self.check_alive(why):
            return False
        if self.verbose:
            # What the random input had reached, for people to look at.
            self.probes += 1
            self.desktop.screenshot(os.path.join(self.out, f"probe-{self.probes:03d}.png"))
        bar_ok = digit_ok = False
        rounds = 4
        for round_number in range(rounds):
            self.recover(round_number)
            if not self.check_alive(f"{why} (recovering)"):
                return False
            bar_ok = self.bar_is_calculator()
            # Another screen's bar: the next round tries harder; the last
            # one tells a wrong bar from a screen that cannot be left.
            if bar_ok or round_number == rounds - 1:
                digit_ok = self.digit_shows()
                if bar_ok and digit_ok:
                    return True
                # The later rounds only differ off the calculator's screen.
                if bar_ok and round_number >= 1:
                    break
        windows = ", ".join(map(repr, self.desktop.app_windows(self.app.pid)))
        if digit_ok:
            raise Fault("wrong bar", f"after {why}: the calculator takes digits but its command bar is not "
                                     f"the calculator's (Tools, Display); windows: {windows}")
        if bar_ok:
            raise Fault("unresponsive", f"after {why}: the calculator shows, but a digit typed on it does not "
                                        f"(the main window answers the ping); windows: {windows}")
        raise Fault("stuck", f"after {why}: no way back to the calculator (Escape, closing what shows over "
                             f"it, the bar's OK with Escape or Return, a click on the form's edge); "
                             f"windows: {windows}")
