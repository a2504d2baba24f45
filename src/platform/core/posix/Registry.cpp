#include "platform/core/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/FileIO.h"
#include "platform/core/Files.h"
#include "platform/core/RegHive.h"
#include "platform/core/System.h"

// The hive is read afresh for every operation: it is small, and another
// process may have changed it since. A write locks the hive's folder, reads
// the hive again, applies its one change and replaces the file atomically,
// so concurrent writers of different values lose nothing.
//
// A hive that cannot be parsed (or is larger than MaxHiveBytes) is never
// overwritten: writes raise ERegistryException naming the file and the line,
// and reads behave as if its keys were missing, so the program runs on its
// defaults while the user's file stays byte for byte.

namespace qv {

namespace {

// The hive is parsed afresh for every operation, and a key or value costs
// far more memory than its line: a settings file of a few kilobytes is all
// the program family writes, and a much larger one would make every look-up
// slow and big, so it is treated like one that cannot be parsed.
constexpr std::size_t MaxHiveBytes = 1024u * 1024u;
constexpr const char* RootName = "HKEY_CURRENT_USER";

String ConfigFolder() {
  if (const char* value = std::getenv("XDG_CONFIG_HOME"); value && value[0] == '/') return value;
  if (const char* home = std::getenv("HOME"); home && *home) return String(home) + "/.config";
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) {
    return String(entry->pw_dir) + "/.config";
  }
  return String();
}

// Where an installation leaves the settings a new user starts with: the
// same file name below $XDG_CONFIG_DIRS (default /etc/xdg), then below the
// installation's own etc/xdg, found from the program's folder the way the
// file-system layout places it (<prefix>/etc/xdg, and /etc/xdg for the
// /usr prefix), so a program installed under any prefix, or unpacked
// anywhere, finds its own. The first that exists counts; "" when none does.
String DefaultHiveFileName() {
  std::vector<String> folders;
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  const String list = dirs && *dirs ? String(dirs) : String("/etc/xdg");
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find(':', start), list.size());
    const String folder = list.substr(start, end - start);
    if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
    start = end + 1;
  }
  String prefix = ProgramFolder();  // <prefix>/bin/
  if (!prefix.empty()) {
    prefix.pop_back();
    prefix = prefix.substr(0, prefix.rfind('/'));
    folders.push_back(prefix + "/etc/xdg");
    if (prefix.size() >= 4 && prefix.compare(prefix.size() - 4, 4, "/usr") == 0)
      folders.push_back(prefix.substr(0, prefix.size() - 4) + "/etc/xdg");
  }
  for (const String& folder : folders) {
    const String fileName = folder + "/quindle/user.reg";
    if (FileExists(fileName)) return fileName;
  }
  return String();
}

// The file format has no way to write a line break or a NUL in a key or
// value name; such a name is refused rather than spoiling the hive.
bool NameFitsTheHive(const String& name) {
  return name.find_first_of(String("\r\n\0", 3)) == String::npos;
}

// What loading the hive gave: the keys, or why there are none.
struct TLoadResult {
  std::optional<THive> Hive;
  String Problem;
};

TLoadResult LoadHive(const String& fileName) {
  TLoadResult result;
  if (fileName.empty()) {
    result.Problem = "no home folder is known for the settings file";
    return result;
  }
  try {
    const std::optional<String> text = ReadWholeFileIfPresent(fileName, MaxHiveBytes);
    result.Hive = text ? ParseHive(*text) : THive();
  } catch (const EHiveSyntaxError& e) {
    result.Problem = "the settings file " + fileName + " cannot be read (" + e.Message() +
                     "); it is left as it is";
  } catch (const Exception& e) {
    result.Problem = e.Message() + " The settings file is left as it is.";
  }
  return result;
}

// The user's hive; while the user has none, the system-wide default one. A
// default hive that cannot be read counts as none. The first change the
// user makes starts the user's own hive from the defaults.
TLoadResult LoadUserHive(const String& fileName) {
  if (!fileName.empty() && !FileExists(fileName)) {
    const String defaults = DefaultHiveFileName();
    if (!defaults.empty()) {
      TLoadResult loaded = LoadHive(defaults);
      if (loaded.Hive) return loaded;
    }
  }
  return LoadHive(fileName);
}

String FolderOf(const String& fileName) {
  const auto slash = fileName.rfind(PathDelim);
  return slash == String::npos ? String(".") : fileName.substr(0, slash);
}

// How long a writer waits for another one that makes no progress. A write
// holds the lock for one read, change and flush of a small file; a holder
// that keeps it longer without replacing the hive is stuck, and the show
// must answer its keys again within a second.
constexpr std::uint32_t LockWaitMilliseconds = 500;

// What tells one version of the hive from the next: each write replaces
// the file, so a new one means the writers ahead of us are moving on.
struct THiveVersion {
  ino_t Inode = 0;
  timespec Modified{};
  bool operator==(const THiveVersion& other) const {
    return Inode == other.Inode && Modified.tv_sec == other.Modified.tv_sec &&
           Modified.tv_nsec == other.Modified.tv_nsec;
  }
};

THiveVersion HiveVersion(const String& hiveFileName) {
  struct stat info {};
  if (::stat(hiveFileName.c_str(), &info) != 0) return {};
  return {info.st_ino, info.st_mtim};
}

// The advisory lock of the hive, held for one read-change-write. It is taken
// on the hive's folder, so no lock file is left beside the hive; where the
// file system cannot lock a folder (some network file systems), a lock file
// beside the hive stands in.
class THiveLock {
 public:
  explicit THiveLock(const String& hiveFileName) : FHiveFileName(hiveFileName) {
    const String folder = FolderOf(hiveFileName);
    FFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FFd < 0) {
      throw Exception("the settings folder " + folder + " cannot be opened: " +
                      std::strerror(errno));
    }
    if (Wait(folder)) {
      RemoveUnusedLockFile(hiveFileName + ".lock");
      return;
    }
    ::close(FFd);
    const String lockName = hiveFileName + ".lock";
    FFd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (FFd < 0) {
      throw Exception("the settings lock " + lockName +
                      " cannot be opened: " + std::strerror(errno));
    }
    if (!Wait(lockName)) {
      const int error = errno;
      ::close(FFd);
      throw Exception("the settings lock " + lockName + " cannot be had: " + std::strerror(error));
    }
  }
  ~THiveLock() {
    ::flock(FFd, LOCK_UN);
    ::close(FFd);
  }
  THiveLock(const THiveLock&) = delete;
  THiveLock& operator=(const THiveLock&) = delete;

 private:
  // True once the lock is held. Waiting is bounded, so a stuck holder shows
  // up as an error, not a hang: then the error is raised here. Writers that
  // keep replacing the hive are not stuck, so the bound counts from the
  // last replacement seen. False when the file system cannot lock what FFd
  // names.
  bool Wait(const String& name) {
    std::uint32_t start = GetTickCount();
    THiveVersion seen = HiveVersion(FHiveFileName);
    while (::flock(FFd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return false;
      const THiveVersion now = HiveVersion(FHiveFileName);
      if (!(now == seen)) {
        seen = now;
        start = GetTickCount();
      } else if (GetTickCount() - start > LockWaitMilliseconds) {
        ::close(FFd);
        FFd = -1;
        throw Exception("the settings lock " + name +
                        " cannot be had: " + std::strerror(EWOULDBLOCK));
      }
      Sleep(2);
    }
    return true;
  }

  // The lock file of earlier versions, while no writer of theirs holds it.
  static void RemoveUnusedLockFile(const String& lockName) {
    const int fd = ::open(lockName.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(lockName.c_str());
    ::close(fd);
  }

  String FHiveFileName;
  int FFd = -1;
};

// Splits a key path at backslashes, leaving out empty parts.
std::vector<String> KeyParts(const String& key) {
  std::vector<String> parts;
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find('\\', start);
    if (end == String::npos) end = key.size();
    if (end > start) parts.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

struct TRegistry::Impl {
  std::uint32_t Access = KEY_ALL_ACCESS;
  bool KeyOpen = false;
  bool KeyReadOnly = false;
  String CurrentKey;  // below the root, parts joined by backslashes
  String LastProblem;

  // Setting values or creating keys needs those bits of the access mask.
  bool MayWrite() const {
    constexpr std::uint32_t KEY_SET_VALUE = 0x0002, KEY_CREATE_SUB_KEY = 0x0004;
    return (Access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0;
  }

  // A key path relative to the open key, or from the root when it begins
  // with a backslash or no key is open.
  String Resolve(const String& key) const {
    String path = (key.empty() || key[0] == '\\' || !KeyOpen) ? String() : CurrentKey;
    for (const String& part : KeyParts(key)) path += (path.empty() ? "" : "\\") + part;
    return path;
  }

  static String FullPath(const String& relative) {
    return relative.empty() ? String(RootName) : String(RootName) + "\\" + relative;
  }

  // The open key's values, or nullopt when the key or the hive is not there.
  std::optional<THiveKey> OpenKeyValues() const {
    if (!KeyOpen) return std::nullopt;
    TLoadResult loaded = LoadUserHive(HiveFileName());
    if (!loaded.Hive) return std::nullopt;
    if (THiveKey* key = loaded.Hive->FindKey(FullPath(CurrentKey))) return *key;
    THiveKey empty;
    empty.Path = FullPath(CurrentKey);
    return empty;
  }

  // One locked read-change-write of the hive file.
  void Update(const std::function<void(THive&)>& change) {
    const String fileName = HiveFileName();
    if (fileName.empty()) throw ERegistryException("no home folder is known for the settings file");
    const String folder = FolderOf(fileName);
    if (!ForceDirectories(folder)) {
      throw ERegistryException("the settings folder " + folder + " cannot be created");
    }
    try {
      THiveLock lock(fileName);
      TLoadResult loaded = LoadUserHive(fileName);
      if (!loaded.Hive) throw ERegistryException(loaded.Problem);
      change(*loaded.Hive);
      const String text = FormatHive(*loaded.Hive);
      // Never write a hive that could not be read back.
      try {
        ParseHive(text);
      } catch (const EHiveSyntaxError& e) {
        throw ERegistryException("the change would make the settings file unreadable (" +
                                 e.Message() + ")");
      }
      ReplaceFileAtomically(fileName, text, 0600);
    } catch (const ERegistryException&) {
      throw;
    } catch (const Exception& e) {
      throw ERegistryException(e.Message());
    }
  }

  void WriteValue(const String& name, std::uint32_t type, const String& data) {
    auto fail = [&](const String& why) {
      throw ERegistryException("Failed to set data for '" + name + "': " + why);
    };
    if (!KeyOpen) fail(LastProblem.empty() ? String("no key is open") : LastProblem);
    if (KeyReadOnly || !MayWrite()) fail("the key is open for reading only");
    if (!NameFitsTheHive(name)) fail("a value name cannot hold a line break or a NUL");
    const String path = FullPath(CurrentKey);
    try {
      Update([&](THive& hive) { hive.CreateKey(path).SetValue(name, type, data); });
    } catch (const ERegistryException& e) {
      fail(e.Message());
    }
  }
};

TRegistry::TRegistry(std::uint32_t access) : FImpl(std::make_unique<Impl>()) {
  FImpl->Access = access;
}

TRegistry::~TRegistry() = default;

String TRegistry::HiveFileName() {
  const String folder = ConfigFolder();
  return folder.empty() ? String() : folder + "/quindle/user.reg";
}

bool TRegistry::OpenKey(const String& key, bool canCreate) {
  const String relative = FImpl->Resolve(key);
  const String path = Impl::FullPath(relative);
  TLoadResult loaded = LoadUserHive(HiveFileName());
  if (!loaded.Hive) {
    FImpl->LastProblem = loaded.Problem;
    return false;
  }
  FImpl->LastProblem.clear();
  if (!relative.empty() && !loaded.Hive->KeyExists(path)) {
    if (!canCreate) return false;
    if (!FImpl->MayWrite()) {
      FImpl->LastProblem = "the key is open for reading only";
      return false;
    }
    if (!NameFitsTheHive(relative)) {
      FImpl->LastProblem = "a key name cannot hold a line break or a NUL";
      return false;
    }
    try {
      FImpl->Update([&](THive& hive) { hive.CreateKey(path); });
    } catch (const ERegistryException& e) {
      FImpl->LastProblem = e.Message();
      return false;
    }
  }
  FImpl->KeyOpen = true;
  FImpl->KeyReadOnly = false;
  FImpl->CurrentKey = relative;
  FImpl->LastProblem.clear();
  return true;
}

bool TRegistry::OpenKeyReadOnly(const String& key) {
  const String relative = FImpl->Resolve(key);
  TLoadResult loaded = LoadUserHive(HiveFileName());
  if (!loaded.Hive) {
    FImpl->LastProblem = loaded.Problem;
    return false;
  }
  FImpl->LastProblem.clear();
  if (!relative.empty() && !loaded.Hive->KeyExists(Impl::FullPath(relative))) return false;
  FImpl->KeyOpen = true;
  FImpl->KeyReadOnly = true;
  FImpl->CurrentKey = relative;
  return true;
}

const String& TRegistry::LastError() const { return FImpl->LastProblem; }

void TRegistry::CloseKey() {
  FImpl->KeyOpen = false;
  FImpl->KeyReadOnly = false;
  FImpl->CurrentKey.clear();
}

bool TRegistry::KeyExists(const String& key) {
  TLoadResult loaded = LoadUserHive(HiveFileName());
  const String relative = FImpl->Resolve(key);
  return loaded.Hive && (relative.empty() || loaded.Hive->KeyExists(Impl::FullPath(relative)));
}

bool TRegistry::ValueExists(const String& name) {
  auto key = FImpl->OpenKeyValues();
  return key && key->FindValue(name) != nullptr;
}

TRegDataType TRegistry::GetDataType(const String& name) {
  auto key = FImpl->OpenKeyValues();
  const THiveValue* value = key ? key->FindValue(name) : nullptr;
  if (!value) return TRegDataType::rdUnknown;
  return RegDataTypeOf(value->Type);
}

String TRegistry::ReadString(const String& name) {
  auto key = FImpl->OpenKeyValues();
  const THiveValue* value = key ? key->FindValue(name) : nullptr;
  if (!value) return String();
  if (value->Type != REG_SZ && value->Type != REG_EXPAND_SZ) {
    throw ERegistryException("Invalid data type for '" + name + "'");
  }
  return value->AsText();
}

std::int32_t TRegistry::ReadInteger(const String& name) {
  auto key = FImpl->OpenKeyValues();
  const THiveValue* value = key ? key->FindValue(name) : nullptr;
  if (!value) throw ERegistryException("Failed to get data for '" + name + "'");
  if (value->Type != REG_DWORD || value->Data.size() != 4) {
    throw ERegistryException("Invalid data type for '" + name + "'");
  }
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = bits * 256 + static_cast<unsigned char>(value->Data[i]);
  return static_cast<std::int32_t>(bits);
}

void TRegistry::WriteString(const String& name, const String& value) {
  FImpl->WriteValue(name, REG_SZ, TextData(value));
}

void TRegistry::WriteExpandString(const String& name, const String& value) {
  FImpl->WriteValue(name, REG_EXPAND_SZ, TextData(value));
}

void TRegistry::WriteInteger(const String& name, std::int32_t value) {
  FImpl->WriteValue(name, REG_DWORD, DwordData(static_cast<std::uint32_t>(value)));
}

bool TRegistry::DeleteValue(const String& name) {
  if (!FImpl->KeyOpen || FImpl->KeyReadOnly || !FImpl->MayWrite()) return false;
  if (!ValueExists(name)) return false;
  const String path = Impl::FullPath(FImpl->CurrentKey);
  bool deleted = false;
  try {
    FImpl->Update([&](THive& hive) {
      if (THiveKey* key = hive.FindKey(path)) deleted = key->DeleteValue(name);
    });
  } catch (const ERegistryException&) {
    return false;
  }
  return deleted;
}

}  // namespace qv
