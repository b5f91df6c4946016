// Integer bases: values stay doubles, held as integers 0 .. 2^wordSize - 1 in
// hexadecimal, octal and binary; arithmetic wraps modulo 2^wordSize.
#pragma once

#include <string>

// v - floor(v / m) * m, computed exactly; v when m is 0.
double FloorMod(double v, double m);

// In decimal v unchanged; otherwise v truncated toward zero, then reduced
// modulo 2^wordSize into 0 .. 2^wordSize - 1.
double Wrap(double v);

// 2^wordSize as a double.
double WordModulus();

// Integer-base arithmetic (y op x), used by + - * / outside decimal.
double IntegerAdd(double x, double y);
double IntegerSubtract(double x, double y);
double IntegerMultiply(double x, double y);  // exact modulo 2^wordSize
double IntegerDivide(double x, double y);    // sets the error for x = 0

// The bitwise operations of the and/or/xor keys on y and x: op 0 and, 1 or,
// 2 xor.
double BitwiseOp(int op, double x, double y);

// Two's complement of X within the word size (CHS in the integer bases): 0
// stays 0, a negative value is returned unchanged.
double IntegerNegate(double v);

// Digits of floor(value) in the base (kBaseHex, kBaseOctal, kBaseBinary),
// most significant first, no leading zeros, at most the digits of 48 bits.
std::u16string FormatInBase(double value, unsigned base);
// Reads digits right to left, skipping spaces and tabs, after dropping a
// trailing "hex", "oct" or "bin" suffix of the base. False on any other
// character.
bool ParseInBase(const std::u16string& text, unsigned base, double* value);

// Installs base, word-size and bitwise operations into the operation table.
void IntegerOpsInstall();
