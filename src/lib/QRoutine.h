// Text routines: the text forms of booleans, a replace-all, rectangle sizes
// and trimming of character sets.
#pragma once
#include <bitset>
#include <initializer_list>

#include "platform/core/Types.h"

namespace qv {

// A set of 8-bit character codes.
class TCharSet {
 public:
  TCharSet() = default;
  TCharSet(std::initializer_list<char> chars) {
    for (char c : chars) Include(c);
  }
  void Include(char c) { FBits.set(static_cast<unsigned char>(c)); }
  bool Contains(char c) const { return FBits.test(static_cast<unsigned char>(c)); }

 private:
  std::bitset<256> FBits;
};

// "True" or "False".
String BoolToText(bool value);
// "TRUE"/"YES" (any case) or "-1" give true; "FALSE"/"NO" or "0" give false;
// anything else, untrimmed, gives defaultValue.
bool TextToBool(const String& s, bool defaultValue);
// Every occurrence of oldText replaced, left to right, without rescanning.
String ReplaceText(const String& s, const String& oldText, const String& newText,
                   bool caseSensitive);
std::int32_t RectWidth(const TRect& r);   // Right - Left, may be negative
std::int32_t RectHeight(const TRect& r);  // Bottom - Top, may be negative
String TrimChars(const String& s, const TCharSet& set, bool atStart, bool atEnd);
String TrimRightChars(const String& s, const TCharSet& set);

}  // namespace qv
