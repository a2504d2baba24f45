/*
 * Wraps the platform's folder tests, folder creation and directory search in routines that report
 * failure as false, optionally through a message box. FolderExists and EnsureFolder build on
 * PlainFolderExists and CreateFolder. ScanFolder fills a list from one TDirectorySearch pass,
 * filtered by attributes and by MatchesMaskList, whose extension test rests on the two name
 * helpers below. AppDataFolder falls back from the local application-data folder to a default and
 * then to the temporary folder.
 */
#include "lib/QFileRoutine.h"

#include "lib/QConsts.h"
#include "lib/QRoutine.h"
#include "platform/core/Files.h"
#include "platform/core/MessageBox.h"

namespace qv {

namespace {

// The message texts hold one %s, for the folder exactly as the caller gave it.
String FormatFolderMessage(const char* text, const String& folder) {
  String result = text;
  // Only the first %s is replaced, and a text without one comes back unchanged.
  const auto at = result.find("%s");
  if (at != String::npos) result.replace(at, 2, folder);
  return result;
}

// A folder operation's failure, told in a message box when errors are shown;
// false, for the caller to return.
bool FolderFailed(bool showErrors, const char* text, const String& folder, TMsgDlgType type) {
  if (showErrors) MessageDlg(FormatFolderMessage(text, folder), type, TMsgDlgButtons::mbOK);
  return false;
}

// Where the extension starts (its full stop), or npos when there is none:
// no folder or drive delimiter may follow the last full stop.
size_t ExtensionStart(const String& name) {
  // Scans backwards, so the last full stop wins: "a.tar.gz" gives the position of ".gz", while
  // "my.dir/file" stops at the delimiter and gives npos.
  for (size_t i = name.size(); i > 0; --i) {
    const char c = name[i - 1];
    if (c == '.') return i - 1;
    if (c == PathDelim || c == DriveDelim) break;
  }
  return String::npos;
}

// The index just after the last folder or drive delimiter, or 0 when there is none; "pics/a.jpg"
// gives 5.
size_t FileNameStart(const String& path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (path[i - 1] == PathDelim || path[i - 1] == DriveDelim) return i;
  }
  return 0;
}

}  // namespace

bool PlainFolderExists(const String& path) { return DirectoryExists(path); }

bool ForceFolder(const String& path) { return ForceDirectories(path); }

bool FolderExists(const String& path) {
  bool result = false;
  try {
    // Critical-error boxes are switched off around the test, and the previous mode is restored
    // whether the test returns or throws.
    const std::uint32_t previous = SetErrorMode(SEM_FAILCRITICALERRORS);
    try {
      result = PlainFolderExists(path);
    } catch (...) {
      SetErrorMode(previous);
      throw;
    }
    SetErrorMode(previous);
  } catch (...) {
    // If setting the error mode or the test itself throws, the test runs once more without the
    // mode change, and an exception from that retry propagates.
    result = PlainFolderExists(path);
  }
  return result;
}

bool CreateFolder(const String& folder, bool prompt, bool showErrors) {
  // Paths shorter than four characters, such as "C:\" or "/a", are refused with neither a prompt
  // nor an error box.
  if (folder.size() < 4) return false;
  try {
    // Any answer but OK returns false silently, without the error box.
    if (prompt && MessageDlg(FormatFolderMessage(SFolderDoesNotExistCreate, folder),
                             TMsgDlgType::mtInformation, TMsgDlgButtons::mbOKCancel) != IDOK) {
      return false;
    }
    if (!ForceFolder(folder)) throw EError("the folder could not be created");
    // Creation is checked with a second existence test. Both failures become an EError, so they
    // share the catch below.
    if (!PlainFolderExists(folder)) throw EError("the folder does not exist after creating it");
    return true;
  } catch (...) {
    return FolderFailed(showErrors, SErrorCreatingFolder, folder, TMsgDlgType::mtWarning);
  }
}

bool EnsureFolder(const String& folder, bool showErrors) {
  if (FolderExists(folder)) return true;
  return CreateFolder(folder, false, showErrors);
}

bool ScanFolder(TStringList& list, const String& folder, bool includeHidden, bool includeSystem,
                const String& maskList, bool fullPath, bool stripExtension, bool showErrors,
                const String& fileMask, bool includeFolders) {
  // The list is emptied first, so a missing folder leaves it empty.
  list.Clear();
  const String mask = fileMask.empty() ? String("*.*") : fileMask;
  try {
    if (!PlainFolderExists(folder)) throw EError("the folder does not exist");
    const String base = AddSlash(folder);
    TDirectorySearch search;
    TSearchRec rec;
    for (bool found = search.First(base + mask, faAnyFile, rec); found; found = search.Next(rec)) {
      if (rec.Name == "." || rec.Name == "..") continue;
      // Each filter alone can drop an entry. A folder passes only with includeFolders and must
      // still pass the mask list on its extension.
      if ((rec.Attr & faSysFile) && !includeSystem) continue;
      if ((rec.Attr & faHidden) && !includeHidden) continue;
      if ((rec.Attr & faDirectory) && !includeFolders) continue;
      if (!MatchesMaskList(rec.Name, maskList)) continue;
      // fullPath wins over stripExtension: with both set, the entry is the full path with its
      // extension.
      if (fullPath) {
        list.Add(base + rec.Name);
      } else if (stripExtension) {
        list.Add(NameWithoutExtension(rec.Name));
      } else {
        list.Add(rec.Name);
      }
    }
    return true;
  } catch (...) {
    return FolderFailed(showErrors, SUnableToChangeFolder, folder, TMsgDlgType::mtInformation);
  }
}

bool MatchesMaskList(const String& fileName, const String& maskList) {
  // Commas and semicolons both separate masks. Only the extension counts, so "*.jpg" and "x*.jpg"
  // match the same names.
  const String list = ReplaceText(maskList, ",", ";", false);
  const String name = fileName.substr(FileNameStart(fileName));
  const size_t dot = ExtensionStart(name);
  String extension = dot == String::npos ? String() : UpperCase(name.substr(dot));
  // A missing extension and a bare trailing full stop ("a.") both become ".NOTHING", which only a
  // mask ending in ".nothing" matches.
  if (extension.size() <= 1) extension = ".NOTHING";
  // Only the whole list "*.*", with at most one trailing semicolon, accepts every name.
  if (list == "*.*" || list == "*.*;") return true;
  // "photo.jpg" against "*.jpg,*.png" looks for ".JPG;" in "*.JPG;*.PNG;" and finds it; the
  // appended ";" keeps ".JP" from matching ".JPG".
  return (UpperCase(list) + ";").find(extension + ";") != String::npos;
}

String NameWithoutExtension(const String& path) {
  const String name = path.substr(FileNameStart(path));
  const size_t dot = ExtensionStart(name);
  return dot == String::npos ? name : name.substr(0, dot);
}

String AddSlash(const String& path) {
  size_t start = 0, end = path.size();
  while (start < end && static_cast<unsigned char>(path[start]) <= 32) ++start;
  while (end > start && static_cast<unsigned char>(path[end - 1]) <= 32) --end;
  String result = path.substr(start, end - start);
  // Either slash counts as present whatever PathDelim is, and an all-blank path stays empty.
  if (!result.empty() && result.back() != '\\' && result.back() != '/') result += PathDelim;
  return result;
}

String TempFolder() { return AddSlash(TempPath()); }

String SpecialFolderPath(int id) {
  try {
    // Only the local application-data folder is known. Any other id, or an exception while looking
    // it up, gives an empty text.
    if (id == CSIDL_LOCAL_APPDATA) return LocalAppDataFolder();
  } catch (...) {
  }
  return String();
}

String AppDataFolder(const String& defaultFolder) {
  // AddSlash keeps an empty result empty, so the fallback test below still sees a missing folder.
  String result = AddSlash(SpecialFolderPath(CSIDL_LOCAL_APPDATA));
  if (result.empty()) result = defaultFolder;
  // defaultFolder is taken as given, with no delimiter added.
  if (result.empty()) result = TempFolder();
  return result;
}

}  // namespace qv
