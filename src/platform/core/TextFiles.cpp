/*
 * Converts between a text file's bytes and 8-bit text. DecodeTextFile strips a UTF-8 mark, or
 * converts UTF-16 after its mark through WideToSystemText. EncodeTextFile adds a UTF-8 mark only
 * when the text itself begins like a mark, and decoding then strips just that added mark.
 */
#include "platform/core/TextFiles.h"

namespace qv {

namespace {

constexpr const char* kUtf8Mark = "\xEF\xBB\xBF";

bool StartsLikeByteOrderMark(const String& bytes) {
  return bytes.compare(0, 3, kUtf8Mark) == 0 || bytes.compare(0, 2, "\xFF\xFE") == 0 ||
         bytes.compare(0, 2, "\xFE\xFF") == 0;
}

}  // namespace

String EncodeTextFile(const String& text) {
  return StartsLikeByteOrderMark(text) ? kUtf8Mark + text : text;
}

String DecodeTextFile(const String& bytes) {
  auto startsWith = [&](const char* mark, size_t length) {
    return bytes.size() >= length && bytes.compare(0, length, mark, length) == 0;
  };
  if (startsWith(kUtf8Mark, 3)) return bytes.substr(3);
  const bool little = startsWith("\xFF\xFE", 2), big = startsWith("\xFE\xFF", 2);
  if (!little && !big) return bytes;
  // An even size, together with the two mark bytes, ensures that bytes[i + 1] exists on each step
  // of the loop below.
  if (bytes.size() % 2 != 0) {
    throw Exception("The UTF-16 text ends in the middle of a character.");
  }
  WideString wide;
  wide.reserve(bytes.size() / 2 - 1);
  for (size_t i = 2; i < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    // Little endian "\x41\x00" gives 0x0041, and big endian "\x00\x41" gives the same.
    wide += static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second);
  }
  if (auto text = WideToSystemText(wide)) return std::move(*text);
  throw Exception(
      "The UTF-16 text holds a broken character or one that 8-bit text cannot hold.");
}

}  // namespace qv
