#include "platform/core/Registry.h"

#include <vector>

#include "platform/core/win32/Win32Text.h"

// The real registry. Each TRegistry holds at most one open key handle; a
// key path is relative to the open key unless it begins with a backslash.

namespace {

// Taken here, outside the program's namespace, where HKEY is the system's.
const ::HKEY kCurrentUser = HKEY_CURRENT_USER;

}  // namespace

namespace qv {

namespace {

String JoinKey(const String& base, const String& key) {
  String path = base;
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find('\\', start);
    if (end == String::npos) end = key.size();
    if (end > start) path += (path.empty() ? "" : "\\") + key.substr(start, end - start);
    start = end + 1;
  }
  return path;
}

}  // namespace

struct TRegistry::Impl {
  std::uint32_t Access = KEY_ALL_ACCESS;
  ::HKEY Key = nullptr;
  bool KeyReadOnly = false;
  String CurrentKey;
  String LastProblem;

  ~Impl() { Close(); }

  void Close() {
    if (Key) ::RegCloseKey(Key);
    Key = nullptr;
    KeyReadOnly = false;
    CurrentKey.clear();
  }

  // After an open or create: the opened key becomes the current one, or the
  // failure is recorded (a key that is not there is no problem to report).
  bool Adopt(LONG result, ::HKEY opened, const String& path, bool readOnly) {
    if (result != ERROR_SUCCESS) {
      LastProblem =
          result == ERROR_FILE_NOT_FOUND ? String() : SystemErrorText(static_cast<DWORD>(result));
      return false;
    }
    Close();
    Key = opened;
    KeyReadOnly = readOnly;
    CurrentKey = path;
    LastProblem.clear();
    return true;
  }

  bool MayWrite() const {
    return (Access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0;
  }

  String Resolve(const String& key) const {
    const bool fromRoot = key.empty() || key[0] == '\\' || !Key;
    return JoinKey(fromRoot ? String() : CurrentKey, key);
  }

  // Type and raw bytes of a value of the open key; false when it is missing.
  bool Query(const String& name, DWORD& type, std::vector<BYTE>& data) const {
    if (!Key) return false;
    for (int attempt = 0; attempt < 4; ++attempt) {  // the value may grow meanwhile
      DWORD size = 0;
      if (::RegQueryValueExA(Key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
      data.resize(size);
      const LONG result =
          ::RegQueryValueExA(Key, name.c_str(), nullptr, &type, data.data(), &size);
      if (result == ERROR_SUCCESS) {
        data.resize(size);
        return true;
      }
      if (result != ERROR_MORE_DATA) return false;
    }
    return false;
  }

  void WriteValue(const String& name, DWORD type, const void* data, DWORD size) {
    auto fail = [&](const String& why) {
      throw ERegistryException("Failed to set data for '" + name + "': " + why);
    };
    if (!Key) fail(LastProblem.empty() ? String("no key is open") : LastProblem);
    if (KeyReadOnly || !MayWrite()) fail("the key is open for reading only");
    const LONG result =
        ::RegSetValueExA(Key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    if (result != ERROR_SUCCESS) fail(SystemErrorText(static_cast<DWORD>(result)));
  }
};

TRegistry::TRegistry(std::uint32_t access) : FImpl(std::make_unique<Impl>()) {
  FImpl->Access = access;
}

TRegistry::~TRegistry() = default;

// The registry is no file of ours.
String TRegistry::HiveFileName() { return String(); }

bool TRegistry::OpenKey(const String& key, bool canCreate) {
  const String path = FImpl->Resolve(key);
  ::HKEY opened = nullptr;
  LONG result = ::RegOpenKeyExA(kCurrentUser, path.c_str(), 0, FImpl->Access, &opened);
  if (result == ERROR_FILE_NOT_FOUND && canCreate) {
    if (!FImpl->MayWrite()) {
      FImpl->LastProblem = "the key is open for reading only";
      return false;
    }
    result = ::RegCreateKeyExA(kCurrentUser, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               FImpl->Access, nullptr, &opened, nullptr);
  }
  return FImpl->Adopt(result, opened, path, false);
}

bool TRegistry::OpenKeyReadOnly(const String& key) {
  const String path = FImpl->Resolve(key);
  ::HKEY opened = nullptr;
  const LONG result = ::RegOpenKeyExA(kCurrentUser, path.c_str(), 0, KEY_READ, &opened);
  return FImpl->Adopt(result, opened, path, true);
}

const String& TRegistry::LastError() const { return FImpl->LastProblem; }

void TRegistry::CloseKey() { FImpl->Close(); }

bool TRegistry::KeyExists(const String& key) {
  ::HKEY opened = nullptr;
  if (::RegOpenKeyExA(kCurrentUser, FImpl->Resolve(key).c_str(), 0, KEY_READ, &opened) !=
      ERROR_SUCCESS)
    return false;
  ::RegCloseKey(opened);
  return true;
}

bool TRegistry::ValueExists(const String& name) {
  DWORD type = 0;
  std::vector<BYTE> data;
  return FImpl->Query(name, type, data);
}

TRegDataType TRegistry::GetDataType(const String& name) {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!FImpl->Query(name, type, data)) return TRegDataType::rdUnknown;
  return RegDataTypeOf(type);
}

// A stored text need not end in a NUL, and may hold one early: the text is
// what comes before the first.
String TRegistry::ReadString(const String& name) {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!FImpl->Query(name, type, data)) return String();
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    throw ERegistryException("Invalid data type for '" + name + "'");
  }
  String text(data.begin(), data.end());
  const auto nul = text.find('\0');
  if (nul != String::npos) text.resize(nul);
  return text;
}

std::int32_t TRegistry::ReadInteger(const String& name) {
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!FImpl->Query(name, type, data)) {
    throw ERegistryException("Failed to get data for '" + name + "'");
  }
  if (type != REG_DWORD || data.size() != 4) {
    throw ERegistryException("Invalid data type for '" + name + "'");
  }
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = bits * 256 + data[static_cast<size_t>(i)];
  return static_cast<std::int32_t>(bits);
}

void TRegistry::WriteString(const String& name, const String& value) {
  FImpl->WriteValue(name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

void TRegistry::WriteExpandString(const String& name, const String& value) {
  FImpl->WriteValue(name, REG_EXPAND_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

void TRegistry::WriteInteger(const String& name, std::int32_t value) {
  const DWORD bits = static_cast<DWORD>(value);
  FImpl->WriteValue(name, REG_DWORD, &bits, sizeof bits);
}

bool TRegistry::DeleteValue(const String& name) {
  if (!FImpl->Key || FImpl->KeyReadOnly || !FImpl->MayWrite()) return false;
  return ::RegDeleteValueA(FImpl->Key, name.c_str()) == ERROR_SUCCESS;
}

}  // namespace qv
