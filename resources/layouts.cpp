// The built-in layouts: where the display, keypad, soft-key row and page bar
// sit on the calculator pane, in resource units of the layout's scale class.
#include <iterator>

#include "resources/resource_data.h"

namespace res {
namespace {

constexpr uint16_t kClass0 = 0;
constexpr uint16_t kClass1 = kLayoutScaleClass1;

//                                         type                id     x   y  width height
constexpr LayoutComponent kNumbrelPro[] = {{kResDisplay,        1300,  0,  0, 240,  41, 0},
                                           {kResKeypad,         1000,  0, 41, 240, 230, 0}};

constexpr LayoutComponent kNumbrel[] =    {{kResDisplay,        1000,  0,  0, 160,  20, 0},
                                           {kResKeypad,         1000,  0, 22, 160, 138, 0}};

constexpr LayoutComponent kZividur[] =    {{kResBar,            1300, 79,  0,  81,  11, 0},
                                           {kResDisplay,        1100,  0,  0, 160,  28, 0},
                                           {kComponentSoftRow,  1500,  0, 28, 160,  19, 0},
                                           {kResKeypad,         1400,  0, 47, 160, 114, 0}};

}  // namespace

const LayoutRecord kLayout1300 = {0x3000, kClass1, std::size(kNumbrelPro), kNumbrelPro, u"Numbrel Pro"};
const LayoutRecord kLayout1000 = {0x3000, kClass0, std::size(kNumbrel), kNumbrel, u"Numbrel"};
const LayoutRecord kLayout1400 = {0x3000, kClass0, std::size(kZividur), kZividur, u"Zividur"};

}  // namespace res
