// The settings' five text values, any bytes each (the input split at NUL
// bytes; missing pieces are missing values): loading gives what the two text
// rules say, checked against plain references, and saving what was loaded
// then loading again gives the same fields.
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ReferenceRules.h"
#include "lib/QRoutine.h"
#include "platform/core/Files.h"
#include "platform/core/MessageBox.h"
#include "platform/core/RegHive.h"
#include "platform/core/Registry.h"
#include "platform/core/SysUtils.h"
#include "saver/Settings.h"

namespace {

const char* const kNames[] = {"StretchMode", "Speed", "UpdateFrequency", "DisplayInSequence",
                              "ShowQuindleInfo"};

struct TFields {
  std::int32_t StretchMode, Speed, UpdateFrequency;
  bool DisplayInSequence, ShowQuindleInfo;
  bool operator==(const TFields&) const = default;
};

TFields FieldsOf(const qv::TSettings& s) {
  return {s.StretchMode, s.Speed, s.UpdateFrequency, s.DisplayInSequence, s.ShowQuindleInfo};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::PrivateHome();
  qv::ForceDirectories(qvfuzz::PrivateHome() + "config/quindle");
  qv::SetMessageBoxHandler([](qv::HWND, const qv::String& text, const qv::String&, std::uint32_t) {
    qvfuzz::Fail(__FILE__, __LINE__, ("a message box: " + text).c_str());
    return 0;
  });
  // A list that is never empty keeps loading from scanning the shipped pictures.
  qv::TSettings probe;
  const std::string list = probe.FileListFileName();
  qv::ForceDirectories(list.substr(0, list.rfind('/')));
  qvfuzz::WriteFile(list, "/pictures/one.jpg\r\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> texts = qvfuzz::SplitAtNul(data, size);
  for (const std::string& text : texts) {
    QV_FUZZ_CHECK(qv::TextToBool(text, false) == qvfuzz::ReferenceTextToBool(text, false));
    QV_FUZZ_CHECK(qv::TextToBool(text, true) == qvfuzz::ReferenceTextToBool(text, true));
    // The integer-text rule is the platform's conversion, default on failure.
    QV_FUZZ_CHECK(qv::TryStrToInt(text) == qvfuzz::ReferenceStrToInt(text));
  }
  // Loading reads the settings file six times over and saving rewrites it
  // five times, so they run for one input in four and in sixteen (chosen by
  // its length, so a run repeats): the others keep the fuzzer fast.
  if (size % 4 != 0) return 0;

  qv::THive hive;
  qv::THiveKey& key = hive.CreateKey(std::string("HKEY_CURRENT_USER\\") + qv::SettingsRegistryKey);
  for (size_t i = 0; i < texts.size() && i < std::size(kNames); ++i)
    key.SetValue(kNames[i], qv::REG_SZ, qv::TextData(texts[i]));
  qvfuzz::WriteFile(qv::TRegistry::HiveFileName(), qv::FormatHive(hive));

  const auto text = [&](size_t i) { return i < texts.size() ? texts[i] : std::string(); };
  using qvfuzz::ReferenceStrToInt, qvfuzz::ReferenceTextToBool;
  const TFields expected{ReferenceStrToInt(text(0)).value_or(0),
                         ReferenceStrToInt(text(1)).value_or(1000),
                         ReferenceStrToInt(text(2)).value_or(10),
                         ReferenceTextToBool(text(3), false), ReferenceTextToBool(text(4), true)};
  qv::TSettings loaded;
  QV_FUZZ_CHECK(FieldsOf(loaded) == expected);
  QV_FUZZ_CHECK(loaded.FileList->Count() == 1);

  if (size % 16 != 0) return 0;
  loaded.Save();
  qv::TSettings again;
  QV_FUZZ_CHECK(FieldsOf(again) == expected);
  return 0;
}
