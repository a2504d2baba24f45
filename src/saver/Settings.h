// The settings store: the user's choices for the show, kept as five text
// values under one registry key, and the photo list, kept in FileList.txt in
// the user's data folder. Each form owns one instance; construction loads.
#pragma once
#include <memory>

#include "platform/core/Classes.h"
#include "saver/SettingsTable.h"

namespace qv {

// The registry key below HKEY_CURRENT_USER that holds the five values.
inline constexpr const char* SettingsRegistryKey = "Software\\Quindle\\Vorlune Screen Saver";
// The picture mask list of the default list; ".jpg" twice changes nothing.
inline constexpr const char* DefaultPictureMasks = "*.jpeg;*.jpg;*.jpg;*.gif;*.bmp;*.png;";
// The box texts of the photo list.
inline constexpr const char* SErrorLoadingFileList = "Error loading your file list!";
inline constexpr const char* SErrorSavingFileList = "Error saving your file list!";
// The dialog's question before it replaces a list file that Load did not read.
String SReplaceUnreadFileList(const String& fileName);

class TSettings : public TObject {
 public:
  // Sets the construction values, then loads.
  TSettings();
  TSettings(const TSettings&) = delete;
  TSettings& operator=(const TSettings&) = delete;

  // The meanings, defaults and ranges are those of SettingsTable.h; the
  // integers are stored unbounded.
  // 1 (slowest) to 1000 (fastest) as the dialog offers it.
  std::int32_t Speed = SpeedSetting.Default;
  // 0 none, 1 fast, 2 quality stretching.
  std::int32_t StretchMode = StretchModeSetting.Default;
  // The photo file names in list order; unsorted, duplicates allowed.
  std::unique_ptr<TStringList> FileList = std::make_unique<TStringList>();
  // Minutes before another photo replaces the one shown; 0 = never.
  std::int32_t UpdateFrequency = UpdateFrequencySetting.Default;
  // False: random order; true: list order.
  bool DisplayInSequence = DisplayInSequenceSetting.Default != 0;
  // The maker's information and the preparation progress at start. Only
  // Load sets it: a missing key leaves it false, a missing value gives the
  // table's default (true).
  bool ShowQuindleInfo = false;

  // Reads the five values and the photo list, and fills an empty list with
  // the shipped pictures. Does nothing at all when the key is missing. May
  // show "Error loading your file list!".
  void Load();
  // Writes the five values and the photo list (atomically). A settings key
  // that cannot be opened or created because the settings file cannot be
  // read or written, and a failed registry write, leave as
  // ERegistryException; a list that cannot be written shows "Error saving
  // your file list!" and keeps the old file.
  // A list file whose contents Load did not read (the key was missing, or
  // reading failed) is never written over, since FileList does not hold the
  // user's photos: only the values are saved then, unless the caller asked
  // the user and passes replaceUnreadList. A list file that did not exist,
  // or was read, is written as before.
  void Save(bool replaceUnreadList = false);
  // True when a list file is there that Load did not read; Save would keep it.
  bool FileListUnread() const;

  // The per-user folder of the program, ending in the delimiter.
  String DataFolder() const;
  // DataFolder() + "FileList.txt".
  String FileListFileName() const;
  // The folder of the shipped pictures: Vorlune_Path of the maker's common
  // settings when it names an existing folder, else share/quindle-vorlune/
  // one folder above the program's own folder. Never empty.
  String InstallFolder() const;
  // Replaces FileList by the pictures of InstallFolder(); showErrors reports
  // a folder that cannot be searched.
  void LoadDefaultList(bool showErrors);

 private:
  // Whether FileList stands for the list file: false after a Load that did
  // not read a file that was there (no key, or a failed read).
  bool FFileListRead = true;
};

// The shipped pictures' folder for a program folder (ending in the
// delimiter): its parent + "share/quindle-vorlune/", without "..".
String ShippedPictureFolder(const String& programFolder);

}  // namespace qv
