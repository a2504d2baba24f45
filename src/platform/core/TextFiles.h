// The encodings other editors save text files in: the settings file and the
// photo list are 8-bit text, but Windows tools write them as UTF-16 with a
// byte-order mark (the registry editor's export, Notepad's "Unicode") or as
// UTF-8 with one. Such files are read as the 8-bit text they stand for.
#pragma once
#include "platform/core/SysUtils.h"

namespace qv {

// The 8-bit text of a file's bytes: a UTF-8 byte-order mark is dropped; text
// after a UTF-16 byte-order mark (little or big endian) is converted to the
// system's 8-bit text; anything else is returned as it is. Raises Exception
// saying what is wrong for UTF-16 that cannot be converted (an odd number of
// bytes, a broken surrogate pair, a character the 8-bit text cannot hold).
String DecodeTextFile(const String& bytes);

// The bytes to write for 8-bit text so that DecodeTextFile gives it back:
// the text itself, with a UTF-8 byte-order mark in front only when the text
// begins with bytes that would be read as a mark (a first line whose 8-bit
// name starts with "\xFF\xFE", say).
String EncodeTextFile(const String& text);

// UTF-16 to the system's 8-bit text (UTF-8 on Linux, the ANSI code page on
// Windows); nullopt for text that cannot be converted.
std::optional<String> WideToSystemText(const WideString& text);

}  // namespace qv
