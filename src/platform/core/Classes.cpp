#include "platform/core/Classes.h"

#include "platform/core/FileIO.h"
#include "platform/core/SysUtils.h"
#include "platform/core/TextFiles.h"

namespace qv {

namespace {

// A list file larger than this, or with more lines, is not a list of paths;
// refusing it keeps a stray file from taking all memory. Lines count on
// their own: every entry costs far more memory than its bytes in the file,
// so a file of nothing but line breaks would need gigabytes.
constexpr std::size_t MaxListFileBytes = 64u * 1024u * 1024u;
constexpr std::size_t MaxListFileLines = 1024u * 1024u;

// How many entries SetText makes of text: its line ends up to the first NUL,
// with CR LF counted once, plus a last line without one.
std::size_t CountLines(const String& text) {
  const size_t end = text.find('\0');
  const size_t length = end == String::npos ? text.size() : end;
  std::size_t lines = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= length || text[i + 1] != '\n'))) ++lines;
  }
  if (length > 0 && text[length - 1] != '\n' && text[length - 1] != '\r') ++lines;
  return lines;
}

[[noreturn]] void IndexError(int index) {
  throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

void TStringList::Insert(int index, const String& s) {
  if (index < 0 || index > Count()) IndexError(index);
  FItems.insert(FItems.begin() + index, s);
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) IndexError(index);
  FItems.erase(FItems.begin() + index);
}

void TStringList::Move(int from, int to) {
  if (from == to) return;
  if (from < 0 || from >= Count()) IndexError(from);
  if (to < 0 || to >= Count()) IndexError(to);
  String item = std::move(FItems[static_cast<size_t>(from)]);
  FItems.erase(FItems.begin() + from);
  FItems.insert(FItems.begin() + to, std::move(item));
}

// The form library compares with the user's locale; with 8-bit texts kept as
// UTF-8 bytes the one safe part of that is the letters A to Z, so only their
// case is ignored.
int TStringList::IndexOf(const String& s) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameText(FItems[static_cast<size_t>(i)], s)) return i;
  }
  return -1;
}

void TStringList::SetText(const String& text) {
  FItems.clear();
  FItems.reserve(CountLines(text));
  const size_t end = text.find('\0');
  const size_t length = end == String::npos ? text.size() : end;
  size_t start = 0;
  while (start < length) {
    size_t i = start;
    while (i < length && text[i] != '\r' && text[i] != '\n') ++i;
    FItems.push_back(text.substr(start, i - start));
    if (i < length) {
      // CR LF ends one line; a lone CR or LF ends one too.
      i += (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') ? 2 : 1;
    }
    start = i;
  }
}

String TStringList::Text() const {
  String text;
  for (const String& item : FItems) {
    text += item;
    text += "\r\n";
  }
  return text;
}

void TStringList::LoadFromFile(const String& fileName) {
  const String bytes = ReadWholeFile(fileName, MaxListFileBytes);
  String text;
  try {
    text = DecodeTextFile(bytes);
  } catch (const Exception& e) {
    throw Exception("The file \"" + fileName + "\" cannot be read. " + e.Message());
  }
  if (CountLines(text) > MaxListFileLines) {
    throw Exception("The file \"" + fileName + "\" has more than " +
                    std::to_string(MaxListFileLines) + " lines.");
  }
  SetText(text);
}

void TStringList::SaveToFile(const String& fileName) const {
  ReplaceFileAtomically(fileName, EncodeTextFile(Text()));
}

}  // namespace qv
