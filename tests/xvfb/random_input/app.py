"""The calculator's process under the sanitizers: started in a private home,
its main window found and measured, quit in the ways a user quits it, its
sanitizer reports collected."""

import glob
import os
import signal
import subprocess
import time

from xsession import wait_until

# The calculator's client area in device pixels in the default layout; the
# first start is always in it, which is how the command bar's height is
# measured.
DEFAULT_LAYOUT_HEIGHT = 271
SCREEN_WIDTH = 240
# Generous: a Debug build under AddressSanitizer starts and saves slowly, and
# the machine may be busy with other tests.
START_SECONDS = 90
QUIT_SECONDS = 30

SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")


class Fault(Exception):
    """A fault of the application: kind is one of "sanitizer", "crash",
    "exit", "hang", "unresponsive", "stuck", "wrong bar"."""

    def __init__(self, kind, message):
        super().__init__(f"{kind}: {message}")
        self.kind = kind
        self.message = message


class Geometry:
    """Where the calculator's parts are on the screen right now."""

    def __init__(self, window, zoom, bar):
        self.window = window
        self.zoom = zoom
        self.bar = bar                      # the command bar's height in screen pixels
        self.left = window.x
        self.top = window.y + bar           # the client area's top, below the bar
        self.width = window.width
        self.height = window.height - bar   # the client area's height

    def device(self, x, y):
        """The screen point of the middle of a device pixel."""
        return (self.left + x * self.zoom + self.zoom // 2, self.top + y * self.zoom + self.zoom // 2)


class App:
    def __init__(self, binary, home, out, verbose=False):
        self.binary = binary
        self.home = home
        self.out = out
        self.verbose = verbose
        self.process = None
        self.pid = None
        self.starts = 0
        self.bar_text = None    # the bar's own height at zoom 1, measured at the first start
        self.report_dir = os.path.join(out, "sanitizer")
        os.makedirs(self.report_dir, exist_ok=True)
        self.app_log = os.path.join(out, "app.log")

    def environment(self):
        env = dict(os.environ)
        for name in ("SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        report = os.path.join(self.report_dir, "report")
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_RUNTIME_DIR": self.home,
            "QT_QPA_PLATFORM": "xcb",
            "NO_AT_BRIDGE": "1",
            # Reports go to files checked after every action; a report ends
            # the process (abort_on_error=0 keeps the exit code ASan's own).
            "ASAN_OPTIONS": f"log_path={report}:halt_on_error=1:abort_on_error=0:detect_leaks=1:"
                            "handle_abort=1:allocator_may_return_null=0:print_summary=1",
            "LSAN_OPTIONS": f"suppressions={SUPPRESSIONS}:print_suppressions=0",
            "UBSAN_OPTIONS": f"log_path={report}:print_stacktrace=1:halt_on_error=1",
        })
        return env

    def start(self, desktop):
        if self.running():
            raise RuntimeError("the calculator is already running")
        self.starts += 1
        log = open(self.app_log, "ab")
        log.write(f"---- start {self.starts} ----\n".encode())
        log.flush()
        self.process = subprocess.Popen([self.binary], env=self.environment(), stdout=log, stderr=log,
                                        stdin=subprocess.DEVNULL, cwd=self.home)
        self.pid = self.process.pid
        main = wait_until(START_SECONDS, lambda: self.exited() is None and desktop.find_main(self.pid), 0.1)
        code = self.exited()
        if code is not None:
            self.check_reports()
            raise Fault("crash", f"the calculator ended with status {describe_status(code)} while starting")
        if not main:
            raise Fault("hang", f"the calculator's window did not show within {START_SECONDS} seconds")
        # The first paint and the window manager's frame settle.
        wait_until(10, lambda: desktop.ping(main.id, 2))
        desktop.activate(main.id)
        time.sleep(0.3)
        if self.bar_text is None:
            zoom = max(1, main.width // SCREEN_WIDTH)
            self.bar_text = max(1, main.height - DEFAULT_LAYOUT_HEIGHT * zoom)
        return main

    def running(self):
        return self.process is not None and self.process.poll() is None

    def exited(self):
        """None while running, else its exit status (negative: a signal)."""
        if self.process is None:
            return 0
        return self.process.poll()

    def bar_height(self, zoom):
        """The bar is whole device pixels tall: its height rounded up to the zoom."""
        return (self.bar_text + zoom - 1) // zoom * zoom

    def geometry(self, desktop):
        main = desktop.find_main(self.pid)
        if not main:
            return None
        zoom = max(1, main.width // SCREEN_WIDTH)
        return Geometry(main, zoom, min(self.bar_height(zoom), main.height))

    def wait_exit(self, seconds):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def terminate(self):
        os.kill(self.pid, signal.SIGTERM)

    def kill(self):
        """Ends a process that no longer answers (after the fault is recorded)."""
        if self.running():
            self.process.kill()
            self.process.wait()

    def finished(self, how):
        """Checks how a quit ended: status 0 and no sanitizer report."""
        code = self.exited()
        self.check_reports()
        if code != 0:
            raise Fault("crash", f"the calculator ended with status {describe_status(code)} after {how}")

    def reports(self):
        return sorted(p for p in glob.glob(os.path.join(self.report_dir, "report.*")) if os.path.getsize(p) > 0)

    def check_reports(self):
        found = self.reports()
        if not found:
            return
        # The process is still writing or ending; give it time to finish.
        if self.running():
            self.wait_exit(20)
        text = "\n".join(open(p, errors="replace").read() for p in found)
        first = next((line for line in text.splitlines() if "ERROR:" in line or "runtime error" in line),
                     text.splitlines()[0] if text else "")
        raise Fault("sanitizer", f"{first.strip()} (full report: {', '.join(found)})")

    def backtrace(self, path):
        """Every thread's stack of a process that stopped answering, when gdb
        is there to read it."""
        if not self.running():
            return False
        try:
            with open(path, "w") as out:
                subprocess.run(["gdb", "-p", str(self.pid), "-batch", "-nx", "-ex", "thread apply all bt"],
                               stdout=out, stderr=subprocess.STDOUT, timeout=120)
            return True
        except (OSError, subprocess.TimeoutExpired):
            return False


def describe_status(code):
    if code is None:
        return "still running"
    if code < 0:
        try:
            return f"signal {signal.Signals(-code).name}"
        except ValueError:
            return f"signal {-code}"
    return str(code)
