// The built-in colour schemes. Colours are red-green-blue, index 0 to 12:
// 0 keypad background, 1 light-key outline and text, 2 dark-key highlight,
// 3 dark-key text, 5 f shift, 6 g shift, 7 operation keys, 8 digit keys,
// 9 soft keys, 11 display background, 12 display text (4 and 10 unused).
#include <iterator>

#include "resources/resource_data.h"

namespace res {
namespace {

// Packs the colours of the built-in schemes into four bytes at compile time and publishes each
// scheme as a record. C splits a 0xRRGGBB number with shifts and narrowing casts that keep the low
// eight bits, so 0xCC9966 becomes {0, 0xCC, 0x99, 0x66}. A record names its table and states
// kSkinColourCount as the length. The tables have static storage, so a record stays usable for the
// whole run.
constexpr SkinColour C(uint32_t rgb) {
  return {0, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
}

// Goes with Classic and Snow, whose tables hold nothing but black and white; the other schemes
// take kColour.
constexpr uint16_t kMonochrome = 3;
constexpr uint16_t kColour = 2;

//                                 0          1          2          3          4          5          6          7          8          9         10         11         12
constexpr SkinColour kClassic[] = {C(0xFFFFFF), C(0x000000), C(0xFFFFFF), C(0xFFFFFF), C(0x000000), C(0x000000), C(0xFFFFFF), C(0x000000), C(0x000000), C(0x000000), C(0x000000), C(0xFFFFFF), C(0x000000)};
// Slots 7 to 9 are white here and black in Classic, so these keys take the light-key text of slot
// 1, black, not the white of slot 3.
constexpr SkinColour kSnow[] =    {C(0xFFFFFF), C(0x000000), C(0xFFFFFF), C(0xFFFFFF), C(0xFFFFFF), C(0x000000), C(0x000000), C(0xFFFFFF), C(0xFFFFFF), C(0xFFFFFF), C(0xFFFFFF), C(0xFFFFFF), C(0x000000)};
constexpr SkinColour kAutumn[] =  {C(0x663333), C(0x222222), C(0xCCCCCC), C(0xFFFFCC), C(0xFF9933), C(0xFF9933), C(0xFFCC99), C(0x222222), C(0x222222), C(0x000000), C(0x000000), C(0xCC9966), C(0x222222)};
constexpr SkinColour kArt[] =     {C(0x660000), C(0x333399), C(0x99996B), C(0xFFFFB2), C(0x333399), C(0xFFCC99), C(0x99FFCC), C(0x333399), C(0x333399), C(0x000000), C(0x000000), C(0xFFCC99), C(0x333399)};
constexpr SkinColour kBlueGold[] ={C(0x666666), C(0x000000), C(0xFFFFFF), C(0xFFFFFF), C(0x6699FF), C(0xFFCC33), C(0x6699FF), C(0x000000), C(0x000000), C(0x000000), C(0x000000), C(0xDDDDDD), C(0x000000)};
constexpr SkinColour kShoe[] =    {C(0xDDDDDD), C(0x000033), C(0xCCCCCC), C(0xFFFFFF), C(0x6699FF), C(0x333366), C(0xFFCC99), C(0x000033), C(0x000033), C(0x000033), C(0x000000), C(0xFFFFFF), C(0x000033)};

// Each table takes its size from its initialiser, while the records state the count unmeasured. A
// colour left out or added therefore stops the build here.
static_assert(std::size(kClassic) == kSkinColourCount && std::size(kSnow) == kSkinColourCount &&
              std::size(kAutumn) == kSkinColourCount && std::size(kArt) == kSkinColourCount &&
              std::size(kBlueGold) == kSkinColourCount && std::size(kShoe) == kSkinColourCount);

}  // namespace

const SkinRecord kSkin1000 = {kSkinFormat, kMonochrome, kSkinColourCount, kClassic, u"Classic"};
const SkinRecord kSkin1100 = {kSkinFormat, kMonochrome, kSkinColourCount, kSnow, u"Snow"};
const SkinRecord kSkin1200 = {kSkinFormat, kColour, kSkinColourCount, kAutumn, u"Autumn"};
const SkinRecord kSkin1300 = {kSkinFormat, kColour, kSkinColourCount, kArt, u"Art"};
const SkinRecord kSkin1400 = {kSkinFormat, kColour, kSkinColourCount, kBlueGold, u"Blue gold"};
const SkinRecord kSkin1500 = {kSkinFormat, kColour, kSkinColourCount, kShoe, u"Shoe"};

}  // namespace res
