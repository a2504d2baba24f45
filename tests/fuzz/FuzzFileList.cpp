// The photo list on arbitrary bytes, read and written through the files the
// settings use: what is read, written and read again gives the same entries,
// the writing is exactly the entries each followed by CR LF, and the entries
// are the lines of the text up to its first NUL. A text marked by a
// byte-order mark is read in its encoding: a UTF-8 one as the text after the
// mark; a UTF-16 one may instead be refused with a clear error when it is
// malformed, the only failure a list of this size may give. A list whose
// first entry begins like a mark is written with a UTF-8 mark in front.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/core/Classes.h"
#include "platform/core/SysUtils.h"

namespace {

std::vector<std::string> Entries(const qv::TStringList& list) {
  std::vector<std::string> entries;
  for (int i = 0; i < list.Count(); ++i) entries.push_back(list[i]);
  return entries;
}

// The format, said plainly: lines end at CR LF, a lone CR or a lone LF; a
// last line without an end is an entry too; a NUL ends the text.
std::vector<std::string> ReferenceEntries(const std::string& bytes) {
  const std::string text = bytes.substr(0, bytes.find('\0'));
  std::vector<std::string> entries;
  std::string line;
  bool open = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      entries.push_back(line);
      line.clear();
      open = false;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
      open = true;
    }
  }
  if (open) entries.push_back(line);
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::PrivateHome();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string first = qvfuzz::PrivateHome() + "FileList.txt";
  const std::string second = qvfuzz::PrivateHome() + "Saved.txt";
  qvfuzz::WriteFile(first, bytes);

  const auto startsWith = [](const std::string& text, const char* mark, size_t length) {
    return text.compare(0, length, mark, length) == 0;
  };
  const bool utf8 = startsWith(bytes, "\xEF\xBB\xBF", 3);
  const bool utf16 = startsWith(bytes, "\xFF\xFE", 2) || startsWith(bytes, "\xFE\xFF", 2);

  qv::TStringList list;
  try {
    list.LoadFromFile(first);
  } catch (const qv::Exception&) {
    QV_FUZZ_CHECK(utf16);
    return 0;
  }
  const std::vector<std::string> entries = Entries(list);
  if (!utf16) QV_FUZZ_CHECK(entries == ReferenceEntries(utf8 ? bytes.substr(3) : bytes));

  list.SaveToFile(second);
  std::string expected;
  for (const std::string& entry : entries) expected += entry + "\r\n";
  // A first entry that begins like a byte-order mark is kept by one in front.
  if (startsWith(expected, "\xEF\xBB\xBF", 3) || startsWith(expected, "\xFF\xFE", 2) ||
      startsWith(expected, "\xFE\xFF", 2))
    expected = "\xEF\xBB\xBF" + expected;
  QV_FUZZ_CHECK(qvfuzz::ReadFile(second) == expected);

  qv::TStringList again;
  again.LoadFromFile(second);
  QV_FUZZ_CHECK(Entries(again) == entries);
  return 0;
}
