// Pictures of every dialog and of message boxes, written to build/dialogs/
// for a person to look at.
#include "tests/dialogs/dialog_fixture.h"
#include "ui/dialogs/dialog_bitmaps.h"
#include "ui/dialogs/message_box.h"

TEST_F(DialogTest, PicturesOfTheDialogs) {
  for (uint16_t id : {1500, 3501, 5401, 5600}) {
    OnOpen([id](HostWindow dialog) {
      // Filled in as their users fill them in.
      CtlSetText(dialog, 5403, u"LOOP1");
      CtlSetText(dialog, 5603, u"Mortgage");
      CtlSetCheck(dialog, 5604, true);
      CtlSetText(dialog, 3502, u"Interest rate per year?");
      SavePng(dialog, "dialog-" + std::to_string(id));
      CtlCancel(dialog);
    });
    EXPECT_EQ(DialogRun(id, nullptr, nullptr), 2);
  }
}

TEST_F(DialogTest, TheApplicationIconIsOpaqueOnlyWhereTheCalculatorIs) {
  const HostSurface* icon = AppIconSurface();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(HostSurfaceWidth(icon), 32);
  EXPECT_EQ(HostSurfaceHeight(icon), 32);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{31, 0}, std::pair{0, 31}, std::pair{31, 31}})
    EXPECT_EQ(HostGetPixel(icon, x, y), kAppIconTransparent);
  EXPECT_NE(HostGetPixel(icon, 16, 16), kAppIconTransparent);
  // In dialogs the same picture stands on their white.
  DialogBitmapsRegister();
  HostSurface* inDialogs = HostLoadBitmap(101);
  ASSERT_NE(inDialogs, nullptr);
  EXPECT_EQ(HostGetPixel(inDialogs, 0, 0), kHostWhite);
  EXPECT_EQ(HostGetPixel(inDialogs, 16, 16), HostGetPixel(icon, 16, 16));
  HostDestroyBitmap(inDialogs);
}
