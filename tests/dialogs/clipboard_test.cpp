// Copy and paste of plain text, and the paste buffer.
#include <cstring>

#include "host/clipboard.h"
#include "tests/dialogs/dialog_fixture.h"
#include "ui/dialogs/clipboard.h"

namespace {

// Starts with an empty host clipboard. The paste buffer and the allocation hook outlive a single
// call, so both are cleared before the base fixture is torn down.
class ClipboardTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    HostClipboardClear();
  }
  void TearDown() override {
    ClipboardReleasePasteBuffer();
    MemSetAllocationHookForTesting(nullptr);
    DialogTest::TearDown();
  }
  // Takes a length in bytes, two per unit, and copies the text before the block is unlocked.
  static std::u16string Units(Handle h, uint32_t bytes) {
    auto* p = static_cast<const char16_t*>(HandleLock(h));
    std::u16string s(p, bytes / 2);
    HandleUnlock(h);
    return s;
  }
};

}  // namespace

TEST_F(ClipboardTest, CopiedTextPastesBackAsABlockWithItsTerminator) {
  for (std::u16string_view text : {std::u16string_view(u"3.14159"), std::u16string_view(u"x"),
                                   std::u16string_view(u"\u00b5s \u03a3+ 1\n2")}) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    const uint32_t n = static_cast<uint32_t>(text.size());
    // Lengths are in bytes and leave out the terminator: "3.14159" is copied as 14 bytes, and its
    // pasted block holds 16.
    ClipboardCopyText(text.data(), 2 * n);
    std::u16string board;
    ASSERT_TRUE(HostClipboardText(&board));
    EXPECT_EQ(board, text);

    // Starts at a wrong value, so a paste that failed to set the length would be noticed.
    uint32_t length = 99;
    Handle pasted = ClipboardPasteText(&length);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(HandleSize(pasted), 2 * n + 2);
    EXPECT_EQ(length, 2 * n);
    EXPECT_EQ(Units(pasted, length), text);
    EXPECT_EQ(Units(pasted, 2 * n + 2).back(), u'\0');
    EXPECT_EQ(ClipboardPasteBuffer(), pasted);
  }
}

TEST_F(ClipboardTest, EachPasteReplacesTheBufferAndNoTextLeavesNone) {
  ClipboardCopyText(u"12", 4);
  uint32_t length = 0;
  ASSERT_NE(ClipboardPasteText(&length), nullptr);
  ClipboardCopyText(u"345", 6);
  // The first handle is not kept, because this paste replaces the buffer it belonged to.
  Handle second = ClipboardPasteText(&length);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Units(second, length), u"345");

  HostClipboardClear();
  length = 99;
  EXPECT_EQ(ClipboardPasteText(&length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(ClipboardPasteBuffer(), nullptr);  // the old buffer went too
}

TEST_F(ClipboardTest, ACopyThatCannotGetItsBlockLeavesTheClipboardAlone) {
  ClipboardCopyText(u"kept", 8);
  // Refuses allocations for the one copy only. Taking the hook off before reading the clipboard
  // keeps it from affecting the check.
  MemSetAllocationHookForTesting([](size_t) { return false; });
  ClipboardCopyText(u"lost", 8);
  MemSetAllocationHookForTesting(nullptr);
  std::u16string board;
  ASSERT_TRUE(HostClipboardText(&board));
  EXPECT_EQ(board, u"kept");
}

TEST_F(ClipboardTest, ReleasingThePasteBufferAtShutdownLeavesNone) {
  ClipboardCopyText(u"9", 2);
  uint32_t length = 0;
  ASSERT_NE(ClipboardPasteText(&length), nullptr);
  ClipboardReleasePasteBuffer();
  EXPECT_EQ(ClipboardPasteBuffer(), nullptr);
  ClipboardReleasePasteBuffer();  // twice is harmless
}
