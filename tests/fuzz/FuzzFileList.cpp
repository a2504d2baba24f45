// The photo list on arbitrary bytes, read and written through the files the
// settings use: what is read, written and read again gives the same entries,
// the writing is exactly the entries each followed by CR LF, and the entries
// are the lines of the text up to its first NUL.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/core/Classes.h"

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

  qv::TStringList list;
  list.LoadFromFile(first);
  const std::vector<std::string> entries = Entries(list);
  QV_FUZZ_CHECK(entries == ReferenceEntries(bytes));

  list.SaveToFile(second);
  std::string expected;
  for (const std::string& entry : entries) expected += entry + "\r\n";
  QV_FUZZ_CHECK(qvfuzz::ReadFile(second) == expected);

  qv::TStringList again;
  again.LoadFromFile(second);
  QV_FUZZ_CHECK(Entries(again) == entries);
  return 0;
}
