// The order below is the table's order. Lookups take the first match, and the
// colour schemes are enumerated by position, so they must stay first.
#include "resources/resource_table.h"

#include <iterator>

#include "resources/resource_data.h"

namespace {

using namespace res;

const ResourceEntry kTable[] = {
    // Colour schemes.
    {kResSkin, 1000, &kSkin1000},
    {kResSkin, 1100, &kSkin1100},
    {kResSkin, 1200, &kSkin1200},
    {kResSkin, 1300, &kSkin1300},
    {kResSkin, 1400, &kSkin1400},
    {kResSkin, 1500, &kSkin1500},
    // Layouts, key shapes and components.
    {kResLayout, 1300, &kLayout1300},
    {kResLayout, 1000, &kLayout1000},
    {kResLayout, 1400, &kLayout1400},
    {kResShape, 4096, &kShape4096},
    {kResShape, 4608, &kShape4608},
    {kResShape, 4352, &kShape4352},
    {kResShape, 4864, &kShape4864},
    {kResShape, 5376, &kShape5376},
    {kResShape, 5120, &kShape5120},
    {kResShape, 5632, &kShape5632},
    {kResBar, 1300, &kBar1300},
    {kResKeypad, 1500, &kKeypad1500},
    {kResDisplay, 1100, &kDisplay1100},
    {kResDisplay, 1000, &kDisplay1000},
    {kResDisplay, 1300, &kDisplay1300},
    {kResDisplay, 5208, &kDisplay5208},
    {kResKeypad, 1000, &kKeypad1000},
    {kResKeypad, 1400, &kKeypad1400},
    // Alerts.
    {kResAlert, 5010, &kAlert5010},
    {kResAlert, 1000, &kAlert1000},
    {kResAlert, 5000, &kAlert5000},
    {kResAlert, 5011, &kAlert5011},
    {kResAlert, 3160, &kAlert3160},
    {kResAlert, 3161, &kAlert3161},
    {kResAlert, 3162, &kAlert3162},
    {kResAlert, 3163, &kAlert3163},
    {kResAlert, 3164, &kAlert3164},
    {kResAlert, 3165, &kAlert3165},
    {kResAlert, 3166, &kAlert3166},
    {kResAlert, 3167, &kAlert3167},
    {kResAlert, 3168, &kAlert3168},
    {kResAlert, 3169, &kAlert3169},
    {kResAlert, 3170, &kAlert3170},
    {kResAlert, 3171, &kAlert3171},
    {kResAlert, 3180, &kAlert3180},
    {kResAlert, 3150, &kAlert3150},
    {kResAlert, 3152, &kAlert3152},
    {kResAlert, 3140, &kAlert3140},
    {kResAlert, 3151, &kAlert3151},
    {kResAlert, 3000, &kAlert3000},
    {kResAlert, 3001, &kAlert3001},
    {kResAlert, 3002, &kAlert3002},
    {kResAlert, 3003, &kAlert3003},
    {kResAlert, 3004, &kAlert3004},
    {kResAlert, 3005, &kAlert3005},
    {kResAlert, 3006, &kAlert3006},
    {kResAlert, 3007, &kAlert3007},
    {kResAlert, 3008, &kAlert3008},
    {kResAlert, 3009, &kAlert3009},
    {kResAlert, 3010, &kAlert3010},
    {kResAlert, 3011, &kAlert3011},
    {kResAlert, 3100, &kAlert3100},
    {kResAlert, 3101, &kAlert3101},
    // Forms.
    {kResForm, 101, kForm101},
    {kResForm, 1500, kForm1500},
    {kResForm, 5001, kForm5001},
    {kResForm, 5101, kForm5101},
    {kResForm, 5701, kForm5701},
    {kResForm, 5201, kForm5201},
    {kResForm, 5301, kForm5301},
    {kResForm, 5600, kForm5600},
    {kResForm, 5500, kForm5500},
    // Dialog templates.
    {kResDialog, 1500, &kDialog1500},
    {kResDialog, 3501, &kDialog3501},
    {kResDialog, 5210, &kDialog5210},
    {kResDialog, 5401, &kDialog5401},
    {kResDialog, 5500, &kDialog5500},
    {kResDialog, 5600, &kDialog5600},
    // Bitmap fonts.
    {kResFont, 32263, &kFont32263},
    {kResFont, 32391, &kFont32391},
    {kResFont, 32523, &kFont32523},
    {kResFont, 32655, &kFont32655},
    {kResFont, 32152, &kFont32152},
    {kResFont, 32138, &kFont32138},
    // Menus and menu bars.
    {kResMenu, 125, &kMenu125},
    {kResMenu, 126, &kMenu126},
    {kResMenu, 129, &kMenu129},
    {kResMenu, 131, &kMenu131},
    {kResMenu, 135, &kMenu135},
    {kResMenu, 147, &kMenu147},
    {kResMenu, 152, &kMenu152},
    {kResMenuBar, 125, &kMenuBar125},
    {kResMenuBar, 126, &kMenuBar126},
    {kResMenuBar, 129, &kMenuBar129},
    {kResMenuBar, 131, &kMenuBar131},
    {kResMenuBar, 135, &kMenuBar135},
    {kResMenuBar, 152, &kMenuBar152},
    {kResMenuBar, 157, &kMenuBar157},
    // String lists.
    {kResStringList, 1001, kStrings1001},
    {kResStringList, 1002, kStrings1002},
    {kResStringList, 1003, kStrings1003},
    {kResStringList, 1004, kStrings1004},
    {kResStringList, 1070, kStrings1070},
    {kResStringList, 1010, kStrings1010},
    {kResStringList, 1020, kStrings1020},
    {kResStringList, 1030, kStrings1030},
    {kResStringList, 1040, kStrings1040},
    {kResStringList, 1050, kStrings1050},
    {kResStringList, 1060, kStrings1060},
    {kResStringList, 1080, kStrings1080},
};

}  // namespace

// The span takes its length from the array, so a new row is counted without touching a total. It
// copies nothing: it views kTable, which has static storage, so the result stays valid for the
// whole run and callers may keep it. The array is private to this source file, which makes this
// function the way in for other code. Positions 0 to 5 hold the colour schemes, and position 6 is
// layout 1300, the entry that ends a scheme enumeration. A new scheme therefore belongs directly
// after the last one, before that layout; placed further down, it would be found by id but not
// listed.
std::span<const ResourceEntry> ResourceTableEntries() { return kTable; }
