// Fuzz target: arbitrary bytes as a key token of numbrel-cli. Reading one
// never crashes or recurses, whatever its length; a token is accepted or
// refused with a short message; accepted keys press without harm in every
// base.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cli/key_tokens.h"
#include "engine/calc_state.h"
#include "engine/key_press.h"
#include "engine/notifier.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    NotifyReset();
    ready = true;
  }
  const std::string token(reinterpret_cast<const char*>(data), size);
  KeyToken keys;
  std::string error;
  if (!ReadKeyToken(token, &keys, &error)) {
    // A message quotes an excerpt (60 characters, each at most four bytes as
    // UTF-8 or \xHH), never the whole token or raw control codes.
    if (error.empty() || error.size() > 420) std::abort();
    for (char c : error)
      if (static_cast<unsigned char>(c) < 0x20) std::abort();
    return 0;
  }
  if (keys.keys.empty() || keys.keys.size() > kNumberTokenMax + 3) std::abort();
  for (uint8_t base : {kBaseDecimal, kBaseHex, kBaseOctal, kBaseBinary}) {
    CalcReset();
    CalcState state = CalcGetState();
    state.base = base;
    CalcSetState(state);
    PressKeyToken(token, keys, &error);
  }
  return 0;
}
