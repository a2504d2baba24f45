/*
 * Supplies the POSIX file helpers: stat-based existence tests, folder creation one parent at a
 * time, data and temporary folders from the environment, and a directory search.
 * TDirectorySearch::First splits a path into folder and mask, opens the folder and hands over to
 * Next. Next reads entries, drops names outside the mask, derives Windows-like attributes from
 * stat and skips special entries the caller did not ask for. First and the destructor call Close
 * before anything else, so an open search never leaks.
 */
#include "platform/core/Files.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace qv {

namespace {

String HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // Without HOME, the home folder comes from the password entry of the real user id.
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return String();
}

// An XDG variable counts only when it holds an absolute path.
String XdgFolder(const char* variable, const char* fallbackBelowHome) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  const String home = HomeFolder();
  if (home.empty()) return String();
  return home + fallbackBelowHome;
}

String WithoutTrailingDelimiters(String path) {
  while (path.size() > 1 && path.back() == PathDelim) path.pop_back();
  return path;
}

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Windows-like matching: "*" any run, "?" one character, letters without
// regard to case; "*.*" takes every name, a dot in it or not.
bool MatchesPattern(const char* pattern, const char* name) {
  // After a mismatch, matching returns to just past the last star and lets the star take one more
  // name character. So "*b" matches "abab" once the star has swallowed "aba".
  const char* starPattern = nullptr;
  const char* starName = nullptr;
  while (*name) {
    if (*pattern == '*') {
      starPattern = ++pattern;
      starName = name;
    } else if (*pattern && (*pattern == '?' || FoldCase(*pattern) == FoldCase(*name))) {
      ++pattern;
      ++name;
    } else if (starPattern) {
      pattern = starPattern;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

bool MatchesMask(const String& mask, const String& name) {
  // Without this shortcut, "*.*" would demand a dot in the name.
  if (mask == "*.*" || mask == "*") return true;
  return MatchesPattern(mask.c_str(), name.c_str());
}

}  // namespace

bool FileExists(const String& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool PathExists(const String& path) {
  struct stat info {};
  if (path.empty()) return false;
  // A stat failure other than not-found, no permission say, still counts as present.
  return ::stat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool DirectoryExists(const String& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ForceDirectories(const String& path) {
  const String target = WithoutTrailingDelimiters(path);
  if (target.empty()) return false;
  if (DirectoryExists(target)) return true;
  // Each prefix ending before a delimiter is a parent to create first.
  for (size_t i = 1; i <= target.size(); ++i) {
    if (i < target.size() && target[i] != PathDelim) continue;
    const String prefix = target.substr(0, i);
    // EEXIST is accepted for a parent already there; whether the target is really a folder is
    // checked at the end.
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return DirectoryExists(target);
}

String LocalAppDataFolder() {
  return WithoutTrailingDelimiters(XdgFolder("XDG_DATA_HOME", "/.local/share"));
}

String TempPath() {
  if (const char* value = std::getenv("TMPDIR"); value && *value) return value;
  return "/tmp";
}

std::uint32_t SetErrorMode(std::uint32_t /*mode*/) { return 0; }

struct TDirectorySearch::Impl {
  DIR* Directory = nullptr;
  String Folder;
  String Mask;
  std::uint32_t Attributes = 0;
};

TDirectorySearch::TDirectorySearch() : FImpl(std::make_unique<Impl>()) {}

TDirectorySearch::~TDirectorySearch() { Close(); }

bool TDirectorySearch::First(const String& pathAndMask, std::uint32_t attributes, TSearchRec& rec) {
  Close();
  const auto slash = pathAndMask.rfind(PathDelim);
  String folder = slash == String::npos ? String(1, '.')
                  : slash == 0          ? String(1, PathDelim)
                                        : pathAndMask.substr(0, slash);
  FImpl->Folder = std::move(folder);
  FImpl->Mask = slash == String::npos ? pathAndMask : pathAndMask.substr(slash + 1);
  FImpl->Attributes = attributes;
  FImpl->Directory = ::opendir(FImpl->Folder.c_str());
  if (!FImpl->Directory) return false;
  return Next(rec);
}

// Entries with the hidden, system or folder attribute come only when asked
// for, as the system's search delivers them.
bool TDirectorySearch::Next(TSearchRec& rec) {
  if (!FImpl->Directory) return false;
  const std::uint32_t special = faHidden | faSysFile | faDirectory;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(FImpl->Directory);
    if (!entry) return false;
    const String name = entry->d_name;
    if (!MatchesMask(FImpl->Mask, name)) continue;

    const String fullName = FImpl->Folder + PathDelim + name;
    struct stat info {};
    std::uint32_t attr = 0;
    std::int64_t size = 0;
    // A link counts as what it points to; a broken link is neither file nor folder.
    if (::stat(fullName.c_str(), &info) == 0 || ::lstat(fullName.c_str(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) {
        attr |= faDirectory;
      } else if (S_ISREG(info.st_mode)) {
        attr |= faArchive;
        size = static_cast<std::int64_t>(info.st_size);
      } else {
        attr |= faSysFile;
      }
      // An entry its owner cannot write counts as read-only.
      if ((info.st_mode & S_IWUSR) == 0) attr |= faReadOnly;
    } else {
      attr |= faSysFile;
    }
    // Dot names count as hidden, except "." itself and "..".
    if (name.size() > 1 && name[0] == '.' && name != "..") attr |= faHidden;

    // An entry is skipped when it has a special attribute the caller's set lacks. Asking for
    // faDirectory alone still drops a hidden folder.
    if ((attr & special & ~FImpl->Attributes) != 0) continue;
    rec.Name = name;
    rec.Attr = attr;
    rec.Size = size;
    return true;
  }
}

void TDirectorySearch::Close() {
  // A second call finds Directory null and does nothing.
  if (FImpl && FImpl->Directory) {
    ::closedir(FImpl->Directory);
    FImpl->Directory = nullptr;
  }
}

}  // namespace qv
