#include "engine/key_press.h"

#include "engine/calc_state.h"
#include "engine/operations.h"

void KeyPressClearError() {
  CalcSetStatus(kStatusError, false);
  CalcSetAnnunciator(u"");
}

bool KeyPressBegin() {
  if (CalcTestStatus(kStatusError)) {
    KeyPressClearError();
    return false;
  }
  CalcSetSavedKeyState(CalcGetKeyState());
  CalcSetAnnunciator(u"");
  return true;
}

void KeyPressEnd() {
  uint8_t keyState = CalcGetKeyState();
  if (keyState != 0 && keyState == CalcGetSavedKeyState()) {
    CalcSetSavedKeyState(0);
    CalcSetKeyState(0);  // posts the key-state mask
  }
}

void CalcPressKey(uint8_t code) {
  if (!KeyPressBegin()) return;
  if (code < 18) CalcSetStatus(kStatusInput, true);
  // A key is a one-byte step; the zeros behind it keep any handler that reads
  // step arguments inside the buffer.
  uint8_t step[16] = {code};
  CalcExecute(step);
  KeyPressEnd();
}
