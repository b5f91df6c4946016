// Every engine test starts from a fresh calculator: default state, no
// listeners, the engine's own operation handlers, and a private settings store.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/calc_state.h"
#include "engine/entry.h"
#include "engine/notifier.h"
#include "engine/key_press.h"
#include "engine/operations.h"
#include "host/sys/settings_store.h"
#include "tests/support/temp_folder.h"

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::SettingsSetRootForTesting(folder_.path());
    NotifyReset();
    CalcReset();
    OperationsReset();
  }
  void TearDown() override {
    OperationsReset();
    host::SettingsSetRootForTesting("");
  }

  // Pushes values so that the last one ends up in X.
  static void PushAll(std::initializer_list<double> values) {
    for (double v : values) CalcPush(v);
  }

  static void Execute(uint8_t code) { CalcExecute(&code); }

  // Levels 0 .. n-1 as stored (X first).
  static std::vector<double> Stack(int n = kStackLevels) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) out.push_back(CalcGetState().stack[i].value);
    return out;
  }

  // Types a decimal number on the entry line as the digit keys would leave it.
  static void StartEntry(const char* mantissa) {
    EntryReset();
    EntryBuffer& entry = EntryGetBuffer();
    for (int i = 0; mantissa[i]; ++i) entry.mantissa[i] = static_cast<char16_t>(mantissa[i]);
    CalcSetStatus(kStatusEntry, true);
  }

  // The saved record and the flag word, to show that nothing changed.
  static std::vector<uint8_t> Snapshot() {
    std::vector<uint8_t> bytes(kCalcStateSize + 2);
    CalcStateToBytes(CalcGetState(), bytes.data());
    bytes[kCalcStateSize] = static_cast<uint8_t>(CalcTestStatus(kStatusWholeWord));
    bytes[kCalcStateSize + 1] = CalcGetKeyState();
    return bytes;
  }

  TempFolder folder_;
};
