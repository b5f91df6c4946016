// The loaded colour scheme: the 13 colours of an 'sKIN' resource with a
// lighter and a darker shade of each (39 entries), the list of schemes the
// preferences offer, and the preference records that choose scheme and layout.
#pragma once

#include <cstdint>

#include "platform/status.h"
#include "resources/records.h"
#include "ui/draw/draw.h"

constexpr uint32_t kSchemeEntries = 39;
constexpr uint32_t kSchemeLighter = 13;  // entry 13 + i: colour i lightened
constexpr uint32_t kSchemeDarker = 26;   // entry 26 + i: colour i darkened
constexpr uint32_t kSkinChangedMask = 1024;
constexpr uint32_t kLayoutChangedMask = 512;

// Makes 'sKIN' id the loaded scheme. Asking again for the loaded id changes
// nothing. A missing resource leaves no scheme loaded (the remembered id
// stays). Posts kSkinChangedMask on the skin channel when a scheme is loaded.
bool loadColourScheme(uint16_t id);
// The 39 entries, or null when none is loaded.
const SkinColour* currentColourScheme();
uint16_t currentColourSchemeId();
// Frees the loaded table and forgets the id (exit, tests).
void unloadColourScheme();

// Shades of one channel.
constexpr uint8_t LighterChannel(uint8_t c) { return c >= 204 ? 255 : static_cast<uint8_t>(c + 51); }
constexpr uint8_t DarkerChannel(uint8_t c) { return c < 52 ? 0 : static_cast<uint8_t>(c - 51); }
// 0 to 255; above 128 is light, below 128 dark, 128 neither.
constexpr uint32_t Luminance(const SkinColour& c) {
  return (c.red * 19591u + c.green * 38472u + c.blue * 7472u) >> 16;
}
constexpr bool IsLight(const SkinColour& c) { return Luminance(c) > 128; }
constexpr bool IsDark(const SkinColour& c) { return Luminance(c) < 128; }
constexpr ColourValue ToColourValue(const SkinColour& c) {
  return c.index | static_cast<uint32_t>(c.red) << 8 | static_cast<uint32_t>(c.green) << 16 |
         static_cast<uint32_t>(c.blue) << 24;
}

// The schemes of the resource table in its order, while the preferences pane
// is open.
Status buildSchemeList();
uint32_t schemeCount();
const char16_t* schemeName(uint32_t i);  // "" past the end
uint16_t schemeId(uint32_t i);           // 0 past the end
uint16_t schemeKind(uint32_t i);         // 0 past the end
uint16_t schemeIndex(uint16_t id);       // 0xFFFF when not listed
void freeSchemeList();
// Test hook: the most entries the list may hold before growing fails (0: no
// limit), to reach the out-of-memory path.
void schemeListSetCapacityLimit(uint32_t limit);

// Preference records (creator 'nbrD', two bytes, version 8192).
constexpr uint32_t kSkinPrefCreator = FourCC("nbrD");
constexpr uint16_t kSchemePrefId = 256;
constexpr uint16_t kLayoutPrefId = 288;
constexpr uint16_t kSkinPrefVersion = 8192;
constexpr uint16_t kDefaultColourScheme = 1400;
constexpr uint16_t kMonochromeColourScheme = 1000;
constexpr uint16_t kDefaultLayout = 1300;
// The stored scheme, or the default for a display of colourCount colours
// (0 for unlimited) when none is stored or the stored id names no scheme.
uint16_t schemePreference(uint32_t colourCount = 0);
// Stores id when it differs from the loaded scheme's id, then posts
// kSkinChangedMask on the skin channel.
void setSchemePreference(uint16_t id);
// The stored layout, or the default when none is stored or the stored id
// names no layout.
uint16_t layoutPreference();
// Stores the layout and posts kLayoutChangedMask (nothing in the application
// writes it; tools and tests do).
void setLayoutPreference(uint16_t id);
