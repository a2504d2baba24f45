// The text rules of the program written out plainly, for the fuzz targets to
// hold the real routines against.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace qvfuzz {

// The integer conversion: leading blanks, one sign, decimal digits, or
// hexadecimal ones after "$", "x", "X", "0x" or "0X"; nothing else. Decimal
// must fit 32 signed bits; hexadecimal must fit 32 bits and is taken bit for
// bit, then negated for "-".
std::optional<std::int32_t> ReferenceStrToInt(const std::string& text);

// TRUE or YES in any case, or exactly -1: true; FALSE or NO, or exactly 0:
// false; nothing trimmed; anything else: the default.
bool ReferenceTextToBool(const std::string& text, bool defaultValue);

}  // namespace qvfuzz
