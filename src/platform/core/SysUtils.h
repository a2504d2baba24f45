// Errors and the conversions of the platform's runtime library.
#pragma once
#include <exception>
#include <optional>
#include <vector>

#include "platform/core/Types.h"

namespace qv {

// The platform's base error: every error the program raises derives from it.
class Exception : public std::exception {
 public:
  explicit Exception(String message) : FMessage(std::move(message)) {}
  const String& Message() const { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  String FMessage;
};

// Raised by StrToInt: "'<text>' is not a valid integer value".
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// The platform's integer conversion: leading blanks, one sign, decimal or
// "$", "x", "X", "0x", "0X" hexadecimal; nothing after the digits; the value
// must fit a signed 32-bit integer. Hexadecimal digits are taken bit for bit
// (so "$FFFFFFFF" is -1).
std::optional<std::int32_t> TryStrToInt(const String& text);
std::int32_t StrToInt(const String& text);  // throws EConvertError
String IntToStr(std::int64_t value);

// Case handling of the letters a to z only; other bytes stay as they are.
String UpperCase(const String& s);
String LowerCase(const String& s);
bool SameText(const String& a, const String& b);

// A text's lines, broken at LF, CR LF or a lone CR (a caption's lines).
std::vector<String> TextLines(const String& text);

}  // namespace qv
