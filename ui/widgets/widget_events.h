// Event type codes of WidgetEvent. Below 1024 they are the host's message
// numbers (host/window.h), delivered unchanged except for commands, which the
// window handlers reclassify; 1024 and up are the program's own.
#pragma once

#include <cstdint>

#include "host/window.h"

constexpr uint16_t kEvCreated = kMsgCreate;
constexpr uint16_t kEvDestroyed = kMsgDestroy;
constexpr uint16_t kEvActivate = kMsgActivate;
constexpr uint16_t kEvFocusGained = kMsgSetFocus;
constexpr uint16_t kEvFocusLost = kMsgKillFocus;
constexpr uint16_t kEvPaint = kMsgPaint;
constexpr uint16_t kEvClose = kMsgClose;
constexpr uint16_t kEvEraseBackground = kMsgEraseBackground;
constexpr uint16_t kEvSettingChange = kMsgSettingChange;  // word: setting number (kSettingInputPanel...)
constexpr uint16_t kEvNotify = kMsgNotify;
constexpr uint16_t kEvHelp = kMsgHelp;
constexpr uint16_t kEvKeyDown = kMsgKeyDown;
constexpr uint16_t kEvChar = kMsgChar;
constexpr uint16_t kEvDialogInit = kMsgInitDialog;
constexpr uint16_t kEvCommand = kMsgCommand;
constexpr uint16_t kEvScroll = kMsgVScroll;
constexpr uint16_t kEvEditColour = 307;
constexpr uint16_t kEvButtonColour = 309;
constexpr uint16_t kEvStaticColour = 312;
constexpr uint16_t kEvPenMove = kMsgPenMove;
constexpr uint16_t kEvPenDown = kMsgPenDown;
constexpr uint16_t kEvPenUp = kMsgPenUp;

constexpr uint16_t kEvForward = 1023;
constexpr uint16_t kEvOpenForm = 1025;
constexpr uint16_t kEvMenuCommand = 1028;
constexpr uint16_t kEvButtonClicked = 1029;
constexpr uint16_t kEvEditChanged = 1031;
constexpr uint16_t kEvEditFocusGained = 1032;
constexpr uint16_t kEvEditFocusLost = 1033;
constexpr uint16_t kEvComboChanged = 1034;
constexpr uint16_t kEvListChanged = 1035;
constexpr uint16_t kEvListFocusGained = 1036;
constexpr uint16_t kEvListFocusLost = 1037;
constexpr uint16_t kEvComboFocusGained = 1038;
constexpr uint16_t kEvComboFocusLost = 1039;
constexpr uint16_t kEvListHold = 1040;
constexpr uint16_t kEvFormLoaded = 1056;
constexpr uint16_t kEvKeyPressed = 1057;   // also: input panel changed (main pane to its forms)
constexpr uint16_t kEvFormOpened = 1058;   // also: key released outside; main window activated
constexpr uint16_t kEvKeyActivated = 1059;
constexpr uint16_t kEvPopupEnd = 1060;     // ends a modal pop-up or table run; word: the result
constexpr uint16_t kEvBarPressed = 1073;
constexpr uint16_t kEvBarReleasedOutside = 1074;
constexpr uint16_t kEvBarActivated = 1075;
// Table selection and drag and drop.
constexpr uint16_t kEvRowChosen = 1089;
constexpr uint16_t kEvRangeFinished = 1090;
constexpr uint16_t kEvDragStarted = 1091;
constexpr uint16_t kEvDroppedBefore = 1092;
constexpr uint16_t kEvDragEnded = 1093;
constexpr uint16_t kEvDragEntered = 1094;
constexpr uint16_t kEvDragMoved = 1095;
constexpr uint16_t kEvDropped = 1096;
constexpr uint16_t kEvDragLeft = 1097;
constexpr uint16_t kEvAutoScrollTick = 1098;
constexpr uint16_t kEvDisplayTapped = 1284;
