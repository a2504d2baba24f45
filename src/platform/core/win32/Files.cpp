/*
 * Answers whether a file, folder or path exists by reading the system's attributes for it, creates
 * a folder together with any missing parents, finds the local application-data and temporary
 * folders, and walks a folder's entries. TDirectorySearch keeps its search handle and the entry
 * just found in Impl. First opens a search and stores the first match. Next hands out a stored
 * entry before asking the system for more. Close, which the destructor and First also run, ends
 * the search.
 */
#include "platform/core/Files.h"

#include "platform/core/win32/Win32Text.h"

#include <shlobj.h>

namespace qv {

namespace {

// "C:" and "C:\" are drives, not folders to create.
bool IsDriveRoot(const String& path) {
  // "C:", "C:\" and "C:/" count; a size of 2 or 3 guarantees path[1] exists before DriveDelim is
  // compared.
  return (path.size() == 2 || (path.size() == 3 && (path[2] == '\\' || path[2] == '/'))) &&
         path[1] == DriveDelim;
}

bool IsDelimiter(char c) { return c == '\\' || c == '/'; }

String WithoutTrailingDelimiters(String path) {
  while (path.size() > 1 && IsDelimiter(path.back()) && !IsDriveRoot(path)) path.pop_back();
  return path;
}

}  // namespace

bool FileExists(const String& path) {
  if (path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool PathExists(const String& path) {
  if (path.empty()) return false;
  // Only a not-found error means absent: a path whose attributes cannot be read for any other
  // reason, such as denied access, still counts as present.
  if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = ::GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool DirectoryExists(const String& path) {
  if (path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ForceDirectories(const String& path) {
  const String target = WithoutTrailingDelimiters(path);
  if (target.empty()) return false;
  if (DirectoryExists(target)) return true;
  // Each prefix ending before a delimiter is a parent to create first; the
  // drive and the server of a network path are there or not.
  size_t first = 1;
  // For "\\server\share\a", first becomes the index of the delimiter before "a", so "\\server" and
  // "\\server\share" are never created; otherwise starting at 1 skips the empty prefix of a path
  // beginning with a delimiter.
  if (target.size() > 1 && IsDelimiter(target[0]) && IsDelimiter(target[1])) {
    const size_t server = target.find_first_of("\\/", 2);
    first = server == String::npos ? target.size() : target.find_first_of("\\/", server + 1);
    if (first == String::npos) first = target.size();
  }
  // i equal to the size takes the whole target as the last prefix.
  for (size_t i = first; i <= target.size(); ++i) {
    if (i < target.size() && !IsDelimiter(target[i])) continue;
    const String prefix = target.substr(0, i);
    if (IsDriveRoot(prefix) || DirectoryExists(prefix)) continue;
    // ERROR_ALREADY_EXISTS is also what a file of that name gives; the final DirectoryExists check
    // turns that case into false.
    if (!::CreateDirectoryA(prefix.c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      return false;
    }
  }
  return DirectoryExists(target);
}

String LocalAppDataFolder() {
  char buffer[MAX_PATH + 1] = {};
  // An empty string when the system cannot name the folder.
  if (!::SHGetSpecialFolderPathA(nullptr, buffer, CSIDL_LOCAL_APPDATA, FALSE)) return String();
  return WithoutTrailingDelimiters(buffer);
}

String TempPath() {
  char buffer[MAX_PATH + 2];
  const DWORD length = ::GetTempPathA(sizeof buffer, buffer);
  // A length at or above the buffer size is what the system needs, not what it wrote. The returned
  // path keeps its trailing delimiter.
  if (length == 0 || length >= sizeof buffer) return String();
  return String(buffer, length);
}

std::uint32_t SetErrorMode(std::uint32_t mode) { return ::SetErrorMode(mode); }

// The fa* attributes have the system's own values.
static_assert(faReadOnly == FILE_ATTRIBUTE_READONLY && faHidden == FILE_ATTRIBUTE_HIDDEN &&
              faSysFile == FILE_ATTRIBUTE_SYSTEM && faDirectory == FILE_ATTRIBUTE_DIRECTORY &&
              faArchive == FILE_ATTRIBUTE_ARCHIVE);

struct TDirectorySearch::Impl {
  ::HANDLE Search = INVALID_HANDLE_VALUE;
  // The hidden, system and folder attributes the caller accepts; other attributes never filter.
  std::uint32_t Attributes = 0;
  WIN32_FIND_DATAA Found{};
  bool HaveFound = false;  // Found holds an entry not yet delivered
};

TDirectorySearch::TDirectorySearch() : FImpl(std::make_unique<Impl>()) {}

TDirectorySearch::~TDirectorySearch() { Close(); }

bool TDirectorySearch::First(const String& pathAndMask, std::uint32_t attributes, TSearchRec& rec) {
  Close();
  FImpl->Attributes = attributes;
  FImpl->Search = ::FindFirstFileA(pathAndMask.c_str(), &FImpl->Found);
  if (FImpl->Search == INVALID_HANDLE_VALUE) return false;
  FImpl->HaveFound = true;
  return Next(rec);
}

// Entries with the hidden, system or folder attribute come only when asked
// for, as the runtime library's search delivers them.
bool TDirectorySearch::Next(TSearchRec& rec) {
  if (FImpl->Search == INVALID_HANDLE_VALUE) return false;
  const std::uint32_t special = faHidden | faSysFile | faDirectory;
  for (;;) {
    // First leaves its match in Found with HaveFound set, so the first call delivers it without
    // FindNextFileA.
    if (!FImpl->HaveFound && !::FindNextFileA(FImpl->Search, &FImpl->Found)) return false;
    FImpl->HaveFound = false;
    const std::uint32_t attr = FImpl->Found.dwFileAttributes & faAnyFile;
    // Asking only for faDirectory skips a hidden folder, because its hidden bit is not among the
    // accepted attributes.
    if ((attr & special & ~FImpl->Attributes) != 0) continue;
    rec.Name = FImpl->Found.cFileName;
    rec.Attr = attr;
    rec.Size = (attr & faDirectory) ? 0
                                    : static_cast<std::int64_t>(
                                          (std::uint64_t{FImpl->Found.nFileSizeHigh} << 32) |
                                          FImpl->Found.nFileSizeLow);
    return true;
  }
}

void TDirectorySearch::Close() {
  // Resetting the handle makes a later Close or the destructor do nothing.
  if (FImpl && FImpl->Search != INVALID_HANDLE_VALUE) {
    ::FindClose(FImpl->Search);
    FImpl->Search = INVALID_HANDLE_VALUE;
  }
}

}  // namespace qv
