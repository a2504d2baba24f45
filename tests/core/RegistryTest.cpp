/*
 * Tests TRegistry, which keeps keys below HKEY_CURRENT_USER in a REGEDIT4 hive file under the XDG
 * config folder, read back through ReadFileBytes. Each test runs in TempEnvTest's private home, so
 * the hive starts out missing. The tests check where the file lives, the exact bytes written,
 * case-insensitive names, type checks and names the format cannot hold. They also show that
 * unparsable, oversized, non-regular or changed hives stay untouched, along with failed writes,
 * concurrent writers, default hives from XDG_CONFIG_DIRS and the folder lock.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>

#include "platform/core/FileIO.h"
#include "platform/core/Files.h"
#include "platform/core/Registry.h"
#include "support/TempEnv.h"

namespace qv {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

const char* const SaverKey = "Software\\Quindle\\Vorlune Screen Saver";

class RegistryTest : public test::TempEnvTest {
 protected:
  // The hive's folder does not exist in a fresh environment, so it is made first. mkdir's result
  // is ignored, so an existing folder is fine.
  void WriteHive(const String& text) {
    ::mkdir((Env.ConfigHome() + "/quindle").c_str(), 0700);
    WriteFileBytes(TRegistry::HiveFileName(), text);
  }
};

TEST_F(RegistryTest, HiveLivesInTheConfigFolder) {
  // A relative XDG_CONFIG_HOME is ignored, just as a missing one is.
  EXPECT_EQ(TRegistry::HiveFileName(), Env.ConfigHome() + "/quindle/user.reg");
  Env.SetVariable("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(TRegistry::HiveFileName(), Env.Home() + "/.config/quindle/user.reg");
  Env.SetVariable("XDG_CONFIG_HOME", String("relative/path"));
  EXPECT_EQ(TRegistry::HiveFileName(), Env.Home() + "/.config/quindle/user.reg");
}

TEST_F(RegistryTest, ValuesRoundTripAndTheFileIsRegedit4) {
  {
    // The writer is destroyed before the file is read back.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(SaverKey, true));
    registry.WriteString("Speed", "500");
    registry.WriteString("Path", "C:\\A \"B\"");
    registry.WriteInteger("Count", 42);
    registry.WriteInteger("Negative", -2);
    registry.WriteExpandString("Folder", "%HOME%\\x");
  }
  // Missing parents are written as empty keys. -2 is stored as the two's-complement dword
  // fffffffe, and the expandable string as hex(2) bytes ending in 00. Quotes and backslashes in
  // strings are escaped.
  EXPECT_EQ(ReadFileBytes(TRegistry::HiveFileName()),
            "REGEDIT4\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software]\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Quindle]\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Quindle\\Vorlune Screen Saver]\r\n"
            "\"Speed\"=\"500\"\r\n"
            "\"Path\"=\"C:\\\\A \\\"B\\\"\"\r\n"
            "\"Count\"=dword:0000002a\r\n"
            "\"Negative\"=dword:fffffffe\r\n"
            "\"Folder\"=hex(2):25,48,4f,4d,45,25,5c,78,00\r\n"
            "\r\n");

  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(SaverKey, false));
  EXPECT_EQ(registry.ReadString("Speed"), "500");
  EXPECT_EQ(registry.ReadString("Path"), "C:\\A \"B\"");
  EXPECT_EQ(registry.ReadInteger("Count"), 42);
  EXPECT_EQ(registry.ReadInteger("Negative"), -2);
  // The stored %HOME% is returned as written, and its type is reported separately.
  EXPECT_EQ(registry.ReadString("Folder"), "%HOME%\\x") << "expandable text is not expanded";
  EXPECT_EQ(registry.GetDataType("Speed"), TRegDataType::rdString);
  EXPECT_EQ(registry.GetDataType("Folder"), TRegDataType::rdExpandString);
  EXPECT_EQ(registry.GetDataType("Count"), TRegDataType::rdInteger);
  // A missing value gives rdUnknown rather than an error.
  EXPECT_EQ(registry.GetDataType("Missing"), TRegDataType::rdUnknown);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepIt) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(SaverKey, true));
    registry.WriteString("StretchMode", "1");
  }
  TRegistry registry;
  // The key path matches regardless of case.
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\quindle\\VORLUNE SCREEN SAVER", false));
  EXPECT_EQ(registry.ReadString("stretchmode"), "1");
  EXPECT_TRUE(registry.ValueExists("STRETCHMODE"));
  // Writing under another spelling updates the value. The key path and value name keep their first
  // spelling in the file, and the upper-case spelling never appears.
  registry.WriteString("STRETCHMODE", "2");
  const String text = ReadFileBytes(TRegistry::HiveFileName());
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Quindle\\Vorlune Screen Saver]"),
            String::npos);
  EXPECT_NE(text.find("\"StretchMode\"=\"2\""), String::npos);
  EXPECT_EQ(text.find("STRETCHMODE"), String::npos);
}

TEST_F(RegistryTest, MissingKeysAndValues) {
  TRegistry registry;
  // A missing key makes OpenKey return false without setting LastError.
  EXPECT_FALSE(registry.OpenKey(SaverKey, false));
  EXPECT_EQ(registry.LastError(), "") << "a missing key is no error";
  EXPECT_FALSE(registry.KeyExists(SaverKey));
  // With no key open, reads give an empty string but writes throw.
  EXPECT_EQ(registry.ReadString("Speed"), "") << "no key open";
  EXPECT_THROW(registry.WriteString("Speed", "1"), ERegistryException);
  ASSERT_TRUE(registry.OpenKey(SaverKey, true));
  // A leading backslash makes the path start at the root rather than at the open key.
  EXPECT_TRUE(registry.KeyExists("\\Software\\Quindle"));
  EXPECT_EQ(registry.ReadString("Speed"), "");
  EXPECT_FALSE(registry.ValueExists("Speed"));
  // A missing value reads as "" through ReadString, but ReadInteger throws.
  EXPECT_THROW(registry.ReadInteger("Speed"), ERegistryException);
  EXPECT_FALSE(registry.DeleteValue("Speed"));
}

TEST_F(RegistryTest, TypesAreChecked) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(SaverKey, true));
  registry.WriteInteger("Number", 7);
  registry.WriteString("Text", "7");
  // Reading with the wrong type throws, even when the text "7" could convert.
  EXPECT_THROW(registry.ReadString("Number"), ERegistryException);
  EXPECT_THROW(registry.ReadInteger("Text"), ERegistryException);
}

TEST_F(RegistryTest, NamesTheFileCannotHoldAreRefused) {
  TRegistry registry;
  // A line break cannot be written inside a key path, so OpenKey refuses it. Value names with CRLF
  // or NUL throw, and the file stays byte for byte the same.
  EXPECT_FALSE(registry.OpenKey("Software\\Bad\nKey", true));
  ASSERT_TRUE(registry.OpenKey(SaverKey, true));
  registry.WriteString("Good", "1");
  const String before = ReadFileBytes(TRegistry::HiveFileName());
  EXPECT_THROW(registry.WriteString("Bad\r\nName", "1"), ERegistryException);
  EXPECT_THROW(registry.WriteString(String("Nul\0", 4), "1"), ERegistryException);
  EXPECT_EQ(ReadFileBytes(TRegistry::HiveFileName()), before);
  // Unlike names, values may contain line breaks.
  registry.WriteString("Lines", "one\ntwo");
  EXPECT_EQ(registry.ReadString("Lines"), "one\ntwo") << "line breaks in values are kept";
}

TEST_F(RegistryTest, TheRootAlwaysExists) {
  TRegistry registry;
  // An empty path and "\\" both denote the root, whose values go under "[HKEY_CURRENT_USER]".
  EXPECT_TRUE(registry.KeyExists(""));
  ASSERT_TRUE(registry.OpenKey("\\", false));
  registry.WriteString("AtTheRoot", "yes");
  EXPECT_NE(ReadFileBytes(TRegistry::HiveFileName()).find("[HKEY_CURRENT_USER]\r\n\"AtTheRoot\""),
            String::npos);
}

TEST_F(RegistryTest, KeysOpenRelativeToTheOpenKey) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("Software\\Quindle", true));
  // The second path is relative to the key already open, and its trailing backslash is ignored.
  // After CloseKey, the full path reopens the same key.
  ASSERT_TRUE(registry.OpenKey("Common\\", true));
  registry.WriteString("Vorlune_Path", "/pictures");
  registry.CloseKey();
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Quindle\\Common\\", false));
  EXPECT_EQ(registry.ReadString("Vorlune_Path"), "/pictures");
  // DeleteValue also ignores case.
  EXPECT_TRUE(registry.DeleteValue("vorlune_path"));
  EXPECT_FALSE(registry.ValueExists("Vorlune_Path"));
}

TEST_F(RegistryTest, ReadOnlyAccessNeverWrites) {
  // A KEY_READ registry refuses to create the key and makes no file. It opens an existing key but
  // throws on writes, and OpenKeyReadOnly behaves the same on a default registry.
  TRegistry reader(KEY_READ);
  EXPECT_FALSE(reader.OpenKey(SaverKey, true));
  EXPECT_FALSE(FileExists(TRegistry::HiveFileName()));
  {
    TRegistry writer;
    ASSERT_TRUE(writer.OpenKey(SaverKey, true));
  }
  ASSERT_TRUE(reader.OpenKey(SaverKey, false));
  EXPECT_THROW(reader.WriteString("Speed", "1"), ERegistryException);
  TRegistry other;
  ASSERT_TRUE(other.OpenKeyReadOnly(SaverKey));
  EXPECT_THROW(other.WriteString("Speed", "1"), ERegistryException);
}

TEST_F(RegistryTest, ReadsHandWrittenValues) {
  // The file uses bare LF line ends, and the default value is read with an empty name.
  WriteHive(
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n@=\"default\"\n"
      "\"ScreenSaveUsePassword\"=\"0\"\n"
      "\"Wall\"=hex(2):25,53,59,53,25,00\n");
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("Control Panel\\Desktop", false));
  EXPECT_EQ(registry.ReadString("ScreenSaveUsePassword"), "0");
  EXPECT_EQ(registry.ReadString(""), "default");
  EXPECT_EQ(registry.ReadString("Wall"), "%SYS%");
}

TEST_F(RegistryTest, UnparsableHiveIsLeftByteForByte) {
  const String garbage = "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Quindle]\r\n\"a\"=nonsense\r\n";
  WriteHive(garbage);
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKey("Software\\Quindle", false)) << "keys read as missing";
  EXPECT_FALSE(registry.OpenKey("Software\\Quindle", true));
  EXPECT_FALSE(registry.KeyExists("Software\\Quindle"));
  try {
    registry.WriteString("Speed", "1");
    ADD_FAILURE() << "the write did not fail";
  } catch (const ERegistryException& e) {
    EXPECT_NE(e.Message().find(TRegistry::HiveFileName()), String::npos) << e.Message();
    EXPECT_NE(e.Message().find("line 3"), String::npos) << e.Message();
  }
  EXPECT_EQ(ReadFileBytes(TRegistry::HiveFileName()), garbage);
}

// Every look-up parses the whole hive, so an outsized one is treated like an
// unparsable one: 1 MiB still loads, one byte more is left alone.
TEST_F(RegistryTest, OutsizedHiveIsLeftAlone) {
  const String head = "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Quindle]\r\n\"Speed\"=\"5\"\r\n";
  // The size works out as head + 1 + (1 MiB - head - 3) + 2, which is exactly 1 MiB. The filler is
  // a comment line, so the hive still parses.
  const String hive = head + ";" + String(1024 * 1024 - head.size() - 3, 'x') + "\r\n";
  ASSERT_EQ(hive.size(), 1024u * 1024u);
  WriteHive(hive);
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\Quindle", false));
    EXPECT_EQ(registry.ReadString("Speed"), "5");
  }
  // One more byte makes the hive 1 MiB + 1. Opening then fails with LastError set, writes throw
  // and the file stays unchanged.
  WriteHive(hive + ";");
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKey("Software\\Quindle", false));
  EXPECT_FALSE(registry.OpenKey("Software\\Quindle", true));
  EXPECT_FALSE(registry.LastError().empty());
  EXPECT_THROW(registry.WriteString("Speed", "6"), ERegistryException);
  EXPECT_EQ(ReadFileBytes(TRegistry::HiveFileName()), hive + ";");
}

TEST_F(RegistryTest, HiveThatIsNoRegularFileIsLeftAlone) {
  ::mkdir((Env.ConfigHome() + "/quindle").c_str(), 0700);
  // A FIFO stands where the hive should be. Creation fails, writes throw, and afterwards it is
  // still a FIFO.
  ASSERT_EQ(mkfifo(TRegistry::HiveFileName().c_str(), 0600), 0);
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKey(SaverKey, true));
  EXPECT_THROW(registry.WriteString("Speed", "1"), ERegistryException);
  struct stat info {};
  ASSERT_EQ(stat(TRegistry::HiveFileName().c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(RegistryTest, HiveSpoiledAfterOpeningIsNotOverwritten) {
  // The hive was valid when the key was opened and is replaced afterwards. Reads then give "", and
  // writes throw instead of overwriting the garbage.
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(SaverKey, true));
  const String garbage = "not a hive at all";
  WriteHive(garbage);
  EXPECT_EQ(registry.ReadString("Speed"), "");
  EXPECT_THROW(registry.WriteString("Speed", "1"), ERegistryException);
  EXPECT_EQ(ReadFileBytes(TRegistry::HiveFileName()), garbage);
}

TEST_F(RegistryTest, FailedWriteLeavesTheHiveAsItWas) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(SaverKey, true));
  registry.WriteString("Speed", "1");
  const String before = ReadFileBytes(TRegistry::HiveFileName());
  // A write failure is injected, then switched off again so later writes are unaffected. The file
  // keeps its earlier bytes, and the old value still reads back.
  SetWriteFailureForTesting(10);
  EXPECT_THROW(registry.WriteString("Speed", "2"), ERegistryException);
  SetWriteFailureForTesting(std::nullopt);
  EXPECT_EQ(ReadFileBytes(TRegistry::HiveFileName()), before);
  EXPECT_EQ(registry.ReadString("Speed"), "1");
}

// Two processes write different values into one key at the same time; each
// write merges with the other's, so all of them are there at the end.
TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  // The key is created before forking, so each child opens it without creating it. Child 0 writes
  // A0 to A99 and child 1 writes B0 to B99.
  constexpr int WritesPerProcess = 100;
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(SaverKey, true));
  }
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = fork();
    ASSERT_GE(children[child], 0);
    if (children[child] == 0) {
      int status = 0;
      try {
        TRegistry registry;
        // Exit code 2 means the key was missing and 1 means an exception, which is printed. _exit
        // skips the destructors and atexit handlers the child inherited from the test process.
        if (!registry.OpenKey(SaverKey, false)) _exit(2);
        for (int i = 0; i < WritesPerProcess; ++i) {
          registry.WriteString(String(1, static_cast<char>('A' + child)) + std::to_string(i),
                               std::to_string(i));
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "writer %d: %s\n", child, e.what());
        status = 1;
      }
      _exit(status);
    }
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Each child must exit normally with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(SaverKey, false));
  // All 200 values must be present, so neither writer's update overwrote the other's.
  for (char prefix : {'A', 'B'}) {
    for (int i = 0; i < WritesPerProcess; ++i) {
      EXPECT_EQ(registry.ReadString(String(1, prefix) + std::to_string(i)), std::to_string(i));
    }
  }
}

// An installation's default hive stands in for a new user's own: read while
// the user has none, copied into the user's hive by the first change, never
// written itself, and ignored once the user's hive exists.
TEST_F(RegistryTest, ANewUserReadsTheSystemWideDefaultHive) {
  const String system = Env.Root() + "/xdg-system";
  // The default hive sits at quindle/user.reg under a folder named in XDG_CONFIG_DIRS.
  const String defaults = system + "/quindle/user.reg";
  ::mkdir(system.c_str(), 0700);
  ::mkdir((system + "/quindle").c_str(), 0700);
  const String defaultText =
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quindle\\Vorlune Screen Saver]\r\n"
      "\"Speed\"=\"900\"\r\n\"StretchMode\"=\"2\"\r\n\r\n";
  WriteFileBytes(defaults, defaultText);
  // Folders that are missing, relative or empty are passed over.
  Env.SetVariable("XDG_CONFIG_DIRS", "/no/such/folder:relative::" + system);

  {
    TRegistry registry;
    // The user has no hive yet, so the value comes from the defaults.
    ASSERT_TRUE(registry.OpenKeyReadOnly(SaverKey));
    EXPECT_EQ(registry.ReadString("Speed"), "900");
  }
  {
    TRegistry registry;
    // The first write copies the defaults into the user's hive and then applies the change.
    ASSERT_TRUE(registry.OpenKey(SaverKey, true));
    registry.WriteString("Speed", "10");
  }
  EXPECT_EQ(ReadFileBytes(defaults), defaultText) << "the default hive was written";
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(SaverKey));
    EXPECT_EQ(registry.ReadString("Speed"), "10");
    // StretchMode was never written, so finding it proves the copy happened.
    EXPECT_EQ(registry.ReadString("StretchMode"), "2") << "the user's hive lost the defaults";
  }

  // The user's own hive wins even where it lacks what the defaults hold.
  WriteHive("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\r\n");
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKeyReadOnly(SaverKey));
}

TEST_F(RegistryTest, AnUnreadableDefaultHiveCountsAsNone) {
  const String system = Env.Root() + "/xdg-system";
  ::mkdir(system.c_str(), 0700);
  ::mkdir((system + "/quindle").c_str(), 0700);
  // An invalid default hive reads as if there were none. Read-only opening fails, while creating
  // the key and writing to the user's hive work.
  WriteFileBytes(system + "/quindle/user.reg", "not a hive\r\n");
  Env.SetVariable("XDG_CONFIG_DIRS", system);
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKeyReadOnly(SaverKey));
  ASSERT_TRUE(registry.OpenKey(SaverKey, true));
  registry.WriteString("Speed", "10");
  EXPECT_EQ(registry.ReadString("Speed"), "10");
}

// Returns the bare names of a folder's entries, without their paths.
std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// A write locks the hive's folder, so nothing but the hive is left beside
// it; the lock file an earlier version left is removed once nobody holds it.
TEST_F(RegistryTest, WritesLeaveNothingButTheHive) {
  WriteHive("REGEDIT4\r\n\r\n");
  // An empty .lock file lies beside the hive. After a write, only user.reg may remain, so the
  // write removes that file and leaves no other file behind.
  WriteFileBytes(TRegistry::HiveFileName() + ".lock", "");
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(SaverKey, true));
  registry.WriteString("Speed", "5");
  EXPECT_EQ(FolderEntries(Env.ConfigHome() + "/quindle"), std::set<std::string>{"user.reg"});
}

// Another process holding the lock (here this test, through descriptors of
// its own) makes a write give up well within a second, with the lock named
// in the error, and the hive unchanged; once it is free, writes go through.
TEST_F(RegistryTest, AHeldLockIsGivenUpWithinASecond) {
  WriteHive("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quindle\\Vorlune Screen Saver]\r\n\r\n");
  const std::string before = ReadFileBytes(TRegistry::HiveFileName());
  // Both the folder and the lock file of earlier versions.
  const int folder = ::open((Env.ConfigHome() + "/quindle").c_str(), O_RDONLY | O_DIRECTORY);
  const int file = ::open((TRegistry::HiveFileName() + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
  // flock locks belong to open file descriptions, so the registry's own descriptors conflict with
  // these even within this process.
  ASSERT_EQ(::flock(folder, LOCK_EX), 0);
  ASSERT_EQ(::flock(file, LOCK_EX), 0);
  TRegistry registry;
  // Opening the key still works, because only writing needs the lock.
  ASSERT_TRUE(registry.OpenKey(SaverKey, false));
  const auto start = std::chrono::steady_clock::now();
  try {
    registry.WriteString("StretchMode", "1");
    ADD_FAILURE() << "the write went through a held lock";
  } catch (const ERegistryException& e) {
    EXPECT_NE(e.Message().find("Failed to set data for 'StretchMode': the settings lock"),
              std::string::npos)
        << e.Message();
    EXPECT_NE(e.Message().find("cannot be had"), std::string::npos) << e.Message();
  }
  // The write must give up in under a second and leave the hive unchanged.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ(ReadFileBytes(TRegistry::HiveFileName()), before);
  ::close(folder);
  ::close(file);
  // Closing both descriptors releases the locks, so the same write now succeeds.
  registry.WriteString("StretchMode", "1");
  EXPECT_EQ(registry.ReadString("StretchMode"), "1");
}

}  // namespace
}  // namespace qv
