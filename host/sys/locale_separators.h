// The decimal and thousands separators of the user's locale.
#pragma once

// From LC_NUMERIC as the environment sets it. A separator the locale does not
// give, or one outside the basic plane, leaves the default ('.' and ',').
void HostLocaleSeparators(char16_t* decimal, char16_t* thousands);
