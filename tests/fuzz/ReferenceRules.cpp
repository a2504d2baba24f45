/*
 * Spells out the integer and yes/no text rules as plain loops, for the fuzz targets to compare the
 * real routines against.
 */
#include "ReferenceRules.h"

namespace qvfuzz {

// Worked out in 64 bits, stopping as soon as the value is too big for 32.
std::optional<std::int32_t> ReferenceStrToInt(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return std::nullopt;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  int base = 10;
  if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) {
    base = 16;
    i += 2;
  } else if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    i += 1;
  }
  // A sign or prefix with no digits after it, as in "-" or "$", is not a number.
  if (i >= text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    // Stopping past 32 bits keeps the 64-bit value from overflowing: at most 0xFFFFFFFF times 16
    // plus 15.
    if (value > 0xFFFFFFFFll) return std::nullopt;
  }
  if (base == 16) {
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    // Hex is taken as raw bits: "$FFFFFFFF" gives -1, "-$1" gives -1 too, and "-$80000000" wraps
    // to INT32_MIN.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  if (negative) value = -value;
  // Decimal keeps the signed range: "-2147483648" fits, "2147483648" does not.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

bool ReferenceTextToBool(const std::string& text, bool defaultValue) {
  std::string upper = text;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The numeric words are matched on the untouched text, so " -1" or "-01" give the default.
  if (upper == "TRUE" || upper == "YES" || text == "-1") return true;
  if (upper == "FALSE" || upper == "NO" || text == "0") return false;
  return defaultValue;
}

}  // namespace qvfuzz
