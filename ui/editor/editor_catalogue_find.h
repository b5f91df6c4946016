// Find as you type in the editor's catalogue: letters typed while the
// catalogue has the keys jump to the first operation whose keyword begins
// with them, in the category shown or, when it has none, in every category
// ("All"); failing that, to one whose keyword holds them anywhere. The text
// builds up while the keys come within a second of each other; Backspace
// takes back a character, Escape, Enter and a pause start afresh.
#pragma once

#include <cstdint>
#include <string>

struct CatalogueHit {
  int category = -1;  // the category to show it in
  int row = -1;       // its row there
};

// The operation typed names, looked up as above; category -1 for none.
CatalogueHit CatalogueFind(int category, const std::u16string& typed);

// A character typed in the catalogue showing category: the text so far, this
// character added (Backspace: the last one taken back), looked up. False when
// the character is no part of a search (a control character); *hit then
// stays as it was. A search that finds nothing keeps the text without the
// character, and *hit has category -1.
bool CatalogueFindChar(char16_t c, int category, CatalogueHit* hit);
// The text typed so far, and starting afresh.
const std::u16string& CatalogueFindText();
void CatalogueFindReset();
