// The alert records against their table: id, style, message, title and the
// captions stored with them, one row per alert.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/resource_table.h"
#include "tests/resources/resource_text.h"

namespace {

using restext::Quoted;

// One line is one alert: id, style in hex, message, title, then the button captions as a single
// cell. The test compares by position, so the lines must keep the order of the alerts in the
// resource table, which is not numeric: 5010 comes first, then 1000. A new alert needs its line at
// the matching place. The literal is raw, so quotes and backslashes stand exactly as they are
// compared.
constexpr const char* kAlertTable = R"rows(
| 5010 | 0x10 | "Trouble initializing application" | "Error" | "OK" |
| 1000 | 0x10 | "Trouble starting application.  Skin resource not found." | "Error" | "OK" |
| 5000 | 0x10 | "Out of memory." | "Error" | "OK" |
| 5011 | 0x10 | "Number of binary bits must be between 1 and 48." | "Wordsize out of range." | "OK" |
| 3160 | 0x10 | "Function set not found." | "Program not found" | "OK" |
| 3161 | 0x10 | "Function set built-in and cannot be edited." | "Program built-in" | "OK" |
| 3162 | 0x10 | "Function set built-in and cannot be edited." | "Program built-in" | "OK" |
| 3163 | 0x10 | "Function set corrupted and cannot be edited." | "Problem" | "OK" |
| 3164 | 0x10 | "Function set built-in and cannot be duplicated." | "Program built-in" | "OK" |
| 3165 | 0x10 | "Function set built-in and cannot be deleted." | "Program built-in" | "OK" |
| 3166 | 0x10 | "Function set built-in and cannot be debugged." | "Program built-in" | "OK" |
| 3167 | 0x10 | "Function set built-in and cannot be beamed." | "Program built-in" | "OK" |
| 3168 | 0x10 | "Function set built-in and cannot be exported." | "Program built-in" | "OK" |
| 3169 | 0x31 | "Do you wish to permanently remove ^1?" | "Delete Program" | "OK", "Cancel" |
| 3170 | 0x10 | "An error occurred while attempting to delete the program." | "Error" | "OK" |
| 3171 | 0x10 | "Couldn't create new program.  Possibly out of memory." | "Out Of Memory" | "OK" |
| 3180 | 0x10 | "Program couldn't be loaded.  There is not enough memory." | "Out Of Memory" | "OK" |
| 3150 | 0x10 | "Problem with editor or function set." | "Problem" | "OK" |
| 3152 | 0x10 | "A program with that name already exists." | "Program Exists" | "OK" |
| 3140 | 0x10 | "Problem with debugger or function set." | "Problem" | "OK" |
| 3151 | 0x10 | "The selected function set is incompatible with this version of Numbrel Pro and cannot be opened." | "Problem" | "OK" |
| 3000 | 0x10 | "Program memory exhausted." | "Program Too Big" | "OK" |
| 3001 | 0x10 | "Too many program symbols." | "Too Many Symbols" | "OK" |
| 3002 | 0x10 | "Too many program strings." | "Too Many Strings" | "OK" |
| 3003 | 0x31 | "Missing ELSE, ELSEIF or ENDIF.  You will not be able to run this program until this is resolved." | "Problem" | "OK", "Edit" |
| 3004 | 0x31 | "Missing ENDIF or ENDLOOP.  You will not be able to run this program until this is resolved." | "Problem" | "OK", "Edit" |
| 3005 | 0x31 | "Out of place ELSE.  You will not be able to run this program until this is resolved." | "Problem" | "OK", "Edit" |
| 3006 | 0x31 | "Out of place CONTINUE, DECR CONTINUE, or INCR CONTINUE.  You will not be able to run this program until this is resolved" | "Problem" | "OK", "Edit" |
| 3007 | 0x31 | "Out of place EXIT, DECR EXIT, or INCR EXIT.  You will not be able run this program until this is resolved." | "Problem" | "OK", "Edit" |
| 3008 | 0x31 | "Too many ENDIF or ENDLOOP.  You will not be able to run this program until this is resolved." | "Problem" | "OK", "Edit" |
| 3009 | 0x31 | "GOTO not set.  You will not be able to run this program until this is resolved." | "Problem" | "OK", "Edit" |
| 3010 | 0x31 | "The program '^1' cannot run: its steps have not passed the structure check (a block left open, a step out of place or a GOTO not set). Click OK to correct it in the editor." | "Error" | "OK", "Cancel" |
| 3011 | 0x10 | "The selected function set cannot be opened: ^1." | "Error" | "OK" |
| 3100 | 0x10 | "Subroutines nested more than 10 deep. The program has stopped at the called label." | "Program Stopped" | "OK" |
| 3101 | 0x31 | "The program '^1' is still running. Stop it now? Continue lets it go on." | "Program Running" | "Stop", "Continue" |
)rows";

// Renders a record in the notation of the table, so a mismatch shows up as two readable lines. The
// id comes in separately, from the resource entry that points to the record.
std::string AlertRow(uint16_t id, const AlertRecord& a) {
  std::string captions;
  for (const char16_t* c : a.captions) {
    // A caption slot may be null or an empty string, and both count as no button. The loop goes on
    // past such a slot, so a caption after a gap would still be listed.
    if (!c || !*c) continue;
    // The separator goes in front of every caption but the first, so one button gives "OK" with no
    // trailing comma and alert 3169 gives "OK", "Cancel".
    captions += (captions.empty() ? "" : ", ") + Quoted(c);
  }
  // The captions arrive already joined and fill one cell, even when there are two of them. The
  // cell order must follow the columns of kAlertTable.
  return restext::Row({std::to_string(id), restext::Hex(a.style, "0x%X"), Quoted(a.message), Quoted(a.title), captions});
}

// Checks both directions: each alert in the resource table must equal the line at its position,
// and no line may be left over.
TEST(AlertData, EveryAlertMatchesItsRow) {
  std::vector<std::string> expected = restext::Lines(kAlertTable);
  // Pins the number of parsed lines, so a line lost from the literal or dropped while splitting
  // stops the test before rows are compared out of step.
  ASSERT_EQ(expected.size(), 35u);
  size_t alerts = 0;
  for (const ResourceEntry& e : ResourceTableEntries()) {
    // The table mixes resource types, so the alerts are counted on their own and the loop index
    // would not do as an index into the lines.
    if (e.type != kResAlert) continue;
    // Must come before the lookup below: with 36 alerts and 35 lines, expected[35] would be read
    // past the end.
    ASSERT_LT(alerts, expected.size());
    // The record is reached through an untyped pointer, and the cast holds only because the
    // entry's type was tested above.
    EXPECT_EQ(AlertRow(static_cast<uint16_t>(e.id), *static_cast<const AlertRecord*>(e.data)), expected[alerts]);
    ++alerts;
  }
  // Catches alerts missing at the end. With 34 alerts every comparison in the loop could pass, and
  // only this count would differ.
  EXPECT_EQ(alerts, expected.size());
}

}  // namespace
