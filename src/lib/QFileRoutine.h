// File and folder routines: folder tests and creation with optional prompts,
// the scan of one folder, file-name routines and the program's data folders.
// Every routine reports failure through its result; none lets an error
// escape, and message boxes appear only when Prompt or ShowErrors asks.
#pragma once
#include "platform/core/Classes.h"
#include "platform/core/SysUtils.h"

namespace qv {

// The library's own error; raised and caught inside the routines below.
class EError : public Exception {
 public:
  using Exception::Exception;
};

// The platform's folder test.
bool PlainFolderExists(const String& path);
// Creates the folder and every missing parent; true on success.
bool ForceFolder(const String& path);
// PlainFolderExists with the system's critical-error boxes suppressed.
bool FolderExists(const String& path);
// Creates the folder with all parents. Paths of fewer than 4 characters are
// refused. Prompt asks first (OK / Cancel); ShowErrors reports a failure.
bool CreateFolder(const String& folder, bool prompt, bool showErrors);
// True when the folder exists afterwards; creates it without asking.
bool EnsureFolder(const String& folder, bool showErrors);
// Replaces the entries of list by the matching entries of one folder
// (subfolders are not entered); false when the folder cannot be searched.
bool ScanFolder(TStringList& list, const String& folder, bool includeHidden, bool includeSystem,
                const String& maskList, bool fullPath, bool stripExtension, bool showErrors,
                const String& fileMask = "", bool includeFolders = false);
// Only the extensions of the masks count ("*.jpg;*.png" or with commas);
// "*.*" alone takes every name; "*.nothing" takes names without extension.
bool MatchesMaskList(const String& fileName, const String& maskList);
// The file-name part of path without its extension.
String NameWithoutExtension(const String& path);
// The path with blanks and control characters trimmed and a trailing
// delimiter; empty stays empty. A trailing "\" or "/" is kept as it is.
String AddSlash(const String& path);
// The system's temporary folder with a trailing delimiter; empty when none.
String TempFolder();

// Shell special folders the program asks for.
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
// The path of a special folder (no delimiter added); empty when unknown.
String SpecialFolderPath(int id);
// The local application-data folder, else defaultFolder, else TempFolder().
String AppDataFolder(const String& defaultFolder);

}  // namespace qv
