/*
 * Reads and writes the REGEDIT4 text form of a hive. ParseHive decodes the bytes and splits them
 * into logical lines with TLineReader. It checks the header, passes key lines to THive::AddKey,
 * and passes value lines to ParseValue, which stores raw bytes through THiveKey::SetValue.
 * FormatHive writes the keys in order and uses FormatValue to pick the quoted, dword or hex form
 * that reads back to the same bytes. Lookups are case-insensitive and go through upper-cased name
 * indexes, which FindByName rebuilds whenever their size differs from the vector's.
 */
#include "platform/core/RegHive.h"

#include <cstdint>
#include <cstdio>

#include "platform/core/TextFiles.h"

namespace qv {

namespace {

constexpr const char* Header = "REGEDIT4";
// The header of the registry editor's UTF-16 exports, whose hex forms of
// text values hold UTF-16 too.
constexpr const char* WideHeader = "Windows Registry Editor Version 5.00";
// Hex lines end in a backslash at column 80 at most, as the editor writes them.
constexpr size_t HexLineLimit = 79;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Returns -1 for a non-hex character; every caller ends its digit run there.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

String TrimBlanks(const String& s) {
  size_t start = 0, end = s.size();
  while (start < end && IsBlank(s[start])) ++start;
  while (end > start && IsBlank(s[end - 1])) --end;
  return s.substr(start, end - start);
}

// False when fewer characters than the prefix's length remain after at.
bool StartsWithText(const String& s, size_t at, const char* prefix) {
  const String p = prefix;
  return s.size() >= at + p.size() && SameText(s.substr(at, p.size()), p);
}

// One logical line of the file: a value's hex data may go on over several
// physical lines, each ending in a backslash.
struct TLine {
  String Text;
  int Number = 0;
};

class TLineReader {
 public:
  // Keeps only a reference, so text must outlive the reader.
  explicit TLineReader(const String& text) : FText(text) {}

  // Numbers lines from 1. Returns false once every character has been consumed, so a final line
  // ending produces no extra empty line.
  bool Next(TLine& line) {
    if (FPos >= FText.size()) return false;
    line.Number = ++FNumber;
    line.Text = Physical();
    return true;
  }

  // Continues a hex list: the next physical line, with its leading blanks.
  bool Continue(String& text) {
    if (FPos >= FText.size()) return false;
    // Counts the continuation line, so reader.Number() and any error name the physical line the
    // list reached.
    ++FNumber;
    text += TrimBlanks(Physical());
    return true;
  }

  int Number() const { return FNumber; }

 private:
  // A line ends at CR LF, LF or a lone CR (as old Mac editors save).
  String Physical() {
    const size_t end = FText.find_first_of("\r\n", FPos);
    String result = FText.substr(FPos, end == String::npos ? String::npos : end - FPos);
    if (end == String::npos) {
      FPos = FText.size();
    } else {
      // CR LF skips two characters; a lone CR or LF skips one. For "a\r\nb" the position moves
      // from 1 to 3, onto b.
      FPos = end + (FText[end] == '\r' && end + 1 < FText.size() && FText[end + 1] == '\n' ? 2 : 1);
    }
    return result;
  }

  const String& FText;
  size_t FPos = 0;
  int FNumber = 0;
};

// A quoted text starting at s[pos] == '"': \\ and \" are escapes; any other
// backslash is kept as it stands. pos ends after the closing quote.
String ParseQuoted(const String& s, size_t& pos, int line) {
  String result;
  ++pos;
  while (pos < s.size()) {
    const char c = s[pos++];
    if (c == '"') return result;
    // A backslash is dropped only before a backslash or a quote. So a doubled backslash reads as
    // one, while a backslash before x stays with the x.
    if (c == '\\' && pos < s.size() && (s[pos] == '\\' || s[pos] == '"')) {
      result += s[pos++];
    } else {
      result += c;
    }
  }
  // Reached when the line runs out before a closing quote.
  throw EHiveSyntaxError(line, "a quoted text has no closing quote");
}

void ExpectOnlyBlanks(const String& s, size_t pos, int line) {
  for (; pos < s.size(); ++pos) {
    if (!IsBlank(s[pos])) throw EHiveSyntaxError(line, "unexpected text after the value");
  }
}

// Reads comma-separated bytes of one or two hex digits each; an empty list is zero bytes. A
// three-digit run such as abc yields 0xab, then fails on c because no comma follows.
String ParseHexBytes(const String& list, int line) {
  String bytes;
  size_t pos = 0;
  for (;;) {
    while (pos < list.size() && IsBlank(list[pos])) ++pos;
    if (pos >= list.size()) {
      // Reached when a comma has nothing after it, as in "01,".
      if (!bytes.empty()) throw EHiveSyntaxError(line, "a byte list ends in a comma");
      return bytes;
    }
    int value = 0, digits = 0;
    while (pos < list.size() && HexDigit(list[pos]) >= 0 && digits < 2) {
      value = value * 16 + HexDigit(list[pos++]);
      ++digits;
    }
    if (digits == 0) throw EHiveSyntaxError(line, "a byte list holds something other than hex");
    bytes += static_cast<char>(value);
    while (pos < list.size() && IsBlank(list[pos])) ++pos;
    if (pos >= list.size()) return bytes;
    if (list[pos] != ',') throw EHiveSyntaxError(line, "bytes must be separated by commas");
    ++pos;
  }
}

// A text value's bytes in a UTF-16 export: the 8-bit text they stand for,
// or the bytes as they are when they are no UTF-16 text.
String NarrowTextData(std::uint32_t type, const String& bytes) {
  // 7 is the multi-string type; its hex bytes are UTF-16 in these exports, like the other text
  // types. Odd-sized data cannot be UTF-16 and is kept as it is.
  constexpr std::uint32_t REG_MULTI_SZ = 7;
  if ((type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) || bytes.size() % 2 != 0)
    return bytes;
  WideString wide;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    // Pairs are little-endian: bytes 41 00 give the code unit 0x0041.
    wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                  (static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  // Keeps the raw bytes when WideToSystemText yields no value.
  return WideToSystemText(wide).value_or(bytes);
}

void ParseValue(const TLine& line, TLineReader& reader, THiveKey& key, bool wideExport) {
  const String& s = line.Text;
  size_t pos = 0;
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  String name;
  // ParseHive calls this only for lines whose first non-blank character is a quote or @, so s[pos]
  // is in range here.
  if (s[pos] == '@') {
    ++pos;
  } else {
    name = ParseQuoted(s, pos, line.Number);
  }
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  if (pos >= s.size() || s[pos] != '=') throw EHiveSyntaxError(line.Number, "\"=\" expected");
  ++pos;
  while (pos < s.size() && IsBlank(s[pos])) ++pos;

  if (pos < s.size() && s[pos] == '"') {
    const String text = ParseQuoted(s, pos, line.Number);
    ExpectOnlyBlanks(s, pos, line.Number);
    // Quoted text is always stored as REG_SZ, with TextData adding the terminating NUL.
    key.SetValue(name, REG_SZ, TextData(text));
    return;
  }
  if (StartsWithText(s, pos, "dword:")) {
    pos += 6;
    std::uint32_t value = 0;
    int digits = 0;
    while (pos < s.size() && HexDigit(s[pos]) >= 0) {
      // Allowing at most eight digits keeps the value within 32 bits: dword:ffffffff gives
      // 0xFFFFFFFF, and a ninth digit is an error.
      if (++digits > 8) throw EHiveSyntaxError(line.Number, "a dword has more than 8 digits");
      value = value * 16 + static_cast<std::uint32_t>(HexDigit(s[pos++]));
    }
    if (digits == 0) throw EHiveSyntaxError(line.Number, "a dword has no digits");
    ExpectOnlyBlanks(s, pos, line.Number);
    key.SetValue(name, REG_DWORD, DwordData(value));
    return;
  }
  if (StartsWithText(s, pos, "hex")) {
    pos += 3;
    // Plain "hex:" means binary. "hex(n):" gives type n read as hex, so hex(2) is REG_EXPAND_SZ
    // and hex(7) the multi-string type.
    std::uint32_t type = REG_BINARY;
    if (pos < s.size() && s[pos] == '(') {
      ++pos;
      type = 0;
      int digits = 0;
      while (pos < s.size() && HexDigit(s[pos]) >= 0) {
        if (++digits > 8) throw EHiveSyntaxError(line.Number, "a value type is too long");
        type = type * 16 + static_cast<std::uint32_t>(HexDigit(s[pos++]));
      }
      if (digits == 0 || pos >= s.size() || s[pos] != ')') {
        throw EHiveSyntaxError(line.Number, "a value type must be hex(n)");
      }
      ++pos;
    }
    if (pos >= s.size() || s[pos] != ':') throw EHiveSyntaxError(line.Number, "\":\" expected");
    String list = TrimBlanks(s.substr(pos + 1));
    // Continue appends the next line trimmed, so the list's end stays trimmed.
    while (!list.empty() && list.back() == '\\') {
      // The trailing backslash is dropped before the next line is joined: "01,\" followed by "
      // 02" becomes "01,02".
      list.pop_back();
      if (!reader.Continue(list)) {
        throw EHiveSyntaxError(reader.Number(), "a byte list breaks off at the end of the file");
      }
    }
    // Errors in a long list name the last physical line read, not the value's first line.
    String bytes = ParseHexBytes(list, reader.Number());
    // Only UTF-16 exports hold their text types as UTF-16; hex text in a REGEDIT4 file is kept
    // byte for byte.
    if (wideExport) bytes = NarrowTextData(type, bytes);
    key.SetValue(name, type, bytes);
    return;
  }
  if (pos < s.size() && s[pos] == '-') {
    throw EHiveSyntaxError(line.Number, "deleting values is not supported here");
  }
  throw EHiveSyntaxError(line.Number, "unknown kind of value");
}

// Escapes exactly the two characters ParseQuoted unescapes, so parsing the result gives back s.
String Quote(const String& s) {
  String result = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') result += '\\';
    result += c;
  }
  return result + '"';
}

// REGEDIT4 has no escape for line breaks, so a text holding one (or a NUL)
// is written in its hex(1) form, which reads back the same.
bool FitsQuotedForm(const THiveValue& value) {
  // Reading the quoted form back appends one NUL through TextData. So data fits only when it ends
  // in that NUL and has no line break or NUL before it: "ab\0" fits, while "ab" goes out as
  // hex(1).
  if (value.Data.empty() || value.Data.back() != '\0') return false;
  for (size_t i = 0; i + 1 < value.Data.size(); ++i) {
    const char c = value.Data[i];
    if (c == '\r' || c == '\n' || c == '\0') return false;
  }
  return true;
}

String FormatValue(const THiveValue& value) {
  String line = value.Name.empty() ? String("@") : Quote(value.Name);
  line += '=';
  if (value.Type == REG_SZ && FitsQuotedForm(value)) {
    return line + Quote(value.AsText()) + "\r\n";
  }
  // A DWORD with any other number of bytes falls through to hex(4), which keeps its bytes
  // unchanged.
  if (value.Type == REG_DWORD && value.Data.size() == 4) {
    std::uint32_t dword = 0;
    // Data is little-endian: bytes 78 56 34 12 give 0x12345678, written as dword:12345678.
    for (int i = 3; i >= 0; --i) dword = dword * 256 + static_cast<unsigned char>(value.Data[i]);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", dword);
    return line + "dword:" + digits + "\r\n";
  }
  if (value.Type == REG_BINARY) {
    line += "hex:";
  } else {
    char type[24];
    std::snprintf(type, sizeof type, "hex(%x):", value.Type);
    line += type;
  }
  String result;
  for (size_t i = 0; i < value.Data.size(); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(value.Data[i]));
    line += byte;
    if (i + 1 < value.Data.size()) {
      line += ',';
      // Breaks the line before the next byte could pass the limit. Continuation lines start with
      // two blanks, which the reader trims again.
      if (line.size() + 3 > HexLineLimit) {
        result += line + "\\\r\n";
        line = "  ";
      }
    }
  }
  // Empty data yields "hex:" with nothing after it, which ParseHexBytes reads back as zero bytes.
  return result + line + "\r\n";
}

// The entry whose name is name, case-insensitively, through the index of
// upper-cased names; the index is rebuilt whenever it does not count every
// entry.
template <typename Entry>
Entry* FindByName(std::vector<Entry>& entries, std::unordered_map<String, size_t>& index,
                  String Entry::*nameOf, const String& name) {
  // A size mismatch also catches an index that DeleteValue cleared.
  if (index.size() != entries.size()) {
    index.clear();
    for (size_t i = 0; i < entries.size(); ++i) index.emplace(UpperCase(entries[i].*nameOf), i);
  }
  const auto found = index.find(UpperCase(name));
  return found == index.end() ? nullptr : &entries[found->second];
}

}  // namespace

String THiveValue::AsText() const {
  const size_t end = Data.find('\0');
  // Data with no NUL is returned whole.
  return end == String::npos ? Data : Data.substr(0, end);
}

THiveValue* THiveKey::FindValue(const String& name) {
  return FindByName(Values, NameIndex, &THiveValue::Name, name);
}

// An existing value keeps the case of its name.
void THiveKey::SetValue(const String& name, std::uint32_t type, const String& data) {
  if (THiveValue* existing = FindValue(name)) {
    existing->Type = type;
    existing->Data = data;
    return;
  }
  Values.push_back(THiveValue{name, type, data});
  // Keeps the index in step with Values, so the next lookup needs no rebuild.
  NameIndex.emplace(UpperCase(name), Values.size() - 1);
}

bool THiveKey::DeleteValue(const String& name) {
  const THiveValue* value = FindValue(name);
  if (!value) return false;
  // The pointer's offset from Values.data() gives the position to erase.
  Values.erase(Values.begin() + (value - Values.data()));
  NameIndex.clear();  // positions moved; rebuilt on the next look-up
  return true;
}

THiveKey* THive::FindKey(const String& path) {
  return FindByName(Keys, PathIndex, &THiveKey::Path, path);
}

// Matches the path itself or any path that starts with it plus a backslash. So "A\B" is found
// through "A\B\C" but not through "A\BC". This scans every key rather than using the index.
bool THive::KeyExists(const String& path) const {
  const String upper = UpperCase(path);
  const String below = upper + "\\";
  for (const auto& key : Keys) {
    const String keyPath = UpperCase(key.Path);
    if (keyPath == upper || keyPath.rfind(below, 0) == 0) return true;
  }
  return false;
}

THiveKey& THive::AddKey(const String& path) {
  if (THiveKey* existing = FindKey(path)) return *existing;
  Keys.push_back(THiveKey{path, {}, {}});
  PathIndex.emplace(UpperCase(path), Keys.size() - 1);
  return Keys.back();
}

THiveKey& THive::CreateKey(const String& path) {
  // Parents first, from the first one below the root.
  for (size_t slash = path.find('\\'); slash != String::npos; slash = path.find('\\', slash + 1)) {
    const String parent = path.substr(0, slash);
    // Prefixes without a backslash are roots and are not added. For "HKEY_CURRENT_USER\Software\Q"
    // this adds "HKEY_CURRENT_USER\Software", then the full path.
    if (parent.find('\\') != String::npos) AddKey(parent);
  }
  return AddKey(path);
}

THive ParseHive(const String& bytes) {
  THive hive;
  String text;
  try {
    text = DecodeTextFile(bytes);
  } catch (const Exception& e) {
    throw EHiveSyntaxError(1, e.Message());
  }
  if (text.find('\0') != String::npos) {
    int line = 1;
    // Counts line feeds before the first NUL to name the line it is on.
    for (size_t i = 0; text[i] != '\0'; ++i) line += text[i] == '\n';
    throw EHiveSyntaxError(line, "the file holds a NUL byte");
  }
  TLineReader reader(text);
  TLine line;
  bool headerSeen = false, wideExport = false;
  // An index, since adding keys moves them.
  size_t current = SIZE_MAX;
  while (reader.Next(line)) {
    const String trimmed = TrimBlanks(line.Text);
    // Blank lines are skipped before the header check, so an empty or blank text returns an empty
    // hive.
    if (trimmed.empty()) continue;
    if (!headerSeen) {
      wideExport = trimmed == WideHeader;
      if (trimmed != Header && !wideExport) {
        throw EHiveSyntaxError(line.Number, "the file does not begin with REGEDIT4 (or \"" +
                                                String(WideHeader) + "\")");
      }
      headerSeen = true;
      continue;
    }
    // Semicolon lines are comments; they are only skipped once the header has been seen.
    if (trimmed[0] == ';') continue;
    if (trimmed[0] == '[') {
      const size_t close = trimmed.rfind(']');
      // Taking the last "]" and requiring it at the end makes "[a]b" an error.
      if (close == String::npos || close != trimmed.size() - 1) {
        throw EHiveSyntaxError(line.Number, "a key line must end in \"]\"");
      }
      const String path = trimmed.substr(1, close - 1);
      if (path.empty()) throw EHiveSyntaxError(line.Number, "a key has no name");
      if (path[0] == '-')
        throw EHiveSyntaxError(line.Number, "deleting keys is not supported here");
      // A repeated key section returns the existing key, so its values merge with the earlier
      // ones.
      current = static_cast<size_t>(&hive.AddKey(path) - hive.Keys.data());
      continue;
    }
    if (trimmed[0] == '"' || trimmed[0] == '@') {
      if (current == SIZE_MAX) throw EHiveSyntaxError(line.Number, "a value comes before any key");
      ParseValue(line, reader, hive.Keys[current], wideExport);
      continue;
    }
    throw EHiveSyntaxError(line.Number, "a line is neither a key nor a value");
  }
  return hive;
}

String FormatHive(const THive& hive) {
  // Always writes the REGEDIT4 header, so a UTF-16 export that was read in is written back as
  // REGEDIT4.
  String text = String(Header) + "\r\n\r\n";
  for (const auto& key : hive.Keys) {
    text += "[" + key.Path + "]\r\n";
    for (const auto& value : key.Values) text += FormatValue(value);
    text += "\r\n";
  }
  return text;
}

String TextData(const String& text) { return text + '\0'; }

String DwordData(std::uint32_t value) {
  String data(4, '\0');
  // Little-endian: 0x12345678 gives bytes 78 56 34 12, the order FormatValue reads back.
  for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return data;
}

}  // namespace qv
