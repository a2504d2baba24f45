// The settings store: construction values, the five registry values with
// their text rules, the photo list file format, and full round trips.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include "SettingsTestSupport.h"
#include "platform/core/Files.h"
#include "support/MessageBoxRecorder.h"

namespace qv::test {
namespace {

// Without the key, the constructor keeps its construction values and never opens the list file,
// even though one exists.
TEST_F(SettingsTest, WithoutTheKeyNothingIsReadAndNoDefaultListIsBuilt) {
  // A list file alone is not read: the key decides whether anything loads.
  WriteListFile("/pictures/a.jpg\r\n");
  MessageBoxRecorder boxes;
  TSettings settings;
  EXPECT_EQ(settings.Speed, 1000);
  EXPECT_EQ(settings.StretchMode, 0);
  EXPECT_EQ(settings.UpdateFrequency, 10);
  EXPECT_FALSE(settings.DisplayInSequence);
  // Its construction value is false, while a key without this value gives true (see the next
  // test).
  EXPECT_FALSE(settings.ShowQuindleInfo);
  EXPECT_EQ(settings.FileList->Count(), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
  // Loading creates nothing.
  TRegistry reg;
  // Confirms that reading does not create the key as a side effect.
  EXPECT_FALSE(reg.KeyExists(SettingsRegistryKey));
}

// An existing key with no values gives each value's default. The resulting empty list is replaced
// by the shipped pictures, each starting with InstallFolder(); rfind(prefix, 0) == 0 is the
// starts-with test.
TEST_F(SettingsTest, KeyWithoutValuesGivesTheDefaultsAndTheShippedPictures) {
  WriteValues({});
  TSettings settings;
  EXPECT_EQ(settings.Speed, 1000);
  EXPECT_EQ(settings.StretchMode, 0);
  EXPECT_EQ(settings.UpdateFrequency, 10);
  EXPECT_FALSE(settings.DisplayInSequence);
  EXPECT_TRUE(settings.ShowQuindleInfo);
  EXPECT_GE(settings.FileList->Count(), 6);
  for (const std::string& entry : Entries(settings))
    EXPECT_EQ(entry.rfind(settings.InstallFolder(), 0), 0u) << entry;
  EXPECT_FALSE(FileExists(ListFileName())) << "loading never writes the list";
}

struct BoolCase {
  const char* text;
  bool sequence;  // DisplayInSequence, default false
  bool info;      // ShowQuindleInfo, default true
};

// DisplayInSequence turns true only for true or yes in any case, or "-1". ShowQuindleInfo turns
// false only for false, no or "0". Any other text keeps each default, so "1" gives false and true.
// Blanks are not trimmed, so " TRUE" is unrecognised.
TEST_F(SettingsTest, BooleanTexts) {
  const BoolCase cases[] = {
      {"True", true, true},    {"yes", true, true},    {"YeS", true, true}, {"-1", true, true},
      {"False", false, false}, {"no", false, false},   {"0", false, false}, {"1", false, true},
      {" TRUE", false, true},  {"TRUE ", false, true}, {"on", false, true}, {"", false, true},
  };
  for (const BoolCase& c : cases) {
    WriteValues({{"DisplayInSequence", c.text}, {"ShowQuindleInfo", c.text}});
    TSettings settings;
    EXPECT_EQ(settings.DisplayInSequence, c.sequence) << "\"" << c.text << "\"";
    EXPECT_EQ(settings.ShowQuindleInfo, c.info) << "\"" << c.text << "\"";
  }
}

struct IntCase {
  const char* text;
  std::int32_t speed;  // default 1000
};

// Leading blanks are accepted, trailing ones are not. A sign and the hex prefixes $, 0x and X are
// accepted, so "$1F" gives 31 and "-$10" gives -16. Anything outside 32 bits, such as "2147483648"
// (one past INT32_MAX), or any leftover character gives the default 1000.
TEST_F(SettingsTest, IntegerTexts) {
  const IntCase cases[] = {
      {"42", 42},
      {" 42", 42},
      {"42 ", 1000},
      {"", 1000},
      {"0", 0},
      {"5000", 5000},
      {"-7", -7},
      {"+8", 8},
      {"$1F", 31},
      {"0x10", 16},
      {"X10", 16},
      {"-$10", -16},
      {"4 2", 1000},
      {"12abc", 1000},
      {"abc", 1000},
      {"1.5", 1000},
      {"2147483647", 2147483647},
      {"2147483648", 1000},
      {"-2147483648", INT32_MIN},
      {"99999999999", 1000},
  };
  for (const IntCase& c : cases) {
    WriteValues({{"Speed", c.text}});
    TSettings settings;
    EXPECT_EQ(settings.Speed, c.speed) << "\"" << c.text << "\"";
  }
}

// Unparsable text falls back to each value's own default. Parsed values are not clamped: 7, 0 and
// -3 are kept as read.
TEST_F(SettingsTest, EachIntegerValueHasItsOwnDefaultAndNoBounds) {
  WriteValues({{"StretchMode", "x"}, {"Speed", "x"}, {"UpdateFrequency", "x"}});
  {
    TSettings settings;
    EXPECT_EQ(settings.StretchMode, 0);
    EXPECT_EQ(settings.Speed, 1000);
    EXPECT_EQ(settings.UpdateFrequency, 10);
  }
  WriteValues({{"StretchMode", "7"}, {"Speed", "0"}, {"UpdateFrequency", "-3"}});
  TSettings settings;
  EXPECT_EQ(settings.StretchMode, 7);
  EXPECT_EQ(settings.Speed, 0);
  EXPECT_EQ(settings.UpdateFrequency, -3);
}

// Only text types count. The integer 1 stored for DisplayInSequence leaves it false, and no box is
// shown.
TEST_F(SettingsTest, ValuesOfOtherTypes) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(SettingsRegistryKey, true));
    // An expandable text is read as text, unexpanded.
    reg.WriteExpandString("Speed", "77");
    // A number stored as a number is not text: the default, silently.
    reg.WriteInteger("UpdateFrequency", 3);
    reg.WriteInteger("DisplayInSequence", 1);
  }
  MessageBoxRecorder boxes;
  TSettings settings;
  EXPECT_EQ(settings.Speed, 77);
  EXPECT_EQ(settings.UpdateFrequency, 10);
  EXPECT_FALSE(settings.DisplayInSequence);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Text with NUL bytes in it.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  // N - 1 drops the literal's terminating NUL while keeping embedded ones, which constructing from
  // a plain const char* would cut off.
  return std::string(text, N - 1);
}

struct ListCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> entries;
};

// CR LF, LF and a lone CR each end a line. A blank line in the middle stays as an empty entry, and
// a last line without a break is kept. The first NUL ends the whole text, so "/p/b\0.png" becomes
// "/p/b" and c.gif is lost. Bytes are not re-encoded.
TEST_F(SettingsTest, ListFileFormats) {
  const ListCase cases[] = {
      {"CR LF", "/p/a.jpg\r\n/p/b.png\r\n", {"/p/a.jpg", "/p/b.png"}},
      {"LF only", "/p/a.jpg\n/p/b.png\n", {"/p/a.jpg", "/p/b.png"}},
      {"lone CR", "/p/a.jpg\r/p/b.png\r", {"/p/a.jpg", "/p/b.png"}},
      {"mixed",
       "/p/a.jpg\r\n/p/b.png\n/p/c.gif\r/p/d.bmp",
       {"/p/a.jpg", "/p/b.png", "/p/c.gif", "/p/d.bmp"}},
      {"blank line in the middle", "/p/a.jpg\n\n/p/b.png\n", {"/p/a.jpg", "", "/p/b.png"}},
      {"last line without break", "/p/a.jpg\r\n/p/b.png", {"/p/a.jpg", "/p/b.png"}},
      {"blanks kept", "  /p/a.jpg \r\n", {"  /p/a.jpg "}},
      {"NUL ends the text", Bytes("/p/a.jpg\r\n/p/b\0.png\r\n/p/c.gif\r\n"), {"/p/a.jpg", "/p/b"}},
      {"bytes kept as they are",
       "/p/\xC3\xA9t\xC3\xA9.jpg\r\n/p/\xFF\xFE.png\r\n",
       {"/p/\xC3\xA9t\xC3\xA9.jpg", "/p/\xFF\xFE.png"}},
  };
  // The key must exist once before the loop, or no list file would be read at all.
  WriteValues({});
  for (const ListCase& c : cases) {
    WriteListFile(c.bytes);
    TSettings settings;
    EXPECT_EQ(Entries(settings), c.entries) << c.name;
  }
}

// Order, duplicates, missing files, an empty entry, surrounding blanks and multi-byte UTF-8 all
// survive a save and a load. Integers are saved as decimal text and booleans as "True" or "False".
TEST_F(SettingsTest, RoundTripOfEveryFieldAndEntry) {
  const std::vector<std::string> entries = {
      "/home/ann/Pictures/Pano/lake.jpg",
      "/home/ann/Bilder/Gro\xC3\x9F"
      "glockner \xE2\x80\x93 Panorama.png",
      "/home/ann/\xE5\x86\x99\xE7\x9C\x9F/\xE5\xAF\x8C\xE5\xA3\xAB.gif",
      "",
      "  /with blanks/ around.bmp  ",
      "/home/ann/Pictures/Pano/lake.jpg",  // duplicates stay
      "/gone/missing.jpeg",                // missing files stay
  };
  WriteValues({});
  {
    TSettings settings;
    settings.Speed = 5000;
    settings.StretchMode = -2;
    settings.UpdateFrequency = 0;
    settings.DisplayInSequence = true;
    settings.ShowQuindleInfo = false;
    settings.FileList->Clear();
    for (const std::string& e : entries) settings.FileList->Add(e);
    MessageBoxRecorder boxes;
    settings.Save();
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  EXPECT_EQ(ReadValue("StretchMode"), "-2");
  EXPECT_EQ(ReadValue("Speed"), "5000");
  EXPECT_EQ(ReadValue("UpdateFrequency"), "0");
  EXPECT_EQ(ReadValue("DisplayInSequence"), "True");
  EXPECT_EQ(ReadValue("ShowQuindleInfo"), "False");
  std::string bytes;
  // Every entry, the last included, ends with CR LF, so the empty entry becomes a bare CR LF line.
  for (const std::string& e : entries) bytes += e + "\r\n";
  EXPECT_EQ(ReadFileBytes(ListFileName()), bytes);

  TSettings loaded;
  EXPECT_EQ(loaded.Speed, 5000);
  EXPECT_EQ(loaded.StretchMode, -2);
  EXPECT_EQ(loaded.UpdateFrequency, 0);
  EXPECT_TRUE(loaded.DisplayInSequence);
  EXPECT_FALSE(loaded.ShowQuindleInfo);
  EXPECT_EQ(Entries(loaded), entries);
}

// An empty list is saved as a zero-byte file. Loading it rebuilds the shipped defaults in memory,
// so the emptiness does not persist past a reload.
TEST_F(SettingsTest, EmptyListIsSavedAsAnEmptyFileAndRebuiltFromTheDefaults) {
  WriteValues({});
  {
    TSettings settings;
    settings.FileList->Clear();
    settings.Save();
  }
  EXPECT_TRUE(FileExists(ListFileName()));
  EXPECT_EQ(ReadFileBytes(ListFileName()), "");
  TSettings settings;
  EXPECT_GE(settings.FileList->Count(), 6);
  EXPECT_EQ(ReadFileBytes(ListFileName()), "") << "loading never writes the list";
}

// Save creates the key and the data folder. It writes the construction values, so ShowQuindleInfo
// is saved as "False", not the true default of a key without values.
TEST_F(SettingsTest, SaveCreatesTheKeyAndTheDataFolder) {
  TSettings settings;  // no key: nothing loaded
  settings.FileList->Add("/p/a.jpg");
  settings.Save();
  EXPECT_EQ(ReadValue("Speed"), "1000");
  EXPECT_EQ(ReadValue("ShowQuindleInfo"), "False");
  EXPECT_EQ(ReadFileBytes(ListFileName()), "/p/a.jpg\r\n");
}

// Once saved, the built default list loads back unchanged, in the same order.
TEST_F(SettingsTest, DefaultListReachesTheFileOnlyThroughSave) {
  WriteValues({});
  TSettings settings;
  const auto defaults = Entries(settings);
  ASSERT_FALSE(defaults.empty());
  settings.Save();
  TSettings loaded;
  EXPECT_EQ(Entries(loaded), defaults);
}

// Opening /proc/self/mem succeeds but reading at offset 0 fails, so this is a read error rather
// than a missing file. It gives exactly one box; the 0xF0 mask keeps only the icon bits of the
// flags.
TEST_F(SettingsTest, UnreadableListFileShowsItsBoxAndFallsBackToTheDefaults) {
  WriteValues({});
  ASSERT_TRUE(ForceDirectories(Env.DataHome() + "/Quindle/Vorlune Screen Saver"));
  // A regular file whose reading fails even for root: the process's own
  // memory file, read at address 0.
  ASSERT_EQ(symlink("/proc/self/mem", ListFileName().c_str()), 0);
  MessageBoxRecorder boxes;
  TSettings settings;
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].Text, "Error loading your file list!");
  EXPECT_EQ(boxes.Boxes()[0].Flags & 0xF0u, MB_ICONERROR);
  EXPECT_GE(settings.FileList->Count(), 6);
}

// Settings and lists saved by other editors: the registry editor's UTF-16
// export, UTF-8 with a byte-order mark, CR-only line ends, and a photo list
// saved as UTF-16: each gives the values and entries it holds.
TEST_F(SettingsTest, FilesSavedByOtherEditorsAreRead) {
  // A BOM FF FE followed by each byte and a zero byte is UTF-16LE only for ASCII text, which every
  // input here is.
  auto utf16 = [](const std::string& text) {
    std::string bytes = "\xFF\xFE";
    for (char c : text) bytes += std::string{c, '\0'};
    return bytes;
  };
  const std::string values =
      "\r\n[HKEY_CURRENT_USER\\Software\\Quindle\\Vorlune Screen Saver]\r\n"
      "\"Speed\"=\"42\"\r\n\"DisplayInSequence\"=\"True\"\r\n\r\n";
  std::string crOnly = "REGEDIT4\r\n" + values;
  // Erasing the byte after each CR turns every CR LF into a lone CR; the search restarts each time
  // because removed pairs never come back.
  for (size_t at; (at = crOnly.find("\r\n")) != std::string::npos;) crOnly.erase(at + 1, 1);
  const std::pair<const char*, std::string> hives[] = {
      {"UTF-16 export", utf16("Windows Registry Editor Version 5.00\r\n" + values)},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFREGEDIT4\r\n" + values},
      {"CR line ends", crOnly},
  };
  WriteListFile(utf16("/home/ann/one.jpg\r\n/home/ann/two.jpg\r\n"));
  // Each hive overwrites the file in turn. The UTF-16 list file is shared by all cases and must
  // read as two plain entries each time.
  for (const auto& [name, bytes] : hives) {
    ASSERT_TRUE(ForceDirectories(Env.ConfigHome() + "/quindle"));
    WriteFileBytes(TRegistry::HiveFileName(), bytes);
    MessageBoxRecorder boxes;
    TSettings settings;
    EXPECT_EQ(settings.Speed, 42) << name;
    EXPECT_TRUE(settings.DisplayInSequence) << name;
    EXPECT_EQ(Entries(settings), (std::vector<std::string>{"/home/ann/one.jpg", "/home/ann/two.jpg"}))
        << name;
    EXPECT_TRUE(boxes.Boxes().empty()) << name;
  }
}

// The folder is computed on each call: after XDG_DATA_HOME is unset, the same object answers with
// Home()/.local/share, still with the trailing delimiter.
TEST_F(SettingsTest, DataFolderFollowsTheDataHome) {
  TSettings settings;
  EXPECT_EQ(settings.DataFolder(), Env.DataHome() + "/Quindle/Vorlune Screen Saver/");
  EXPECT_EQ(settings.FileListFileName(), ListFileName());
  Env.SetVariable("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(settings.DataFolder(), Env.Home() + "/.local/share/Quindle/Vorlune Screen Saver/");
}

}  // namespace
}  // namespace qv::test
