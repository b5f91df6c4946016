// The built-in string lists. Each ends with an empty string, then a null
// pointer. Entries are addressed by their 0-based index, which programs store
// (conditions, flags, actions, registers), so the order never changes.
#include "resources/resource_data.h"

namespace res {

// Title and prompt of the one-line entry dialog.
const char16_t* const kStrings1001[] = {u"Edit", u"Program Name:", u"", nullptr};
const char16_t* const kStrings1002[] = {u"Edit", u"String:", u"", nullptr};
const char16_t* const kStrings1003[] = {u"Edit", u"Constant:", u"", nullptr};
const char16_t* const kStrings1004[] = {u"Edit", u"Label name:", u"", nullptr};

// Store operations.
const char16_t* const kStrings1010[] = {
    u"replace", u"+", u"-", u"*", u"/", u"and", u"or", u"xor", u"", nullptr};

// Conditions. "not input" (32) names the negation of "input" that the
// condition evaluator gives that number.
const char16_t* const kStrings1020[] = {
    u"true", u"false",                                                 //  0-1
    u"x<>0", u"x=0", u"x<0", u"x<=0", u"x>0", u"x>=0",                 //  2-7
    u"x<>y", u"x=y", u"x<y", u"x<=y", u"x>y", u"x>=y",                 //  8-13
    u"x and y", u"x or y", u"x xor y",                                 // 14-16
    u"entry", u"overwrite", u"input",                                  // 17-19
    u"user1", u"user2", u"user3", u"user4", u"user5",                  // 20-24
    u"not entry", u"not overwrite",                                    // 25-26
    u"not user1", u"not user2", u"not user3", u"not user4", u"not user5",  // 27-31
    u"not input",                                                      // 32
    u"", nullptr};

// Counter actions.
const char16_t* const kStrings1030[] = {u"no action", u"exit", u"cont", u"skip", u"", nullptr};

// Flags.
const char16_t* const kStrings1040[] = {
    u"overwrite", u"input", u"user1", u"user2", u"user3", u"user4", u"user5", u"", nullptr};

// Angle units.
const char16_t* const kStrings1050[] = {u"deg", u"rad", u"grd", u"", nullptr};

// Number bases.
const char16_t* const kStrings1060[] = {u"dec", u"bin", u"oct", u"hex", u"", nullptr};

// Register and stack-level names, in register operand order.
const char16_t* const kStrings1070[] = {
    u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9",                       //  0-9
    u"10", u"11", u"12", u"13", u"14", u"15", u"16", u"17", u"18", u"19",             // 10-19
    u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J", u"K", u"L", u"M",     // 20-32
    u"N", u"O", u"P", u"Q", u"R", u"S", u"T", u"U", u"V", u"W", u"X", u"Y", u"Z",     // 33-45
    u"x", u"y", u"z", u"t",                                                           // 46-49
    u"stk4", u"stk5", u"stk6", u"stk7", u"stk8", u"stk9", u"stk10", u"stk11",         // 50-57
    u"stk12", u"stk13", u"stk14", u"stk15",                                           // 58-61
    u"", nullptr};

// Operation categories of the program editor's picker.
const char16_t* const kStrings1080[] = {
    u"All", u"Numeric", u"Reg & Stack", u"Control Flow", u"Display", u"Math", u"Trig",
    u"Financial", u"Statistics", u"Obsolete", u"", nullptr};

}  // namespace res
