#include "host/sys/locale_separators.h"

#include <langinfo.h>
#include <locale.h>

#include <string>

#include "host/sys/utf8.h"

namespace {
// The first character of a locale string, or 0 when there is none.
char16_t FirstUnit(const char* text) {
  if (!text || !*text) return 0;
  std::u16string units = Utf8ToUtf16(text);
  if (units.empty() || units[0] == u'\uFFFD' || (units[0] >= 0xD800 && units[0] < 0xE000)) return 0;
  return units[0];
}
}  // namespace

void HostLocaleSeparators(char16_t* decimal, char16_t* thousands) {
  *decimal = u'.';
  *thousands = u',';
  locale_t locale = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return;
  char16_t d = FirstUnit(nl_langinfo_l(RADIXCHAR, locale));
  char16_t t = FirstUnit(nl_langinfo_l(THOUSEP, locale));
  freelocale(locale);
  if (d) *decimal = d;
  if (t && t != *decimal) *thousands = t;
  // A locale without grouping but with ',' as its point must not keep ','
  // for grouping too.
  if (*thousands == *decimal) *thousands = *decimal == u',' ? u'.' : u',';
}
