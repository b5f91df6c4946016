"""Random input for the calculator on a real X display, under the sanitizers.

    random_input.py NUMBREL NUMBREL_CLI EXAMPLES_DIR OUT_DIR [options]

First the fixed sequences (each from a fresh start), then random clicks, keys,
menu commands, clipboard texts and restarts drawn from a seed. It fails on a
sanitizer report, a crash or an ending nobody asked for, a window that stops
answering the window manager's ping, a calculator that no longer takes a
typed digit once brought back to its screen, and a wrong command bar there.

SEED, ACTIONS and SECONDS in the environment stand for --seed, --actions and
--seconds. What happened is in OUT_DIR: actions.log (one JSON line an action),
app.log, sanitizer/report.*, failure-*.png and the homes the runs used.
"""

import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from actions import perform, random_action, restart_action  # noqa: E402
from app import Fault  # noqa: E402
from driver import ActionLog, Driver  # noqa: E402
from sequences import SEQUENCES  # noqa: E402
from xsession import DisplayError, XServer, private_home  # noqa: E402

# Seconds to let the calculator take in an action before the next one (the
# ping after each action waits for it besides).
SETTLE = 0.12


def options(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("app")
    p.add_argument("cli")
    p.add_argument("examples")
    p.add_argument("out")
    p.add_argument("--seed", type=int, default=int(os.environ["SEED"]) if os.environ.get("SEED") else None)
    p.add_argument("--actions", type=int, default=int(os.environ.get("ACTIONS", "250")),
                   help="random actions to take (default 250)")
    p.add_argument("--seconds", type=float, default=float(os.environ.get("SECONDS_LIMIT", "0")) or None,
                   help="stop the random part after this long, whatever --actions says")
    p.add_argument("--probe-every", type=int, default=25, help="actions between two probes (default 25)")
    p.add_argument("--restart-every", type=int, default=75, help="actions between two restarts (default 75)")
    p.add_argument("--random-only", action="store_true", help="skip the fixed sequences")
    p.add_argument("--sequences-only", action="store_true", help="skip the random part")
    p.add_argument("--sequence", action="append", help="run only this fixed sequence (may be repeated)")
    p.add_argument("--replay", help="take the actions of an actions.log instead of the seed's")
    p.add_argument("--shrink", action="store_true",
                   help="with --replay: look for a shorter list of its actions that fails the same way")
    p.add_argument("--display", type=int, help="the X display number (default: a free one)")
    p.add_argument("--size", default="1366x768")
    p.add_argument("--verbose", "-v", action="store_true",
                   help="print the notes of the action log, keep a screenshot of every probe")
    opts = p.parse_args(argv)
    for name in ("app", "cli", "examples", "out", "replay"):
        if getattr(opts, name):
            setattr(opts, name, os.path.abspath(getattr(opts, name)))
    return opts


class Run:
    def __init__(self, opts):
        self.opts = opts
        self.out = opts.out
        self.homes = os.path.join(self.out, "homes")
        self.template = None

    def fresh_home(self, name):
        """A private home with the example programs imported, as a user who
        has some function sets would have."""
        if self.template is None:
            self.template = os.path.join(self.homes, "template")
            os.makedirs(self.template, mode=0o700)
            env = dict(os.environ, HOME=self.template, ASAN_OPTIONS="detect_leaks=0")
            for name_ in sorted(os.listdir(self.opts.examples)):
                if name_.endswith(".nbr"):
                    subprocess.run([self.opts.cli, "import", os.path.join(self.opts.examples, name_)],
                                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # Program texts to import from the file dialog.
            shutil.copytree(self.opts.examples, os.path.join(self.template, "examples"))
        home = os.path.join(self.homes, name)
        shutil.copytree(self.template, home, symlinks=True)
        os.chmod(home, 0o700)
        return home

    def driver(self, name):
        out = os.path.join(self.out, name)
        os.makedirs(out, exist_ok=True)
        log = ActionLog(os.path.join(out, "actions.log"))
        return Driver(self.opts.app, self.fresh_home(name), out, log, self.opts.verbose)

    def report(self, driver, name, fault):
        shot = os.path.join(driver.out, "failure.png")
        driver.desktop.screenshot(shot)
        driver.log.note(f"FAULT {fault}")
        print(f"FAIL [{name}] {fault}")
        print(f"  actions: {driver.log.path} ({driver.log.count} actions)")
        print(f"  screen at the failure: {shot}")
        print(f"  the calculator's output: {driver.app.app_log}")
        for path in driver.app.reports():
            print(f"  sanitizer report: {path}")
            with open(path, errors="replace") as f:
                print("    " + "\n    ".join(f.read().splitlines()[:40]))

    def finish(self, driver):
        driver.desktop.release_all()
        driver.drop_clipboard()
        driver.app.kill()
        driver.desktop.close()
        driver.log.close()

    # ---- The fixed sequences ----

    def sequences(self):
        failed = []
        for name, what, steps in SEQUENCES:
            if self.opts.sequence and name not in self.opts.sequence:
                continue
            driver = self.driver(f"sequence-{name}")
            started = time.monotonic()
            try:
                driver.start()
                driver.log.action({"do": "sequence", "name": name})
                steps(driver)
                driver.probe(f"the sequence '{what}'")
                driver.stop()
                print(f"ok   [{name}] {what} ({time.monotonic() - started:.0f} s)")
            except Fault as fault:
                self.report(driver, name, fault)
                failed.append(name)
            finally:
                self.finish(driver)
        return failed

    # ---- The random part ----

    def seeded_actions(self, seed):
        """The seed's stream of actions: a restart every --restart-every."""
        rng = random.Random(seed)
        n = 0
        while True:
            n += 1
            yield restart_action(rng) if n % self.opts.restart_every == 0 else random_action(rng)

    def play(self, driver, actions, limit=None, deadline=None):
        """Takes the actions with the checks after each; raises Fault."""
        driver.start()
        taken = 0
        for action in actions:
            if limit is not None and taken >= limit:
                break
            if deadline is not None and time.monotonic() >= deadline:
                driver.say(f"time bound reached after {taken} actions")
                break
            taken += 1
            driver.log.action(action)
            what = f"action {taken} ({json.dumps(action, ensure_ascii=False)[:120]})"
            if action["do"] == "restart":
                if not driver.quit(action["how"]):
                    driver.recover()
                    if not driver.quit("ctrl+q"):
                        driver.quit("sigterm")
                driver.start()
                continue
            perform(driver, action)
            time.sleep(SETTLE)
            if not driver.check_alive(what):
                driver.start()
                continue
            if taken % self.opts.probe_every == 0:
                driver.probe(what)
        driver.probe(f"the last action ({taken})")
        driver.stop()
        return taken

    def random_part(self):
        seed = self.opts.seed if self.opts.seed is not None else random.SystemRandom().randrange(1, 2**31)
        if self.opts.replay:
            return self.replay()
        bound = f"for {self.opts.seconds:.0f} s" if self.opts.seconds else ""
        if not self.opts.seconds or self.opts.actions < 10**8:
            bound = f"ACTIONS={self.opts.actions} {bound}".strip()
        print(f"random input: SEED={seed} {bound}", flush=True)
        driver = self.driver("random")
        deadline = time.monotonic() + self.opts.seconds if self.opts.seconds else None
        started = time.monotonic()
        try:
            taken = self.play(driver, self.seeded_actions(seed), self.opts.actions, deadline)
            print(f"ok   [random] {taken} actions, {driver.app.starts} starts, SEED={seed} "
                  f"({time.monotonic() - started:.0f} s)")
            return []
        except Fault as fault:
            self.report(driver, "random", fault)
            print(f"  replay: SEED={seed} ACTIONS={driver.log.count} {replay_command(self.opts)}")
            print(f"  shorten: {replay_command(self.opts)} --replay {driver.log.path} --shrink")
            return ["random"]
        finally:
            self.finish(driver)

    # ---- Replaying and shortening an action log ----

    def replay(self):
        actions = [entry["do"] for entry in map(json.loads, open(self.opts.replay)) if "do" in entry
                   and entry["do"].get("do") != "sequence"]
        print(f"replay: {len(actions)} actions from {self.opts.replay}", flush=True)
        fault = self.trial(actions, "replay")
        if not fault:
            print("ok   [replay] no fault")
            return []
        if self.opts.shrink:
            self.shrink(actions, fault.kind)
        return ["replay"]

    def trial(self, actions, name):
        driver = self.driver(name)
        try:
            self.play(driver, actions)
            return None
        except Fault as fault:
            self.report(driver, name, fault)
            return fault
        finally:
            self.finish(driver)

    def shrink(self, actions, kind):
        """Delta debugging: drops chunks of actions while the run still fails
        the same way; each try is a fresh start in a fresh home."""
        chunks = 2
        tries = 0
        while len(actions) >= 2:
            size = max(1, len(actions) // chunks)
            reduced = False
            for start in range(0, len(actions), size):
                candidate = actions[:start] + actions[start + size:]
                tries += 1
                name = f"shrink-{tries}"
                fault = self.trial(candidate, name)
                shutil.rmtree(os.path.join(self.homes, name), ignore_errors=True)
                if fault and fault.kind == kind:
                    actions = candidate
                    chunks = max(chunks - 1, 2)
                    reduced = True
                    print(f"shrink: {len(actions)} actions still fail ({kind})", flush=True)
                    break
            if not reduced:
                if size == 1:
                    break
                chunks = min(len(actions), chunks * 2)
        path = os.path.join(self.out, "shortest-actions.log")
        with open(path, "w") as f:
            for n, action in enumerate(actions, 1):
                f.write(json.dumps({"n": n, "do": action}, ensure_ascii=False) + "\n")
        print(f"shrink: {len(actions)} actions after {tries} tries: {path}")


def replay_command(opts):
    """What runs the random part again (the script the README names)."""
    return "scripts/random_input.sh --random-only"


def stop_on_signal(number, frame):
    # SIGTERM (ctest's timeout, a user's kill) ends the run through the
    # cleanups: the calculator, openbox and Xvfb go with it.
    raise SystemExit(f"stopped by signal {number}")


def main(argv):
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(number, stop_on_signal)
    opts = options(argv)
    if opts.shrink and not opts.replay:
        print("--shrink needs --replay FILE", file=sys.stderr)
        return 2
    os.makedirs(opts.out, exist_ok=True)
    for entry in os.listdir(opts.out):
        path = os.path.join(opts.out, entry)
        shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
    server = XServer(opts.size, opts.out, opts.display)
    try:
        server.start()
    except DisplayError as e:
        print(f"FAIL: {e}")
        return 1
    failed = []
    try:
        print(f"display {server.name} ({opts.size}); output in {opts.out}", flush=True)
        run = Run(opts)
        if not opts.random_only and not opts.replay:
            failed += run.sequences()
        if not opts.sequences_only:
            failed += run.random_part()
    finally:
        server.stop()
    if failed:
        print(f"{len(failed)} failed: {', '.join(failed)}")
        return 1
    print("no fault found")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
