// Shared by the font tests: the six bitmap fonts decoded from the resource
// table, by font number.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/resources.h"
#include "resources/fonts/label_fonts.h"
#include "resources/fonts/nfnt_decode.h"

namespace fonttest {

inline std::span<const uint8_t> RecordOf(uint16_t id) {
  const auto* resource = ResourceGet<BitmapFontResource>(id);
  if (!resource) return {};
  return {resource->bytes, resource->size};
}

// The decoded font of a font number 0 to 5; fails the test when it does not
// decode.
inline nfnt::DecodedFont Font(uint32_t number) {
  nfnt::DecodedFont font;
  std::string error;
  const uint16_t id = nfnt::BitmapFontId(number);
  EXPECT_TRUE(nfnt::DecodeFont(RecordOf(id), &font, &error)) << "font " << id << ": " << error;
  return font;
}

inline std::string CharName(char16_t c) {
  if (c > 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  return "U+" + std::to_string(static_cast<unsigned>(c));
}

}  // namespace fonttest
