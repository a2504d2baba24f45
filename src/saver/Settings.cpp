#include "saver/Settings.h"

#include "lib/QFileRoutine.h"
#include "lib/QRegistryUtils.h"
#include "lib/QRoutine.h"
#include "platform/core/Files.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Registry.h"
#include "platform/core/System.h"

namespace qv {

namespace {

constexpr const char* FileListName = "FileList.txt";

// A value that is missing, malformed or not text at all gives the default:
// a stray value must not keep the show from starting.
String ReadText(TRegistry& reg, const String& name) {
  try {
    return reg.ReadString(name);
  } catch (const ERegistryException&) {
    return String();
  }
}

std::int32_t ReadInteger(TRegistry& reg, const TSettingInfo& setting) {
  return TryStrToInt(ReadText(reg, setting.Name)).value_or(setting.Default);
}

bool ReadBoolean(TRegistry& reg, const TSettingInfo& setting) {
  return TextToBool(ReadText(reg, setting.Name), setting.Default != 0);
}

}  // namespace

TSettings::TSettings() { Load(); }

String SReplaceUnreadFileList(const String& fileName) {
  return "Your photo list, " + fileName +
         ", was not read. Do you want to replace it with the list shown here?";
}

void TSettings::Load() {
  TRegistry reg(KEY_ALL_ACCESS);
  if (!reg.OpenKey(SettingsRegistryKey, false)) {
    // The list file is not looked at, so a save must not replace it.
    FFileListRead = false;
    return;
  }
  FFileListRead = true;

  StretchMode = ReadInteger(reg, StretchModeSetting);
  Speed = ReadInteger(reg, SpeedSetting);
  UpdateFrequency = ReadInteger(reg, UpdateFrequencySetting);
  DisplayInSequence = ReadBoolean(reg, DisplayInSequenceSetting);
  ShowQuindleInfo = ReadBoolean(reg, ShowQuindleInfoSetting);

  FileList->Clear();
  const String fileName = FileListFileName();
  // Anything in the file's place is read, not only a regular file: a
  // folder, a device or a link that cannot be followed is a list that could
  // not be read, and is kept.
  if (PathExists(fileName)) {
    try {
      FileList->LoadFromFile(fileName);
    } catch (const std::exception&) {
      FileList->Clear();
      FFileListRead = false;
      MessageDlg(SErrorLoadingFileList, TMsgDlgType::mtError, TMsgDlgButtons::mbOK);
    }
  }
  if (FileList->Count() == 0) LoadDefaultList(false);
}

bool TSettings::FileListUnread() const { return !FFileListRead && PathExists(FileListFileName()); }

void TSettings::Save(bool replaceUnreadList) {
  TRegistry reg(KEY_ALL_ACCESS);
  if (!reg.OpenKey(SettingsRegistryKey, true)) {
    // A settings file that cannot be read or written must not pass for a
    // save: the error goes to the caller like a failed write, and nothing
    // is written, the photo list included.
    if (!reg.LastError().empty()) {
      throw ERegistryException(String("Failed to create key ") + SettingsRegistryKey + ": " +
                               reg.LastError());
    }
    return;
  }

  // A failed write leaves here on purpose: the caller's error report shows it.
  reg.WriteString(StretchModeSetting.Name, IntToStr(StretchMode));
  reg.WriteString(SpeedSetting.Name, IntToStr(Speed));
  reg.WriteString(UpdateFrequencySetting.Name, IntToStr(UpdateFrequency));
  reg.WriteString(DisplayInSequenceSetting.Name, BoolToText(DisplayInSequence));
  reg.WriteString(ShowQuindleInfoSetting.Name, BoolToText(ShowQuindleInfo));

  if (FileListUnread() && !replaceUnreadList) return;
  const String fileName = FileListFileName();
  const String folder = fileName.substr(0, fileName.rfind(PathDelim) + 1);
  bool saved = false;
  if (EnsureFolder(folder, false)) {
    try {
      // Replaces the file atomically: a failure keeps the previous list.
      FileList->SaveToFile(fileName);
      saved = true;
      FFileListRead = true;
    } catch (const std::exception&) {
    }
  }
  if (!saved) MessageDlg(SErrorSavingFileList, TMsgDlgType::mtError, TMsgDlgButtons::mbOK);
}

String TSettings::DataFolder() const {
  return AddSlash(AppDataFolder(String())) + "Quindle" + PathDelim + "Vorlune Screen Saver" +
         PathDelim;
}

String TSettings::FileListFileName() const { return DataFolder() + FileListName; }

String TSettings::InstallFolder() const {
  String folder = ReadCommonSetting("Common", String(), "Vorlune_Path");
  if (!FolderExists(folder)) folder.clear();
  // The fallback is not tested: a missing folder gives an empty list.
  if (folder.empty()) folder = ShippedPictureFolder(ProgramFolder());
  return folder;
}

void TSettings::LoadDefaultList(bool showErrors) {
  ScanFolder(*FileList, InstallFolder(), false, false, DefaultPictureMasks, true, false, showErrors,
             String(), false);
}

String ShippedPictureFolder(const String& programFolder) {
  String parent = programFolder;
  while (!parent.empty() && parent.back() == PathDelim) parent.pop_back();
  const size_t cut = parent.rfind(PathDelim);
  parent = cut == String::npos ? String() : parent.substr(0, cut);
  while (!parent.empty() && parent.back() == PathDelim) parent.pop_back();
  return parent + PathDelim + "share" + PathDelim + "quindle-vorlune" + PathDelim;
}

}  // namespace qv
