/*
 * Text helpers: the text forms of booleans, a replace-all that can ignore case, 32-bit rectangle
 * sizes and trimming by character set.
 */
#include "lib/QRoutine.h"

#include "platform/core/SysUtils.h"

namespace qv {

String BoolToText(bool value) { return value ? "True" : "False"; }

bool TextToBool(const String& s, bool defaultValue) {
  const String upper = UpperCase(s);
  // The words are compared ignoring case, the numbers exactly; " -1" with a blank gives the
  // default.
  if (upper == "TRUE" || upper == "YES" || s == "-1") return true;
  if (upper == "FALSE" || upper == "NO" || s == "0") return false;
  return defaultValue;
}

String ReplaceText(const String& s, const String& oldText, const String& newText,
                   bool caseSensitive) {
  if (oldText.empty()) return s;
  // Matches are found in upper-cased copies, but the pieces come from s, so case outside the
  // matches is kept: "Foo.JPG" with ".jpg" to ".png" gives "Foo.png".
  const String haystack = caseSensitive ? s : UpperCase(s);
  const String needle = caseSensitive ? oldText : UpperCase(oldText);
  String result;
  size_t start = 0;
  for (size_t found = haystack.find(needle); found != String::npos;
       found = haystack.find(needle, start)) {
    result.append(s, start, found - start);
    result += newText;
    start = found + needle.size();
  }
  result.append(s, start, String::npos);
  return result;
}

// Wraps like the platform's 32-bit subtraction instead of overflowing.
std::int32_t RectWidth(const TRect& r) {
  // With Left 30 and Right 10, the result is -20.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(r.Right) -
                                   static_cast<std::uint32_t>(r.Left));
}

std::int32_t RectHeight(const TRect& r) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(r.Bottom) -
                                   static_cast<std::uint32_t>(r.Top));
}

String TrimChars(const String& s, const TCharSet& set, bool atStart, bool atEnd) {
  size_t start = 0, end = s.size();
  if (atStart) {
    while (start < end && set.Contains(s[start])) ++start;
  }
  if (atEnd) {
    while (end > start && set.Contains(s[end - 1])) --end;
  }
  // start never passes end, so a text made only of set characters gives an empty text.
  return s.substr(start, end - start);
}

String TrimRightChars(const String& s, const TCharSet& set) {
  return TrimChars(s, set, false, true);
}

}  // namespace qv
