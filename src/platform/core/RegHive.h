// The text form of the registry hive: the REGEDIT4 export format, parsed into
// keys and values and written back. Values keep their raw bytes as the
// registry holds them (text with its NUL terminator, DWORDs as four
// little-endian bytes), so types the program does not use survive a rewrite.
#pragma once
#include <unordered_map>
#include <vector>

#include "platform/core/SysUtils.h"

namespace qv {

// Registry value types, with the Windows numbers.
constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_EXPAND_SZ = 2;
constexpr std::uint32_t REG_BINARY = 3;
constexpr std::uint32_t REG_DWORD = 4;

struct THiveValue {
  String Name;  // empty = the key's default value ("@")
  std::uint32_t Type = REG_SZ;
  String Data;  // raw bytes

  // Text types: the bytes up to the first NUL.
  String AsText() const;
};

struct THiveKey {
  String Path;  // full path, "HKEY_CURRENT_USER\Software\..."
  std::vector<THiveValue> Values;

  THiveValue* FindValue(const String& name);  // case-insensitive
  void SetValue(const String& name, std::uint32_t type, const String& data);
  bool DeleteValue(const String& name);

  // Upper-cased name -> position in Values, kept by the methods above so
  // that a hive with many values loads in linear time.
  std::unordered_map<String, size_t> NameIndex;
};

struct THive {
  std::vector<THiveKey> Keys;

  THiveKey* FindKey(const String& path);  // case-insensitive
  // True when the key or any key below it is listed.
  bool KeyExists(const String& path) const;
  // The key, created with every missing parent below its root when needed.
  THiveKey& CreateKey(const String& path);
  // Adds a key without parents; the existing one when it is there.
  THiveKey& AddKey(const String& path);

  // Upper-cased path -> position in Keys, kept by the methods above.
  std::unordered_map<String, size_t> PathIndex;
};

// Raised for a text that is not a hive; Line is 1-based.
class EHiveSyntaxError : public Exception {
 public:
  EHiveSyntaxError(int line, const String& message)
      : Exception("line " + std::to_string(line) + ": " + message), Line(line) {}
  int Line;
};

// An empty or blank text is an empty hive. The file's bytes may be UTF-8 or
// UTF-16 with a byte-order mark (DecodeTextFile), with lines ending in CR
// LF, LF or CR, and begin with "REGEDIT4" or, as the registry editor's
// UTF-16 exports do, "Windows Registry Editor Version 5.00".
THive ParseHive(const String& bytes);
// REGEDIT4 with CR LF line ends.
String FormatHive(const THive& hive);

// Text value data: the text and its NUL terminator.
String TextData(const String& text);
String DwordData(std::uint32_t value);

}  // namespace qv
