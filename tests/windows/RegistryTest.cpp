// The real registry under HKEY_CURRENT_USER: values written through the
// platform layer are the system's own (the reg tool sees them, and what the
// reg tool writes is read back), with their types.
#include <gtest/gtest.h>

#include "platform/core/Files.h"
#include "platform/core/Registry.h"
#include "saver/Settings.h"
#include "support/MessageBoxRecorder.h"

// Last: it brings in windows.h, whose macros take the platform layer's names.
#include "WinTestSupport.h"

namespace qv {
namespace {

using wintest::RunCommand;

// A key of its own per test, removed with everything below it afterwards.
class RegistryTest : public ::testing::Test {
 protected:
  // The process id and test name give each test its own key. TearDown deletes the whole tree, even
  // after an ASSERT has ended the test early.
  void SetUp() override {
    Key = "Software\\Quindle Test\\" + std::to_string(GetCurrentProcessId()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override { RegDeleteTreeA(UserRoot(), Key.c_str()); }
  // What the system's reg tool prints for one value of the key.
  std::string RegQuery(const std::string& value) const {
    // The value name is quoted so that names with spaces reach the reg tool as one argument.
    return RunCommand("reg query \"HKCU\\" + Key + "\" /v \"" + value + "\"").Output;
  }
  int RegAdd(const std::string& value, const std::string& type, const std::string& data) const {
    // /f lets reg add overwrite without a prompt; an exit code of 0 means the value was written.
    return RunCommand("reg add \"HKCU\\" + Key + "\" /v \"" + value + "\" /t " + type + " /d \"" +
                      data + "\" /f")
        .ExitCode;
  }
  std::string Key;
};

TEST_F(RegistryTest, WrittenValuesAreTheSystemsWithTheirTypes) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    reg.WriteString("Speed", "250");
    reg.WriteString("Empty", "");
    reg.WriteString("Umlaut", "M\xFC" "nchen");  // 8-bit text in the system code page
    reg.WriteExpandString("Where", "%TEMP%\\x");
    // -2 is stored as a DWORD, and the reg tool shows it as 0xfffffffe further down.
    reg.WriteInteger("Count", -2);
    reg.WriteInteger("Big", 0x7FFFFFFF);
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(Key));
  EXPECT_EQ(reg.ReadString("Speed"), "250");
  EXPECT_EQ(reg.ReadString("Empty"), "");
  EXPECT_EQ(reg.ReadString("Umlaut"), "M\xFC" "nchen");
  // An expandable string is read back as stored, with %TEMP% left in place.
  EXPECT_EQ(reg.ReadString("Where"), "%TEMP%\\x") << "read as stored, not expanded";
  EXPECT_EQ(reg.ReadInteger("Count"), -2);
  EXPECT_EQ(reg.ReadInteger("Big"), 0x7FFFFFFF);
  EXPECT_EQ(reg.GetDataType("Speed"), TRegDataType::rdString);
  EXPECT_EQ(reg.GetDataType("Where"), TRegDataType::rdExpandString);
  EXPECT_EQ(reg.GetDataType("Count"), TRegDataType::rdInteger);
  // A missing value reports rdUnknown instead of throwing.
  EXPECT_EQ(reg.GetDataType("Missing"), TRegDataType::rdUnknown);
  // Asking for "empty" finds the value written as "Empty".
  EXPECT_TRUE(reg.ValueExists("empty")) << "value names ignore case";

  const std::string speed = RegQuery("Speed");
  EXPECT_NE(speed.find("REG_SZ"), std::string::npos) << speed;
  EXPECT_NE(speed.find("250"), std::string::npos) << speed;
  const std::string count = RegQuery("Count");
  EXPECT_NE(count.find("REG_DWORD"), std::string::npos) << count;
  EXPECT_NE(count.find("0xfffffffe"), std::string::npos) << count;
  EXPECT_NE(RegQuery("Where").find("REG_EXPAND_SZ"), std::string::npos);
}

TEST_F(RegistryTest, WhatTheRegToolWritesIsReadBack) {
  ASSERT_EQ(RegAdd("Text", "REG_SZ", "from reg"), 0);
  ASSERT_EQ(RegAdd("Number", "REG_DWORD", "42"), 0);
  // The data "0102" is two binary bytes, which the platform layer reports as rdBinary.
  ASSERT_EQ(RegAdd("Blob", "REG_BINARY", "0102"), 0);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key, false));
  EXPECT_EQ(reg.ReadString("Text"), "from reg");
  EXPECT_EQ(reg.ReadInteger("Number"), 42);
  EXPECT_EQ(reg.GetDataType("Blob"), TRegDataType::rdBinary);
}

TEST_F(RegistryTest, MissingAndMistypedValues) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key, true));
  reg.WriteString("Text", "7");
  reg.WriteInteger("Number", 7);
  // A missing text value reads as empty, whereas a missing integer throws, as the next block
  // shows.
  EXPECT_EQ(reg.ReadString("Missing"), "");
  try {
    reg.ReadInteger("Missing");
    ADD_FAILURE() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), "Failed to get data for 'Missing'");
  }
  try {
    reg.ReadInteger("Text");
    ADD_FAILURE() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), "Invalid data type for 'Text'");
  }
  EXPECT_THROW(reg.ReadString("Number"), ERegistryException);
  // A text stored without its terminator, or with an early NUL.
  const char raw[] = {'a', 'b', '\0', 'c'};
  ::HKEY key;
  ASSERT_EQ(RegOpenKeyExA(UserRoot(), Key.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  RegSetValueExA(key, "Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(raw), 2);
  RegSetValueExA(key, "EarlyNul", 0, REG_SZ, reinterpret_cast<const BYTE*>(raw), 4);
  RegCloseKey(key);
  EXPECT_EQ(reg.ReadString("Raw"), "ab");
  EXPECT_EQ(reg.ReadString("EarlyNul"), "ab");
}

TEST_F(RegistryTest, KeysOpenCreateAndResolveRelativePaths) {
  TRegistry reg;
  // SetUp only names the key and never creates it, so opening it without create fails. LastError
  // stays empty, because a missing key is not an error.
  EXPECT_FALSE(reg.OpenKey(Key + "\\Missing", false));
  EXPECT_EQ(reg.LastError(), "") << "a missing key is no error";
  EXPECT_FALSE(reg.KeyExists(Key));

  ASSERT_TRUE(reg.OpenKey(Key + "\\A\\B", true)) << "missing parents are created";
  // A leading backslash makes the path absolute from the root, not relative to the open key.
  EXPECT_TRUE(reg.KeyExists("\\" + Key + "\\A"));
  ASSERT_TRUE(reg.OpenKey("\\" + Key + "\\A", false));
  // "C" is resolved under the open key A, so it is created as Key\A\C, which is reopened below.
  ASSERT_TRUE(reg.OpenKey("C", true)) << "relative to the open key";
  reg.WriteString("Here", "yes");
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKey(Key + "\\A\\C", false));
  EXPECT_EQ(reg.ReadString("Here"), "yes");

  EXPECT_TRUE(reg.DeleteValue("Here"));
  // Deleting a value that is already gone returns false instead of throwing.
  EXPECT_FALSE(reg.DeleteValue("Here"));
  EXPECT_FALSE(reg.ValueExists("Here"));
}

TEST_F(RegistryTest, ReadOnlyAccessRefusesWrites) {
  {
    TRegistry writer;
    ASSERT_TRUE(writer.OpenKey(Key, true));
    writer.WriteString("Kept", "1");
  }
  TRegistry readOnly;
  ASSERT_TRUE(readOnly.OpenKeyReadOnly(Key));
  EXPECT_THROW(readOnly.WriteString("Kept", "2"), ERegistryException);
  // On a read-only key, writes throw but DeleteValue only returns false.
  EXPECT_FALSE(readOnly.DeleteValue("Kept"));

  // An instance made with KEY_READ access cannot create keys, which leaves a message in LastError.
  // It can open the existing key, but writes through it throw, while reads still work.
  TRegistry reader(KEY_READ);
  EXPECT_FALSE(reader.OpenKey(Key + "\\New", true));
  EXPECT_FALSE(reader.LastError().empty());
  ASSERT_TRUE(reader.OpenKey(Key, false));
  EXPECT_THROW(reader.WriteInteger("Kept", 2), ERegistryException);
  EXPECT_EQ(reader.ReadString("Kept"), "1");

  TRegistry closed;
  // With no key open, a write throws.
  EXPECT_THROW(closed.WriteString("Anything", "x"), ERegistryException);
}

// The settings store writes the user's real settings key and list file, so
// this runs only in a throwaway profile (the Windows test script makes a
// fresh Wine prefix and says so).
class SettingsInTheRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store writes the real settings key and list file, so the test is skipped unless the
    // environment marks the profile as throwaway.
    if (!std::getenv("QV_THROWAWAY_PROFILE"))
      GTEST_SKIP() << "writes the user's settings; set QV_THROWAWAY_PROFILE in a throwaway profile";
    Clear();
  }
  void TearDown() override { Clear(); }
  // Without the key, a list file another test left in this profile would be
  // a list the store never read, which a save keeps.
  static void Clear() {
    RegDeleteTreeA(UserRoot(), SettingsRegistryKey);
    // This path must be the one FileListFileName returns, as the saving test checks.
    DeleteFileA((LocalAppDataFolder() + "\\Quindle\\Vorlune Screen Saver\\FileList.txt").c_str());
  }
};

TEST_F(SettingsInTheRegistryTest, SavedSettingsAreInTheRegistryAndTheListInLocalAppData) {
  // The list holds an empty entry and an 8-bit name, so both must survive the save and load.
  const std::vector<String> entries = {"C:\\Pictures\\lake.jpg", "", "D:\\Pano\\M\xFC" "nchen.png"};
  {
    TSettings settings;
    settings.Speed = 250;
    settings.StretchMode = 2;
    settings.UpdateFrequency = 0;
    settings.DisplayInSequence = true;
    settings.FileList->Clear();
    for (const String& e : entries) settings.FileList->Add(e);
    // Save must complete without showing any message box.
    test::MessageBoxRecorder boxes;
    settings.Save();
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  // StretchMode is stored as REG_SZ text, not as a DWORD.
  const std::string stretch =
      RunCommand("reg query \"HKCU\\" + String(SettingsRegistryKey) + "\" /v StretchMode").Output;
  EXPECT_NE(stretch.find("REG_SZ"), std::string::npos) << stretch;
  EXPECT_NE(stretch.find("2"), std::string::npos) << stretch;

  const String listFile = LocalAppDataFolder() + "\\Quindle\\Vorlune Screen Saver\\FileList.txt";
  EXPECT_EQ(TSettings().FileListFileName(), listFile);
  EXPECT_EQ(wintest::ReadFileBytes(listFile),
            "C:\\Pictures\\lake.jpg\r\n\r\nD:\\Pano\\M\xFC" "nchen.png\r\n");

  // A newly constructed TSettings already holds the saved values, so construction loads the
  // settings.
  TSettings loaded;
  EXPECT_EQ(loaded.Speed, 250);
  EXPECT_EQ(loaded.StretchMode, 2);
  EXPECT_EQ(loaded.UpdateFrequency, 0);
  EXPECT_TRUE(loaded.DisplayInSequence);
  EXPECT_EQ(loaded.FileList->Items(), entries);
}

TEST_F(SettingsInTheRegistryTest, ValuesTheRegToolWroteAreLoaded) {
  const String key = "HKCU\\" + String(SettingsRegistryKey);
  // Text values written by the reg tool, "77" and "True", are loaded as the number 77 and true.
  ASSERT_EQ(RunCommand("reg add \"" + key + "\" /v Speed /t REG_SZ /d 77 /f").ExitCode, 0);
  ASSERT_EQ(RunCommand("reg add \"" + key + "\" /v DisplayInSequence /t REG_SZ /d True /f").ExitCode,
            0);
  TSettings settings;
  EXPECT_EQ(settings.Speed, 77);
  EXPECT_TRUE(settings.DisplayInSequence);
}

}  // namespace
}  // namespace qv
