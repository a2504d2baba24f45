// Files and folders. Paths are 8-bit texts; PathDelim separates folders, so a
// Windows build changes these two constants and nothing in the routines.
#pragma once
#include <memory>

#include "platform/core/Types.h"

namespace qv {

#ifdef _WIN32
constexpr char PathDelim = '\\';
constexpr char DriveDelim = ':';  // "C:"
#else
constexpr char PathDelim = '/';
// The drive separator (":" in "C:" on Windows). Linux paths have no drives,
// and ":" is an ordinary file-name character there ("12:30 lake.jpg"), so
// the routines that name a drive get NUL, which no path holds.
constexpr char DriveDelim = '\0';
#endif

bool FileExists(const String& path);        // an existing regular file (not a folder)
bool DirectoryExists(const String& path);   // an existing folder
// Something of any kind is there (a link is followed), or it cannot be told
// (a link loop, a folder that may not be searched); false only for a name
// that is certainly free.
bool PathExists(const String& path);
bool ForceDirectories(const String& path);  // creates the folder and its parents

// $XDG_DATA_HOME, default ~/.local/share (on Windows the user's local
// application-data folder); no trailing delimiter; empty when none can be
// found.
String LocalAppDataFolder();
// $TMPDIR, default /tmp (on Windows GetTempPath's, which ends in "\");
// as the system gives it (no delimiter added).
String TempPath();

// The system's critical-error boxes: Windows can ask for a missing medium;
// Linux has no such boxes, so this does nothing and returns 0.
std::uint32_t SetErrorMode(std::uint32_t mode);
constexpr std::uint32_t SEM_FAILCRITICALERRORS = 0x0001;

// Directory search, as the system's FindFirst/FindNext deliver it.
constexpr std::uint32_t faReadOnly = 0x01;
constexpr std::uint32_t faHidden = 0x02;   // a name starting with "."
constexpr std::uint32_t faSysFile = 0x04;  // neither a regular file nor a folder
constexpr std::uint32_t faVolumeID = 0x08;
constexpr std::uint32_t faDirectory = 0x10;
constexpr std::uint32_t faArchive = 0x20;
constexpr std::uint32_t faAnyFile = 0x3F;

struct TSearchRec {
  String Name;
  std::uint32_t Attr = 0;
  std::int64_t Size = 0;
};

// One search of a folder with a mask "folder/pattern" ("*" and "?" in the
// pattern; "*.*" matches every name, as on Windows). Entries "." and ".." are
// delivered too. Raises nothing: Next() returns false at the end or on error.
class TDirectorySearch {
 public:
  TDirectorySearch();
  ~TDirectorySearch();
  // False when the folder cannot be opened.
  bool First(const String& pathAndMask, std::uint32_t attributes, TSearchRec& rec);
  bool Next(TSearchRec& rec);
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

}  // namespace qv
