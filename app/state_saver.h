// The calculator's state on disk. It is written (atomically, by the settings
// store) about two seconds after it changes, so a crash, a power cut or a
// kill loses at most that much, and at quit, where a failure is put to the
// user rather than lost in silence. Changes are learnt from the engine's
// notices; the write is a timer message on the one queue, so no key press
// and no program step waits for a disk.
#pragma once

#include <cstdint>
#include <string>

#include "host/window.h"

// How long after a change the state is written.
constexpr uint32_t kStateSaveDelayMs = 2000;
// The timer (on the main window) that writes it.
constexpr uint32_t kStateSaveTimer = 0x5354;

// Starts following the state, once it is loaded; loaded says the stored
// record was read (an unchanged state is then not written again). The timer
// is set on window.
void StateSaverStart(HostWindow window, bool loaded);
// Stops following it (the last write is StateSaverFinish's).
void StateSaverStop();

// The window's timer message: true when it was the saver's (it has written
// the state then).
bool StateSaverTimer(uint32_t timerId);
// A running program looks for the user about every 100 ms; the timer's
// message waits until the run ends, so the state is written from here
// when it is due.
void StateSaverDuringRun();

// The main window's close request: finishes a number being keyed and writes
// the state. When that fails the user is asked (owner: the box's window):
// Retry, Quit, or, when mayStay, Cancel to go on with the calculator
// (false). With nobody to answer (after a termination signal) the failure
// goes to standard error and the quit goes on.
bool StateSaverBeforeQuit(HostWindow owner, bool mayStay);
// The last write, after everything that may still change the state has
// closed (the editor may change the open set). A failure the user has not
// been asked about goes to standard error. True when the state is on disk.
bool StateSaverFinish();

// What the user is told: the file and the reason, in words.
std::u16string StateSaveProblem(int error);
