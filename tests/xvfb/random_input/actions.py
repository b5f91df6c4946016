"""Random actions: drawn from the seed alone, never from what the screen
shows, so one seed gives one stream of actions; each holds fractions and
picks that are resolved against the windows there are when it runs."""

import os
import time

from driver import DISPLAY_X, TOOLS_X
from xsession import wait_until

# Key chords: the calculator's keys, the ones every screen knows, function
# keys and the chords the desktop gives commands (Ctrl+Q is a quit and comes
# as its own action, and Alt+F4, openbox's close, too: both are restarts).
DIGITS = list("0123456789")
OPERATORS = ["KP_Add", "KP_Subtract", "KP_Multiply", "KP_Divide", "minus", "slash", "asterisk",
             "period", "comma", "KP_Decimal", "underscore"]
NAVIGATION = ["Return", "KP_Enter", "Escape", "BackSpace", "Tab", "shift+Tab", "Left", "Right", "Up",
              "Down", "Page_Up", "Page_Down", "Home", "End", "Insert", "Delete", "space"]
FUNCTION_KEYS = [f"F{n}" for n in range(1, 13)] + [f"shift+F{n}" for n in range(2, 8)]
LETTERS = list("abcdefsrxeg") + ["A", "S", "G"]
CHORDS = ["ctrl+c", "ctrl+v", "ctrl+comma", "ctrl++", "ctrl+minus", "ctrl+0", "ctrl+KP_Add",
          "ctrl+x", "ctrl+a", "ctrl+z", "alt+t", "alt+d", "ctrl+Return", "shift+Return"]
KEY_GROUPS = [(DIGITS, 30), (OPERATORS, 12), (NAVIGATION, 25), (FUNCTION_KEYS, 6), (LETTERS, 10),
              (CHORDS, 10)]

# Clipboard texts set from outside before a paste: numbers the calculator
# takes, and texts it must refuse without harm.
CLIPBOARD_TEXTS = [
    "42", "-3.25", "1e999", "-1e-999", "1E5", "0", "-0", "123,456.78", "1.234,5", "  7  ", "7\n", "1\n2\n3",
    "NaN", "inf", "-Infinity", "0x1F", "FF", "ff hex", "101 bin", "777 oct", "12 dec", "1e", "e5", ".", "-",
    "", " ", "3.14159265358979323846264338327950288419716939937510", "9" * 300, "1" * 5000,
    "12.34.56", "1e+308", "4.9e-324", "2.2250738585072014e-308", "\u2212" + "5", "\u0663\u066b\u0661\u0664",
    "\u03c0", "\uff11\uff12\uff13", "\u202e321", "\U0001F4A9", "caf\u00e9", "<b>1</b>", "%s%n%x", "\\0",
    "x" * 70000, "1\t2", "+5", "--5", "1e-5", "0.1e1", "DEADBEEF", "-FFFFFFFF",
]


def weighted(rng, table):
    total = sum(weight for _, weight in table)
    pick = rng.uniform(0, total)
    for item, weight in table:
        pick -= weight
        if pick <= 0:
            return item
    return table[-1][0]


def random_key(rng):
    return rng.choice(weighted(rng, KEY_GROUPS))


def random_action(rng):
    """One action from the seed's stream."""
    kind = weighted(rng, [("key", 34), ("keypad", 22), ("display", 5), ("bar", 5), ("menu", 10),
                          ("window", 12), ("type", 3), ("paste", 4), ("wheel", 2), ("drag", 2),
                          ("quit", 0.4)])
    if kind == "key":
        return {"do": "key", "key": random_key(rng)}
    if kind == "keypad":
        # Mostly on keys (the default layout's grid), sometimes anywhere, and
        # now and then held (the right button) or tapped twice.
        if rng.random() < 0.8:
            return {"do": "keypad", "col": rng.randrange(6), "row": rng.randrange(6),
                    "button": 3 if rng.random() < 0.05 else 1}
        return {"do": "client", "fx": round(rng.random(), 3), "fy": round(rng.random(), 3),
                "button": 3 if rng.random() < 0.1 else 1, "count": 2 if rng.random() < 0.1 else 1}
    if kind == "display":
        # The function set's name (its quick chooser), the annunciators (the
        # preferences), the stack lines (the stack view).
        return {"do": "display", "what": rng.choice(["name", "name", "annunciator", "lines", "any"]),
                "fx": round(rng.random(), 3), "fy": round(rng.random(), 3)}
    if kind == "bar":
        return {"do": "bar", "fx": round(rng.random(), 3), "button": 3 if rng.random() < 0.1 else 1}
    if kind == "menu":
        button = rng.choice(["Tools", "Display", "any"])
        return {"do": "menu", "button": button, "fx": round(rng.random(), 3), "fy": round(rng.random(), 3),
                "by_key": rng.random() < 0.2, "steps": rng.randrange(1, 9)}
    if kind == "window":
        return {"do": "window", "pick": round(rng.random(), 3), "fx": round(rng.random(), 3),
                "fy": round(rng.random(), 3), "button": 3 if rng.random() < 0.12 else 1,
                "count": 2 if rng.random() < 0.1 else 1}
    if kind == "type":
        return {"do": "type", "text": "".join(rng.choice("0123456789.+-*/e") for _ in range(rng.randrange(1, 12)))}
    if kind == "paste":
        return {"do": "paste", "text": rng.choice(CLIPBOARD_TEXTS), "copy_first": rng.random() < 0.15}
    if kind == "wheel":
        return {"do": "wheel", "pick": round(rng.random(), 3), "fx": round(rng.random(), 3),
                "fy": round(rng.random(), 3), "up": rng.random() < 0.5, "notches": rng.randrange(1, 6)}
    if kind == "drag":
        return {"do": "drag", "pick": round(rng.random(), 3), "fx": round(rng.random(), 3),
                "fy": round(rng.random(), 3), "tx": round(rng.random(), 3), "ty": round(rng.random(), 3)}
    return {"do": "restart", "how": "ctrl+q"}


def restart_action(rng):
    return {"do": "restart", "how": rng.choice(["ctrl+q", "ctrl+q", "close", "sigterm"])}


# The default layout's keypad: six columns of keys 40 device pixels apart,
# six rows 39 apart (ENTER fills two rows of the first column).
KEY_X0, KEY_DX, KEY_Y0, KEY_DY = 19, 40, 52, 39


def choose_window(windows, pick):
    """Mostly the topmost window (a dialog or menu when there is one)."""
    windows = [w for w in windows if not (w.dialog and w.title in FILE_DIALOG_TITLES)]
    if not windows:
        return None
    index = len(windows) - 1 - int(pick * pick * len(windows))
    return windows[max(0, min(len(windows) - 1, index))]


def popups(driver):
    return [w for w in driver.desktop.app_windows(driver.app.pid) if not w.managed]


# The toolkit's file dialogs (Import Program..., Export Program...) can walk
# the whole file system, and the test may run as root: while one is open,
# random input never reaches it. It gets a file name in the private home
# (an example program, a file that is no program text, one that does not
# exist, a new one to export to) or Escape.
FILE_DIALOG_TITLES = ("Import Program", "Export Program")


def file_dialog(driver):
    return next((w for w in driver.desktop.app_windows(driver.app.pid)
                 if w.dialog and w.title in FILE_DIALOG_TITLES), None)


def answer_file_dialog(driver, dialog, action):
    desktop = driver.desktop
    home = driver.app.home
    if action["do"] not in ("type", "paste", "menu", "window"):
        desktop.key("Escape")
        return
    names = [os.path.join(home, "examples", n) for n in sorted(os.listdir(os.path.join(home, "examples")))]
    names += [os.path.join(home, ".config", "numbrel-pro", "nbrQ", "0.key"), os.path.join(home, "missing.nbr"),
              os.path.join(home, "exported.nbr"), os.path.join(home, "Documents", "Numbrel Pro")]
    path = names[int(action.get("fx", action.get("pick", 0.5)) * len(names)) % len(names)]
    desktop.activate(dialog.id)
    time.sleep(0.2)
    desktop.key("ctrl+a")
    desktop.type_text(path, delay=0.005)
    desktop.key("Return")
    driver.say(f"file dialog '{dialog.title}': {path}")


def perform(driver, action):
    """Runs one action."""
    desktop = driver.desktop
    kind = action["do"]
    dialog = file_dialog(driver) if kind != "restart" else None
    if dialog:
        answer_file_dialog(driver, dialog, action)
        return
    # Keys or clicks while a menu is open may choose its Quit.
    if kind != "restart" and popups(driver):
        driver.note_may_quit("an action while a menu was open")
    if kind == "key":
        desktop.key(action["key"])
        return
    if kind == "type":
        desktop.type_text(action["text"])
        return
    if kind == "paste":
        if action.get("copy_first"):
            desktop.key("ctrl+c")
            time.sleep(0.1)
        driver.set_clipboard(action["text"])
        desktop.key("ctrl+v")
        return
    if kind == "restart":
        return
    g = driver.geometry()
    if not g:
        return
    if kind == "keypad":
        x, y = g.device(KEY_X0 + KEY_DX * action["col"], KEY_Y0 + KEY_DY * action["row"])
        desktop.click(x, y, action.get("button", 1))
    elif kind == "client":
        desktop.click(g.left + action["fx"] * (g.width - 1), g.top + action["fy"] * (g.height - 1),
                      action.get("button", 1), action.get("count", 1))
    elif kind == "display":
        what = action["what"]
        if what == "name":
            # Right end of the bottom line of the default layout's display.
            x, y = g.device(150 + int(action["fx"] * 80), 34 + int(action["fy"] * 5))
        elif what == "annunciator":
            x, y = g.device(2 + int(action["fx"] * 18), 2 + int(action["fy"] * 16))
        elif what == "lines":
            x, y = g.device(40 + int(action["fx"] * 190), 8 + int(action["fy"] * 22))
        else:
            x, y = g.device(int(action["fx"] * 239), int(action["fy"] * 45))
        desktop.click(x, y)
    elif kind == "bar":
        desktop.click(g.window.x + action["fx"] * (g.window.width - 1), g.window.y + g.bar // 2,
                      action.get("button", 1))
    elif kind == "menu":
        open_menu_and_choose(driver, g, action)
    elif kind in ("window", "wheel", "drag"):
        window = choose_window(driver.desktop.app_windows(driver.app.pid), action["pick"])
        if not window:
            return
        # A click on an open menu may choose its Quit.
        driver.note_may_quit("a click on an open window")
        x = window.x + action["fx"] * (window.width - 1)
        y = window.y + action["fy"] * (window.height - 1)
        if kind == "window":
            desktop.click(x, y, action.get("button", 1), action.get("count", 1))
        elif kind == "wheel":
            desktop.move(x, y)
            for _ in range(action["notches"]):
                desktop.click(x, y, 4 if action["up"] else 5)
        else:
            desktop.move(x, y)
            desktop.press_button(1, True)
            tx = window.x + action["tx"] * (window.width - 1)
            ty = window.y + action["ty"] * (window.height - 1)
            for step in range(1, 6):
                desktop.move(x + (tx - x) * step / 5, y + (ty - y) * step / 5)
                time.sleep(0.05)
            desktop.press_button(1, False)


def open_menu_and_choose(driver, g, action):
    """A click on a bar button (Tools, Display, or anywhere on the bar), then
    an item of the menu that opens: clicked at a fraction of its height, or
    reached with the arrow keys and Return."""
    desktop = driver.desktop
    x = {"Tools": g.window.x + TOOLS_X, "Display": g.window.x + DISPLAY_X}.get(
        action["button"], g.window.x + action["fx"] * (g.window.width - 1))
    before = {w.id for w in popups(driver)}
    driver.note_may_quit("a menu item")
    desktop.click(x, g.window.y + g.bar // 2)
    menu = wait_until(2, lambda: next((w for w in popups(driver) if w.id not in before), None), 0.05)
    if not menu:
        return
    if action.get("by_key"):
        for _ in range(action["steps"]):
            desktop.key("Down")
        desktop.key("Return")
    else:
        desktop.click(menu.x + menu.width // 2, menu.y + 2 + action["fy"] * (menu.height - 5))


def choose_menu_item(driver, button_x, keys):
    """For the fixed sequences: opens a bar button's menu and picks an item
    with the keys given (Up from the top reaches the last item). False when
    no menu opened."""
    g = driver.geometry()
    if not g:
        return False
    before = {w.id for w in popups(driver)}
    driver.desktop.click(g.window.x + button_x, g.window.y + g.bar // 2)
    menu = wait_until(5, lambda: next((w for w in popups(driver) if w.id not in before), None), 0.05)
    if not menu:
        return False
    for key in keys:
        driver.desktop.key(key)
        time.sleep(0.05)
    return True
