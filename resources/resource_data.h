// Every built-in resource by name, for the table that indexes them. Each
// family is defined in its own file: skins.cpp, layouts.cpp, shapes.cpp,
// bars.cpp, keypads.cpp, displays.cpp, alerts.cpp, forms.cpp, string_lists.cpp, menus.cpp,
// dialogs.cpp; the bitmap fonts in font_data.cpp, which the build generates.
#pragma once

#include "resources/records.h"

namespace res {

extern const SkinRecord kSkin1000, kSkin1100, kSkin1200, kSkin1300, kSkin1400, kSkin1500;

extern const LayoutRecord kLayout1000, kLayout1300, kLayout1400;

extern const ShapeRecord kShape4096, kShape4352, kShape4608, kShape4864, kShape5120, kShape5376,
    kShape5632;

extern const BarRecord kBar1300;

extern const KeypadRecord kKeypad1000, kKeypad1400, kKeypad1500;

extern const DisplayRecord kDisplay1000, kDisplay1100, kDisplay1300, kDisplay5208;

extern const AlertRecord kAlert1000, kAlert3000, kAlert3001, kAlert3002, kAlert3003, kAlert3004,
    kAlert3005, kAlert3006, kAlert3007, kAlert3008, kAlert3009, kAlert3010, kAlert3011, kAlert3100, kAlert3101, kAlert3140,
    kAlert3150, kAlert3151, kAlert3152, kAlert3160, kAlert3161, kAlert3162, kAlert3163, kAlert3164,
    kAlert3165, kAlert3166, kAlert3167, kAlert3168, kAlert3169, kAlert3170, kAlert3171, kAlert3180,
    kAlert5000, kAlert5010, kAlert5011;

extern const FormRecord kForm101[], kForm1500[], kForm5001[], kForm5101[], kForm5701[], kForm5201[], kForm5301[],
    kForm5500[], kForm5600[];

extern const char16_t* const kStrings1001[], *const kStrings1002[], *const kStrings1003[],
    *const kStrings1004[], *const kStrings1010[], *const kStrings1020[], *const kStrings1030[],
    *const kStrings1040[], *const kStrings1050[], *const kStrings1060[], *const kStrings1070[],
    *const kStrings1080[];

extern const MenuRecord kMenu125, kMenu126, kMenu129, kMenu131, kMenu135, kMenu147, kMenu152;

extern const MenuBarRecord kMenuBar125, kMenuBar126, kMenuBar129, kMenuBar131, kMenuBar135, kMenuBar152,
    kMenuBar157;

extern const DialogTemplate kDialog1500, kDialog3501, kDialog5401, kDialog5500, kDialog5600, kDialog5210;

extern const BitmapFontResource kFont32138, kFont32152, kFont32263, kFont32391, kFont32523, kFont32655;

}  // namespace res
