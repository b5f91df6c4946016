/*
 * Runs a linear search through the keywords of a category, ignoring the case of A to Z.
 * CatalogueFind works from its arguments alone; CatalogueFindChar adds the typing state, held in
 * g, and passes the combined text to it.
 */
#include "ui/editor/editor_catalogue_find.h"

#include "engine/operations.h"
#include "host/sys/clock.h"

namespace {

constexpr int kAll = 0;
constexpr uint64_t kPauseMs = 1000;  // a longer pause starts a new search
constexpr char16_t kBackspace = 0x08;

struct Find {
  std::u16string text;
  uint64_t last = 0;
};
Find g;

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string Folded(std::u16string text) {
  for (char16_t& c : text) c = Lower(c);
  return text;
}

// The first row of category whose keyword begins with (or, when anywhere,
// holds) typed.
int RowIn(int category, const std::u16string& typed, bool anywhere) {
  for (int row = 0, n = CategoryCount(category); row < n; ++row) {
    // Typed "in" is found at 1 in "sin", which counts only when anywhere is set.
    const size_t at = Folded(OperationKeyword(CategoryMember(category, row))).find(typed);
    if (anywhere ? at != std::u16string::npos : at == 0) return row;
  }
  return -1;
}

}  // namespace

CatalogueHit CatalogueFind(int category, const std::u16string& typed) {
  if (typed.empty()) return {};
  const std::u16string folded = Folded(typed);
  // Both categories are tried for a beginning before either is tried for a match inside, so a
  // beginning in "All" wins over an inner match in the category shown.
  for (bool anywhere : {false, true})
    for (int c : {category, kAll})
      if (c >= 0 && c < kCategoryCount)
        if (const int row = RowIn(c, folded, anywhere); row >= 0) return {c, row};
  return {};
}

bool CatalogueFindChar(char16_t c, int category, CatalogueHit* hit) {
  const uint64_t now = HostTickCount();
  if (now - g.last > kPauseMs) g.text.clear();
  // Set before the control character test, so a refused key also prolongs the search.
  g.last = now;
  if (c == kBackspace) {
    if (!g.text.empty()) g.text.pop_back();
    *hit = CatalogueFind(category, g.text);
    return true;
  }
  if (c < 0x20 || c == 0x7F) return false;
  const CatalogueHit found = CatalogueFind(category, g.text + c);
  // After "si", a key that matches nothing leaves "si" for the next one.
  if (found.category >= 0) g.text += c;
  *hit = found;
  return true;
}

const std::u16string& CatalogueFindText() { return g.text; }

void CatalogueFindReset() { g = Find{}; }
