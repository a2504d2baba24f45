// The settings table against the files that repeat it for others: the
// XScreenSaver entry (quorlune.xml), the manual page and the installed
// default settings (user.reg). A value or range changed in one place only
// shows here.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "saver/SettingsTable.h"

namespace qv {
namespace {

std::string ReadSourceFile(const std::string& relativePath) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
  EXPECT_TRUE(in) << relativePath;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const TSettingInfo* SettingOfOption(const std::string& option) {
  for (const TSettingInfo* setting : SettingsTable)
    if (option == setting->HostOption ||
        (setting->HostOffOption && option == setting->HostOffOption))
      return setting;
  return nullptr;
}

bool InRange(const TSettingInfo& setting, long long value) {
  return value >= setting.Low && value <= setting.High;
}

TEST(SettingsTable, EveryDefaultLiesInItsRangeAndNamesAreDistinct) {
  std::set<std::string> names, options;
  for (const TSettingInfo* setting : SettingsTable) {
    EXPECT_TRUE(InRange(*setting, setting->Default)) << setting->Name;
    EXPECT_LE(setting->Low, setting->High) << setting->Name;
    EXPECT_TRUE(names.insert(setting->Name).second) << setting->Name;
    EXPECT_TRUE(options.insert(setting->HostOption).second) << setting->Name;
    if (setting->Type == TSettingType::stBoolean) {
      EXPECT_EQ(setting->Low, 0) << setting->Name;
      EXPECT_EQ(setting->High, 1) << setting->Name;
      ASSERT_NE(setting->HostOffOption, nullptr) << setting->Name;
      EXPECT_TRUE(options.insert(setting->HostOffOption).second) << setting->Name;
    }
  }
}

// Every choice the XScreenSaver window offers is an option of the table with
// a value in its range, and every setting is offered.
TEST(SettingsTable, XScreenSaverEntryOffersOnlyValuesInRange) {
  const std::string xml = ReadSourceFile("resources/linux/quorlune.xml");
  const std::regex argSet(R"re(arg-set="--([a-z-]+)(?: (-?[0-9]+))?")re");
  std::set<const TSettingInfo*> offered;
  int choices = 0;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), argSet); it != std::sregex_iterator();
       ++it) {
    ++choices;
    const std::string option = (*it)[1];
    const TSettingInfo* setting = SettingOfOption(option);
    ASSERT_NE(setting, nullptr) << "--" << option;
    offered.insert(setting);
    if (setting->Type == TSettingType::stInteger) {
      ASSERT_TRUE((*it)[2].matched) << "--" << option << " without a value";
      EXPECT_TRUE(InRange(*setting, std::stoll((*it)[2]))) << (*it)[0];
    } else {
      EXPECT_FALSE((*it)[2].matched) << (*it)[0];
    }
  }
  EXPECT_GT(choices, 0);
  for (const TSettingInfo* setting : SettingsTable)
    EXPECT_TRUE(offered.count(setting)) << setting->Name << " is not offered";
}

// The manual page names the same ranges for the hosts' options.
TEST(SettingsTable, ManualPageStatesTheTablesRanges) {
  const std::string page = ReadSourceFile("resources/linux/quorlune.6");
  const struct {
    const TSettingInfo* setting;
    const char* pattern;  // the range as the page words it, low and high captured
  } ranges[] = {
      {&SpeedSetting, R"(replace the saved speed \(([0-9]+) to ([0-9]+);)"},
      {&StretchModeSetting, R"(stretching \(([0-9]+) none, 1 fast, ([0-9]+) quality\))"},
      {&UpdateFrequencySetting, R"(minutes per photo \(([0-9]+) to ([0-9]+), 0 = never)"},
  };
  for (const auto& r : ranges) {
    std::smatch match;
    ASSERT_TRUE(std::regex_search(page, match, std::regex(r.pattern))) << r.setting->Name;
    EXPECT_EQ(std::stoll(match[1]), r.setting->Low) << r.setting->Name;
    EXPECT_EQ(std::stoll(match[2]), r.setting->High) << r.setting->Name;
  }
  for (const TSettingInfo* setting : SettingsTable) {
    for (const char* option : {setting->HostOption, setting->HostOffOption}) {
      if (!option) continue;
      // groff writes each "-" of an option as "\-".
      std::string written = "\\-\\-";
      for (const char* c = option; *c; ++c)
        written += *c == '-' ? std::string("\\-") : std::string(1, *c);
      EXPECT_NE(page.find(written), std::string::npos) << option;
    }
  }
}

// The installed defaults of a new user hold every value of the table, in
// range and of its type, and nothing else.
TEST(SettingsTable, InstalledDefaultsHoldEveryValueInRange) {
  const std::string reg = ReadSourceFile("resources/linux/user.reg");
  const std::regex line(R"re("([A-Za-z]+)"="([^"]*)")re");
  std::map<std::string, std::string> values;
  for (auto it = std::sregex_iterator(reg.begin(), reg.end(), line); it != std::sregex_iterator();
       ++it)
    values[(*it)[1]] = (*it)[2];
  EXPECT_EQ(values.size(), SettingsTable.size());
  for (const TSettingInfo* setting : SettingsTable) {
    ASSERT_TRUE(values.count(setting->Name)) << setting->Name;
    const std::string& text = values[setting->Name];
    if (setting->Type == TSettingType::stInteger) {
      ASSERT_TRUE(std::regex_match(text, std::regex("-?[0-9]+"))) << setting->Name << " " << text;
      EXPECT_TRUE(InRange(*setting, std::stoll(text))) << setting->Name << " " << text;
    } else {
      EXPECT_TRUE(text == "True" || text == "False") << setting->Name << " " << text;
    }
  }
}

}  // namespace
}  // namespace qv
