/*
 * Turns a step's bytes into what a listing shows: its line text and its indentation.
 * ProgramStepText picks the operands out of the record by step code, names them through the string
 * lists and RegisterOperandText, and puts them into the operation's format with Fill. The two
 * level functions share LevelChange, which splits a step's effect into a part before and a part
 * after it, and they must give the same levels.
 */
#include "programs/program_listing.h"

#include <algorithm>
#include <string>

#include "engine/operations.h"
#include "platform/resources.h"
#include "programs/constant_text.h"
#include "programs/step_codec.h"

namespace {

constexpr uint16_t kListStoreOps = 1010, kListConditions = 1020, kListActions = 1030, kListFlags = 1040;
// This limits each operand on its own; the words of the format around it are not counted.
constexpr size_t kOperandMax = 127;

std::u16string ListEntry(uint16_t list, uint32_t index) {
  char16_t buffer[64];
  StringListGet(list, index, buffer, sizeof buffer / sizeof buffer[0]);
  return buffer;
}

std::u16string Cut(std::u16string text) {
  if (text.size() > kOperandMax) text.resize(kOperandMax);
  return text;
}

// Fills the "%s" places in order.
std::u16string Fill(const std::u16string& format, std::initializer_list<std::u16string> args) {
  // A place with no argument left vanishes from the text, and a "%" not followed by "s" is copied
  // as it stands.
  std::u16string out;
  auto arg = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
      if (arg != args.end()) out += Cut(*arg++);
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::u16string LabelName(const Program* p, uint8_t symbol) {
  if (symbol == kNoIndex || symbol >= ProgramSymbolCount(p)) return u"<not set>";
  return ProgramSymbolText(p, symbol);
}

// Level change before and after a step of this code.
void LevelChange(uint8_t code, int* before, int* after) {
  *before = 0;
  *after = 0;
  // ELSEIF and ELSE do both: they step out for their own line and in again for their body. After
  // an IF at level 0, +1 and -1 put ELSE at 0, and its own +1 puts the next step at 1.
  switch (code) {
    case step::kIf: case step::kLoop: *after = 1; break;
    case step::kElseIf: case step::kElse: *before = -1, *after = 1; break;
    case step::kEndIf: case step::kEndLoop: *before = -1; break;
    default: break;
  }
}

}  // namespace

std::u16string ProgramStepNumber(int index) {
  std::u16string digits;
  // The second condition pads with zeros after the number has run out: index 0 gives "1", then
  // "01", then "001", while index 999 gives "1000".
  for (unsigned n = static_cast<unsigned>(index) + 1; n > 0 || digits.size() < 3; n /= 10)
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
  return digits;
}

std::u16string RegisterOperandText(uint8_t operand) {
  // The low six bits give the place and 0x80 means indirect; 0x40 has no effect on the text. So 5
  // is "5", 20 is "A", 46 is "x", 50 is "stk4" and 0x85 is "(5)".
  const int location = operand & 0x3F;
  std::string text;
  if (location < 20)
    text = std::to_string(location);
  else if (location < 46)
    text = std::string(1, static_cast<char>('A' + location - 20));
  else if (location < 50)
    text = std::string(1, "xyzt"[location - 46]);
  else
    text = "stk" + std::to_string(location - 46);
  if (operand & 0x80) text = "(" + text + ")";
  return std::u16string(text.begin(), text.end());
}

std::u16string ProgramStepText(const Program* p, uint32_t position) {
  if (!ProgramIsStepStart(p, position) || position >= ProgramEndMarker(p)) return u"";
  const uint8_t* s = ProgramRecordBytes(p) + position;
  const uint8_t code = s[0];
  if (code >= kOperationCount) {  // a byte no operation has, from a file made elsewhere
    const std::string number = "#" + std::to_string(code);
    return std::u16string(number.begin(), number.end());
  }
  const std::u16string format = OperationText(code);
  switch (code) {
    case step::kConstant: return Fill(format, {ConstantShownText(ProgramStringText(p, s[1]))});
    case step::kSto: return Fill(format, {s[1] == 0 ? u"" : ListEntry(kListStoreOps, s[1]), RegisterOperandText(s[2])});
    case step::kRcl: return Fill(format, {RegisterOperandText(s[1])});
    case step::kShow: case step::kPromptOld: case step::kPrompt: return Fill(format, {ProgramStringText(p, s[1])});
    case step::kLabel: return Fill(format, {u"", LabelName(p, s[1])});
    case step::kGosub: case step::kGoto: case step::kOnError: return Fill(format, {LabelName(p, s[1])});
    case step::kIf: case step::kElseIf: case step::kExitIf: case step::kContinueIf: case step::kSkipIf:
      return Fill(format, {ListEntry(kListConditions, s[ConditionAt(code)])});
    case step::kDecr: case step::kIncr:
      return Fill(format, {RegisterOperandText(s[1]), ListEntry(kListActions, s[2])});
    case step::kSetFlag: case step::kClearFlag: return Fill(format, {ListEntry(kListFlags, s[1])});
    default: return OperationKeyword(code);
  }
}

int ProgramStepLevel(Program* p, int index) {
  const int count = ProgramStepCount(p);
  index = std::clamp(index, 0, count);
  int level = 0;
  uint32_t at = ProgramCodeStart(p);
  int before, after;
  for (int i = 0; i < index && at < ProgramEndMarker(p); ++i) {
    LevelChange(ProgramRecordBytes(p)[at], &before, &after);
    // Kept aside because the next LevelChange call overwrites both results.
    const int afterThis = after;
    at = ProgramNextStep(p, at);
    LevelChange(at < ProgramEndMarker(p) ? ProgramRecordBytes(p)[at] : 0, &before, &after);
    // The floor of 0 keeps a closer without an opener from pushing the later steps to negative
    // levels.
    level = std::max(0, level + afterThis + before);
  }
  return level;
}

std::vector<int> ProgramStepLevels(Program* p) {
  const int count = ProgramStepCount(p);
  std::vector<int> levels;
  levels.reserve(static_cast<size_t>(count));
  const uint8_t* data = ProgramRecordBytes(p);
  int level = 0, before, after;
  for (int i = 0; i < count; ++i) {
    // Stored before the step's own effect is added. IF, a plain step and ENDIF therefore get 0, 1
    // and 0.
    levels.push_back(level);
    LevelChange(data[ProgramStepAt(p, i)], &before, &after);
    const int afterThis = after;
    LevelChange(i + 1 < count ? data[ProgramStepAt(p, i + 1)] : 0, &before, &after);
    level = std::max(0, level + afterThis + before);
  }
  return levels;
}
