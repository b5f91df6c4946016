// The class registry, createWidget, and the builders of forms and layouts,
// with real host windows.
#include "host/controls.h"
#include "platform/resources.h"
#include "tests/widgets/widget_test_support.h"

namespace {

// Drains the host's queue so that a test can check which messages building a form left behind.
class FactoryTest : public WidgetTest {
 protected:
  // Reading is destructive: messages below 1024 are dropped and the rest are returned in order.
  // The loop ends at an empty queue or at the first paint request, so a message queued behind a
  // paint request is not in the result.
  std::vector<HostMessage> Queued() {
    std::vector<HostMessage> out;
    HostMessage m;
    while (HostPeekMessage(&m, true) && m.type != kMsgPaint)
      if (m.type >= 1024) out.push_back(m);
    return out;
  }
};

// Makers that stand in for classes built elsewhere.
Widget* PlainMaker(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t, uint32_t, const char16_t*,
                   Status* status) {
  // Style, extra and caption are dropped here, because newWidget takes none of them.
  return newWidget(parent, tag, id, bounds, status);
}
Widget* PaneMaker(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                  const char16_t* caption, Status* status) {
  // Visibility is forced on whatever style the resource carries.
  return newPane(parent, tag, id, bounds, style | kStyleVisible, extra, caption, status);
}
Widget* NativeMaker(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                    const char16_t* caption, Status* status) {
  return newNativeWidget(parent, tag, id, bounds, style, extra, caption, status);
}
Widget* FailingMaker(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t, uint32_t,
                     const char16_t*, Status* status) {
  // The widget is made first and returned along with the error, so the builder has to cope with a
  // non-null result and a failed status together.
  Widget* w = newWidget(parent, tag, id, bounds, status);
  *status = ERR_RES_NOT_FOUND;
  return w;
}
Widget* ComponentMaker(Widget* pane, uint16_t id, const Rect& bounds, Status* status) {
  // The fixed tag "cmpt" lets a test tell widgets made by a component factory from those made by a
  // class factory.
  return newWidget(pane, FourCC("cmpt"), id, &bounds, status);
}
std::vector<std::pair<uint16_t, std::u16string>>& Columns() {
  // The creation procedure is a plain function and cannot capture anything, so it shares this list
  // with the test. The list outlives a test and has to be cleared before use.
  static std::vector<std::pair<uint16_t, std::u16string>> columns;
  return columns;
}
// Unpacks id into two arguments: 0x2801 gives 1 from the low byte and 0x28 = 40 from the high
// byte. The column is recorded before it is inserted, so a failed insertion still appears in
// Columns().
Status RecordColumn(HostWindow parent, uint32_t kind, uint16_t id, const char16_t* caption) {
  if (kind != 1) return kHostErrorInvalidParameter;
  Columns().emplace_back(id, caption);
  return HostListInsertColumn(parent, id & 0xFF, id >> 8, caption) ? ERR_NONE : HostLastError();
}

TEST_F(FactoryTest, TheRegistryHoldsThirtyNineClassesAndKeepsTheBackgroundBitOutOfStyles) {
  const ClassRecord* table = ClassTable();
  EXPECT_EQ(table[0].tag, FourCC("StkF"));
  EXPECT_EQ(table[kClassCount - 1].tag, FourCC("LVue"));
  EXPECT_EQ(ClassFind(FourCC("Lvcl"))->extraBytes, -1);
  EXPECT_EQ(ClassFind(FourCC("List")), nullptr);

  Status status = ERR_NONE;
  NativeWidget* form = Root(NewNativeProbe(nullptr, 1, {0, 0, 960, 960}));
  Rect r{0, 0, 132, 60};
  Widget* tab = createWidget(form, FourCC("Tab "), 1008, &r, 0x10030000, 0, u"FIX", &status);
  ASSERT_EQ(status, ERR_NONE);
  HostWindow window = static_cast<NativeWidget*>(tab)->window;
  // Comparing the whole style word shows both that the child bit was added and that no other bit
  // came along.
  EXPECT_EQ(HostStyle(window), 0x10030000u | kStyleChild);  // no 0x20000000
  EXPECT_EQ(HostControlId(window), 1008);
  char16_t name[32];
  HostClassName(window, name, 32);
  EXPECT_EQ(std::u16string(name), u"RadioPushBtn");
  HostSetExtra(window, 0, 77);  // the class's four extra bytes
  EXPECT_EQ(HostGetExtra(window, 0), 77u);
}

// Three different failures are covered: null with the status untouched, null with an error, and a
// widget flagged as failed with an error. A caller that looks at only one of the two results
// misses a case.
TEST_F(FactoryTest, CreateWidgetBuildsPlainNativeWidgetsAndFailsCleanlyForMissingClasses) {
  NativeWidget* form = Root(NewNativeProbe(nullptr, 1, {0, 0, 960, 960}));
  Rect r{20, 40, 220, 100};
  // An odd starting value tells a status that was left alone from one that was set to ERR_NONE.
  Status status = 1234;
  EXPECT_EQ(createWidget(form, FourCC("Zzzz"), 1, &r, 0, 0, u"", &status), nullptr);
  EXPECT_EQ(status, 1234u);  // unknown tags leave the status alone
  status = ERR_NONE;
  EXPECT_EQ(createWidget(form, FourCC("PREF"), 101, &r, 0, 0, u"", &status), nullptr);
  EXPECT_EQ(status, ERR_CLASS_NOT_AVAILABLE);
  status = ERR_NONE;
  Widget* label = createWidget(form, FourCC("RLab"), 1041, &r, kStyleVisible, 0x600000, u"Skin:", &status);
  ASSERT_EQ(status, ERR_NONE);
  EXPECT_TRUE(label->flags & kWidgetHasWindow);
  HostRect device;
  // Window rectangles are in screen pixels, so the label's left edge is measured from the form's
  // before it is compared with its logical bounds.
  HostWindowRect(static_cast<NativeWidget*>(label)->window, &device);
  HostRect formRect;
  HostWindowRect(form->window, &formRect);
  EXPECT_EQ(device.left - formRect.left, 5);   // 20 / 4
  EXPECT_EQ(device.bottom - device.top, 15);  // (100 - 40) / 4
  // A tag without a class record fails when its window is made.
  Widget* gadget = createWidget(form, FourCC("Gadg"), 7, &r, 0, 0, u"", &status);
  EXPECT_EQ(status, kHostErrorNoClass);
  ASSERT_NE(gadget, nullptr);
  EXPECT_TRUE(gadget->flags & kWidgetFailed);
}

TEST_F(FactoryTest, FormsScaleByTheirIdsLastDigitAndFindParentsUpTheChainOfTheLastWidget) {
  // The factories have to be in place before buildForm runs. The form is made as a pane because
  // the test needs its window, to which the messages are posted.
  WidgetSetFactory(FourCC("StkF"), PaneMaker);
  WidgetSetFactory(FourCC("sDSP"), PlainMaker);
  WidgetSetFactory(FourCC("Tabl"), PlainMaker);
  WidgetSetFactory(FourCC("Fram"), NativeMaker);
  WidgetSetFactory(FourCC("Fold"), PlainMaker);
  Status status = ERR_NONE;
  Widget* form = Root(buildForm(nullptr, 5001, &status));
  ASSERT_EQ(status, ERR_NONE);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->id, 5001);
  ASSERT_EQ(form->childCount, 3);
  Widget* frame = findChild(form, FourCC("Fram"), 5004);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->childCount, 2);  // the tabs went into the frame, not the form
  Widget* tab = findChild(frame, 0, 5006);
  ASSERT_NE(tab, nullptr);
  // The last two resource numbers are width and height: right is (60 + 40) * 4 = 400 and bottom is
  // (200 + 20) * 4 = 880.
  EXPECT_EQ(tab->bounds, (Rect{240, 800, 400, 880}));  // 60, 200, 40, 20 in 240-unit coordinates
  // Loaded, then opened, both at the form's window.
  std::vector<HostMessage> posted = Queued();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].type, kEvFormLoaded);
  EXPECT_EQ(posted[1].type, kEvFormOpened);
  for (const HostMessage& m : posted) {
    EXPECT_EQ(m.window, static_cast<NativeWidget*>(form)->window);
    EXPECT_EQ(m.word, 5001u);
    // The message carries the form's bare pointer, so it is of use only while the form lives.
    EXPECT_EQ(m.lparam, reinterpret_cast<uintptr_t>(form));
  }
}

TEST_F(FactoryTest, FormsWithIdsEndingInZeroUseSixUnitsPerCoordinate) {
  // Form 5600's own record has a class built elsewhere; its controls go to the root.
  NativeWidget* root = Root(NewNativeProbe(nullptr, 1, {0, 0, 960, 960}));
  Status status = ERR_NONE;
  Widget* first = buildForm(root, 5600, &status);
  ASSERT_EQ(status, ERR_NONE);
  ASSERT_NE(first, nullptr);
  // With a parent passed in, the result is the first control made, not the parent that holds all
  // five.
  EXPECT_EQ(first->id, 5602);
  // Right is (1 + 20) * 6 = 126 and bottom is (2 + 20) * 6 = 132.
  EXPECT_EQ(first->bounds, (Rect{6, 12, 126, 132}));  // 1, 2, 20, 20 times 6
  EXPECT_EQ(root->childCount, 5);
  EXPECT_EQ(ResourceRect(10, 10, 5, 5, 7), (Rect{0, 0, 0, 0}));  // digits 4-9: factor 0
}

TEST_F(FactoryTest, ListViewColumnsAreMadeByTheirCreationProcedure) {
  WidgetSetFactory(FourCC("PLst"), PaneMaker);
  Status status = ERR_NONE;
  Widget* failed = Root(buildForm(nullptr, 5101, &status));
  // A failed build still returns its first widget, flagged, and posts neither the loaded nor the
  // opened message.
  EXPECT_EQ(status, kHostErrorNoClass);  // no procedure installed yet
  ASSERT_NE(failed, nullptr);
  EXPECT_TRUE(failed->flags & kWidgetFailed);
  EXPECT_TRUE(Queued().empty());

  ClassSetCreateProc(FourCC("Lvcl"), RecordColumn);
  Columns().clear();
  // The status still holds the error of the first build, so the check below also shows that a
  // successful build clears it.
  Widget* form = Root(buildForm(nullptr, 5101, &status));
  ASSERT_EQ(status, ERR_NONE);
  // The list is in creation order, and the low bytes 0, 1 and 2 number the columns.
  EXPECT_EQ(Columns(), (std::vector<std::pair<uint16_t, std::u16string>>{
                           {0x7500, u"Program"}, {0x2801, u"Version"}, {0x4602, u"Info"}}));
  Widget* list = findChild(form, FourCC("LVue"), 5106);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->childCount, 3);
  EXPECT_EQ(list->bounds, (Rect{0, 80, 960, 800}));
}

TEST_F(FactoryTest, AFailingControlStopsTheFormAndMarksItsFirstWidget) {
  WidgetSetFactory(FourCC("StkF"), PaneMaker);
  WidgetSetFactory(FourCC("sDSP"), FailingMaker);
  Status status = ERR_NONE;
  Widget* form = Root(buildForm(nullptr, 5001, &status));
  EXPECT_EQ(status, ERR_RES_NOT_FOUND);
  ASSERT_NE(form, nullptr);
  // The flag goes on the form, although the error came from the display inside it. The display
  // stays attached, which is why one child is counted.
  EXPECT_TRUE(form->flags & kWidgetFailed);
  EXPECT_EQ(form->childCount, 1);  // nothing after the failing display
  EXPECT_TRUE(Queued().empty());
  // An id that has no form gives null, unlike a form that was begun and then failed.
  EXPECT_EQ(buildForm(nullptr, 4242, &status), nullptr);
  EXPECT_EQ(status, ERR_RES_NOT_FOUND);
}

TEST_F(FactoryTest, LayoutsScaleTheirComponentsOffsetThemAndSetTheLayoutClass) {
  WidgetSetFactory(FourCC("sDSP"), PlainMaker);
  WidgetSetFactory(FourCC("sKEY"), PlainMaker);
  WidgetSetComponentFactory(kResBar, ComponentMaker);
  WidgetSetComponentFactory(kComponentSoftRow, ComponentMaker);
  Pane* pane = Root(NewPane(nullptr, 2000, {0, 0, 960, 1280}));
  ASSERT_EQ(buildLayout(pane, 1300, 8, 12), ERR_NONE);
  // The scale class is one shared value, not kept per pane: building layout 1400 below changes it
  // from 1 to 0.
  EXPECT_EQ(LayoutScaleClass(), 1);
  ASSERT_EQ(pane->childCount, 2);
  EXPECT_EQ(pane->childCapacity, 3);  // components + 1, reserved up front
  EXPECT_EQ(pane->children[1]->tag, kResKeypad);
  // The offset (8, 12) is added after scaling, in logical units. A top of 164 is no multiple of 6,
  // so this layout does not use the factor of 6 that forms with ids ending in zero get.
  EXPECT_EQ(pane->children[1]->bounds, (Rect{8, 164 + 12, 960 + 8, 1084 + 12}));

  Pane* other = Root(NewPane(nullptr, 2001, {0, 0, 960, 1280}));
  ASSERT_EQ(buildLayout(other, 1400, 0, 0), ERR_NONE);
  EXPECT_EQ(LayoutScaleClass(), 0);
  ASSERT_EQ(other->childCount, 4);
  // Right is (79 + 81) * 6 = 960 and bottom is 11 * 6 = 66.
  EXPECT_EQ(other->children[0]->bounds, (Rect{474, 0, 960, 66}));  // the page bar, 79, 0, 81, 11 times 6
  EXPECT_EQ(other->children[2]->tag, FourCC("cmpt"));

  // A null maker takes the class out of use again, so layout 1300 now fails at its keypad. The
  // child made before it stays in the pane; nothing is rolled back.
  WidgetSetFactory(FourCC("sKEY"), nullptr);
  Pane* third = Root(NewPane(nullptr, 2002, {0, 0, 960, 1280}));
  EXPECT_EQ(buildLayout(third, 1300, 0, 0), ERR_CLASS_NOT_AVAILABLE);
  EXPECT_EQ(third->childCount, 1);
  EXPECT_EQ(buildLayout(third, 999, 0, 0), ERR_RES_NOT_FOUND);
}

}  // namespace
