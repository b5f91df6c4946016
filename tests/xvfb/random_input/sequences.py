"""Fixed sequences, each from a fresh start in a fresh home, each of which
once crashed the calculator or left it not taking input. Each ends with the
probe and a Ctrl+Q that must end the process with status 0."""

import time

from actions import choose_menu_item
from driver import DISPLAY_X, TOOLS_X
from xsession import wait_until

# Items are reached with the arrow keys from a menu just opened: Up from the
# top is the last item. Tools: New Program, Edit Program, Debug Program,
# Program List, About, Quit. Display: Stack, History Tape, Preferences, the
# zoom items, then the layouts, "Zividur" last.
PROGRAM_LIST = ["Up", "Up", "Up", "Return"]
EDIT_PROGRAM = ["Down", "Down", "Return"]
ABOUT = ["Up", "Up", "Return"]
LAST_LAYOUT = ["Up", "Return"]

# The function set's name in the default layout's display (device pixels).
SET_NAME = (200, 36)


def pause(seconds=1.0):
    time.sleep(seconds)


def open_xeq_list(driver):
    # g twice: the XEQ list over the keypad, in its own modal loop.
    driver.desktop.key("Right")
    driver.desktop.key("Right")
    pause()


def open_set_chooser(driver):
    g = driver.geometry()
    driver.desktop.click(*g.device(*SET_NAME))
    pause()


def menu(driver, button_x, keys, what):
    driver.say(f"sequence: {what}")
    if not choose_menu_item(driver, button_x, keys):
        driver.say(f"sequence: no menu opened for {what}")
    pause(1.5)


def open_a_set(driver):
    """Program List, the row below the selected one, Enter: that set is open."""
    menu(driver, TOOLS_X, PROGRAM_LIST, "Tools > Program List")
    driver.desktop.key("Down")
    driver.desktop.key("Return")
    pause(1.5)


def xeq_list_then_program_list(driver):
    open_xeq_list(driver)
    menu(driver, TOOLS_X, PROGRAM_LIST, "Tools > Program List over the XEQ list")


def xeq_list_then_edit_program(driver):
    open_a_set(driver)
    open_xeq_list(driver)
    menu(driver, TOOLS_X, EDIT_PROGRAM, "Tools > Edit Program over the XEQ list")


def xeq_list_then_layout(driver):
    open_xeq_list(driver)
    menu(driver, DISPLAY_X, LAST_LAYOUT, "Display > Zividur over the XEQ list")


def set_chooser_then_program_list(driver):
    open_set_chooser(driver)
    menu(driver, TOOLS_X, PROGRAM_LIST, "Tools > Program List over the set chooser")


def set_chooser_then_layout(driver):
    open_set_chooser(driver)
    menu(driver, DISPLAY_X, LAST_LAYOUT, "Display > Zividur over the set chooser")


def about_then_bar(driver):
    menu(driver, TOOLS_X, ABOUT, "Tools > About")
    wait_until(5, lambda: any(w.title == "About" for w in driver.desktop.app_windows(driver.app.pid)))
    g = driver.geometry()
    # An empty part of the bar, right of the Display button.
    driver.say("sequence: a click on the empty part of the command bar")
    driver.desktop.click(g.window.x + g.window.width * 3 // 4, g.window.y + g.bar // 2)
    pause()


def preferences_over_program_list(driver):
    menu(driver, TOOLS_X, PROGRAM_LIST, "Tools > Program List")
    driver.say("sequence: Ctrl+, (Preferences)")
    driver.desktop.key("ctrl+comma")
    pause(1.5)
    g = driver.geometry()
    # The bar's OK, at its right end.
    driver.say("sequence: the command bar's OK")
    driver.desktop.click(g.window.x + g.window.width - 20, g.window.y + g.bar // 2)
    pause(1.5)


SEQUENCES = [
    ("xeq-list-program-list", "the XEQ list, then Tools > Program List", xeq_list_then_program_list),
    ("xeq-list-edit-program", "an open set, the XEQ list, then Tools > Edit Program", xeq_list_then_edit_program),
    ("xeq-list-layout", "the XEQ list, then Display > a layout", xeq_list_then_layout),
    ("set-chooser-program-list", "the set chooser, then Tools > Program List", set_chooser_then_program_list),
    ("set-chooser-layout", "the set chooser, then Display > a layout", set_chooser_then_layout),
    ("about-bar-click", "Tools > About, then a click on the empty command bar", about_then_bar),
    ("preferences-over-list", "Program List, Ctrl+, then the bar's OK", preferences_over_program_list),
]
