// The registry, as the program sees it: keys below a root holding named
// values. On Linux HKEY_CURRENT_USER is a per-user text hive in the REGEDIT4
// export format at $XDG_CONFIG_HOME/quindle/user.reg (default
// ~/.config/quindle/user.reg). Key and value names are case-insensitive and
// keep their case.
//
// Each write re-reads the hive under a lock, applies its one change and
// replaces the file atomically, so writers in several processes lose
// nothing. A hive that cannot be parsed (or is over 1 MiB) is never
// overwritten: reading behaves as if its keys were missing, and writing
// raises ERegistryException naming the file and the line.
#pragma once
#include <memory>

#include "platform/core/SysUtils.h"

namespace qv {

enum class HKEY { CurrentUser };
constexpr HKEY HKEY_CURRENT_USER = HKEY::CurrentUser;

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The data type of a value stored with a registry type number (1 text,
// 2 expandable text, 3 binary, 4 32-bit number; the same numbers in the
// system's registry and in the hive file).
TRegDataType RegDataTypeOf(std::uint32_t storedType);

// Access masks: only whether values may be set or keys created matters here.
constexpr std::uint32_t KEY_READ = 0x20019;
constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

// Raised when a value cannot be read with the asked type, or a write fails
// (an unparsable hive, a full disk, a lock that cannot be had).
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

class TRegistry {
 public:
  explicit TRegistry(std::uint32_t access = KEY_ALL_ACCESS);
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  HKEY RootKey = HKEY_CURRENT_USER;

  // Opens a key path ("Software\Quindle\..."); with canCreate the key and its
  // missing parents are created (and written to the hive at once). False when
  // the key does not exist (and may not be created) or the hive is unreadable.
  bool OpenKey(const String& key, bool canCreate);
  bool OpenKeyReadOnly(const String& key);
  void CloseKey();
  bool KeyExists(const String& key);
  // Why the last OpenKey failed when the hive could not be read or written;
  // empty when the key was simply not there.
  const String& LastError() const;

  bool ValueExists(const String& name);
  TRegDataType GetDataType(const String& name);
  // Text of a string or expandable-string value (not expanded); empty when
  // the value is missing; ERegistryException for any other type.
  String ReadString(const String& name);
  // A 32-bit integer value; ERegistryException when missing or of another type.
  std::int32_t ReadInteger(const String& name);
  // Each write is one atomic update of the hive file; ERegistryException on failure.
  void WriteString(const String& name, const String& value);
  void WriteExpandString(const String& name, const String& value);
  void WriteInteger(const String& name, std::int32_t value);
  bool DeleteValue(const String& name);

  // The hive file in use (for tests and documentation); empty on Windows,
  // where the registry is the system's own.
  static String HiveFileName();

 private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

}  // namespace qv
