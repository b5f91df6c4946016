// The dialog templates against the dialog table and the Input dialog's
// control table: captions, placement, sizes, and each control's id, kind,
// text and (where given) rectangle, in dialog units.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/controls.h"
#include "platform/resources.h"
#include "tests/resources/resource_text.h"

namespace {

using restext::Ascii;

// What a control is, in the tables' words.
std::string Kind(const DialogItem& item) {
  // The native class decides first, and the style bits then choose within it. The comparison is
  // exact, so a class name in another case would fall through to the end and appear unchanged in
  // the row.
  const std::string cls = Ascii(item.nativeClass);
  if (cls == "BUTTON") {
    // The button type is one value spread over several bits, not a set of flags, so it is masked
    // out before comparing. Types without a case of their own are reported as a plain button.
    switch (item.style & kButtonTypeMask) {
      case kButtonDefault: return "default button";
      case kButtonAutoCheckBox: return "check box";
      default: return "button";
    }
  }
  if (cls == "STATIC") {
    // Masked like the button type. Any static type that is not centred, an icon or a bitmap counts
    // as a label.
    switch (item.style & kStaticTypeMask) {
      case kStaticCentre: return "centred text";
      case kStaticIcon: return "icon";
      case kStaticBitmap: return "picture";
      default: return "label";
    }
  }
  if (cls == "EDIT") {
    // Unlike the types above, these two are independent flags and can be combined: control 3502
    // has both and gives "read-only text field, multi-line".
    std::string kind = (item.style & kEditReadOnly) ? "read-only text field" : "text field";
    return (item.style & kEditMultiLine) ? kind + ", multi-line" : kind;
  }
  if (cls == "ImageMap") return "image map";
  // Other classes keep their own name, which is how 5503 comes to be listed as AssignKeys.
  return cls;
}

// Describes a dialog as one heading row followed by one row per control in template order. A
// template that is not found gives an empty list, which then differs from any expected one.
std::vector<std::string> Rows(uint16_t id) {
  const DialogTemplate* d = ResourceGet<DialogTemplate>(id);
  std::vector<std::string> rows;
  if (!d) return rows;
  // The centred marker is stored in x, and y is left out of the row in that case. Dialog 1500
  // gives "About centred 155 x 147", dialog 3501 "Input 0, 15 134 x 76".
  rows.push_back(Ascii(d->caption) + " " + (d->x == kDialogCentred ? std::string("centred")
                                                                  : std::to_string(d->x) + ", " + std::to_string(d->y)) +
                 " " + std::to_string(d->width) + " x " + std::to_string(d->height));
  for (uint32_t i = 0; i < d->itemCount; ++i) {
    const DialogItem& item = d->items[i];
    // Controls without an id of their own share one marker value, shown as a dash so that the
    // number does not look like a real id.
    std::string row = (item.id == kDialogUnnamed ? std::string("-") : std::to_string(item.id)) + " " + Kind(item) +
                      " \"" + Ascii(item.text) + "\"";
    // Zero means that the control has no image, and then nothing is added to the row.
    if (item.image) row += " image " + std::to_string(item.image);
    rows.push_back(row);
  }
  // Released only after the loop, because the items are read in place inside the template. The
  // rows are strings of their own by now and can outlive it.
  ResourceRelease(d);
  return rows;
}

// Finds a control by id and returns a copy. Since a function with a result cannot use the fatal
// macros, a missing dialog or control records a failure and returns an empty item, and the caller
// carries on. Unnamed controls share one id, so they cannot be told apart this way.
DialogItem Item(uint16_t dialog, uint16_t id) {
  const DialogTemplate* d = ResourceGet<DialogTemplate>(dialog);
  for (uint32_t i = 0; d && i < d->itemCount; ++i)
    if (d->items[i].id == id) return d->items[i];
  ADD_FAILURE() << "no control " << id << " in " << dialog;
  return {};
}

// The dialog notation puts an x between width and height, as in "62, 109, 32 x 14".
std::string Rect(const DialogItem& item) {
  return std::to_string(item.x) + ", " + std::to_string(item.y) + ", " + std::to_string(item.width) + " x " +
         std::to_string(item.height);
}

}  // namespace

// Each dialog is compared as a whole list, so the order of its controls counts too. Rectangles of
// controls are not part of these rows.
TEST(DialogData, TheTemplatesHoldTheControlsOfTheDialogTable) {
  EXPECT_EQ(Rows(1500), (std::vector<std::string>{
                            "About centred 155 x 147",
                            "- picture \"CORNERBITMAP\" image 1501",
                            "- icon \"#101\" image 101",
                            "401 centred text \"Numbrel Pro\"",
                            "402 centred text \"2.5.2\"",
                            "400 centred text \"https://numbrel.pro\"",
                            "1 default button \"OK\"",
                        }));
  // The default button here is Cancel, not Enter. The kind comes from the style bits, so moving
  // the default to another button changes two rows.
  EXPECT_EQ(Rows(3501), (std::vector<std::string>{
                            "Input 0, 15 134 x 76",
                            "3502 read-only text field, multi-line \"\"",
                            "3503 read-only text field \"\"",
                            "3525 image map \"\"",
                            "3518 button \"Enter\"",
                            "3519 default button \"Cancel\"",
                        }));
  EXPECT_EQ(Rows(5210), (std::vector<std::string>{
                            "Breakpoint Condition centred 154 x 72",
                            "5211 label \"Stop only when:\"",
                            "5212 text field \"\"",
                            "5213 label \"x, R0\\u{2013}R19, A\\u{2013}Z or V26\\u{2013}V1023, then = <> < <= > >= and a number. Empty: always.\"",
                            "1 default button \"OK\"",
                            "2 button \"Cancel\"",
                        }));
  EXPECT_EQ(Rows(5401), (std::vector<std::string>{
                            "Editor Entry centred 240 x 60",
                            "5402 label \"Label:\"",
                            "5403 text field \"\"",
                            "1 default button \"OK\"",
                            "2 button \"Cancel\"",
                        }));
  EXPECT_EQ(Rows(5500), (std::vector<std::string>{
                            "Assign Button centred 150 x 148",
                            "5503 AssignKeys \"\"",
                            "5504 button \"OK\"",
                            "5505 default button \"Cancel\"",
                            "5506 button \"No Button\"",
                        }));
  EXPECT_EQ(Rows(5600), (std::vector<std::string>{
                            "Program Details 0, 20 134 x 60",
                            "5602 label \"Name:\"",
                            "5603 text field \"\"",
                            "5604 check box \"Emulate 4 element stack\"",
                            "1 button \"OK\"",
                            "2 default button \"Cancel\"",
                        }));
}

// Adds the rectangles that the rows above leave out, for the controls of dialogs 1500 and 3501
// listed here. If one of them is missing, Item reports it and the comparison runs on an empty
// item.
TEST(DialogData, ControlPlacesGivenByTheTablesAreKept) {
  EXPECT_EQ(Rect(Item(1500, 1)), "62, 109, 32 x 14");
  EXPECT_EQ(Rect(Item(3501, 3502)), "4, 4, 80 x 30");
  EXPECT_EQ(Rect(Item(3501, 3503)), "4, 37, 80 x 12");
  EXPECT_EQ(Rect(Item(3501, 3525)), "90, 4, 40 x 50");
  EXPECT_EQ(Rect(Item(3501, 3518)), "4, 55, 37 x 15");
  EXPECT_EQ(Rect(Item(3501, 3519)), "47, 55, 37 x 15");
}
