// A photo list file whose contents were not read is never written over: the
// settings key was missing (the list is not looked at), or reading it failed
// in any of the ways a list can fail. Save (the show's S key) then writes
// the values only; Save(true), the dialog's OK after the user said yes,
// replaces it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "SettingsTestSupport.h"
#include "support/MessageBoxRecorder.h"

namespace qv::test {
namespace {

const std::string kThreePhotos = "/home/ann/a.jpg\r\n/home/ann/b.jpg\r\n/home/ann/c.jpg\r\n";

// What stands in the list's place, as a test can see that it is unchanged.
std::string Describe(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "missing";
  if (S_ISLNK(info.st_mode)) {
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    return "link to " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
  }
  if (S_ISDIR(info.st_mode)) return "folder";
  if (S_ISFIFO(info.st_mode)) return "fifo";
  return "file of " + std::to_string(info.st_size) + " bytes, mode " +
         std::to_string(info.st_mode & 0777) + ", starting " + ReadFileBytes(path).substr(0, 40);
}

struct UnreadCase {
  const char* name;
  bool key;             // the settings key exists
  bool loadErrorBox;    // "Error loading your file list!" at construction
  bool replaceable;     // Save(true) can put a list file in its place
  std::function<void(const std::string& list)> make;
};

class UnreadListTest : public SettingsTest {
 protected:
  std::vector<UnreadCase> Cases() {
    const std::string folder = Env.DataHome() + "/Quindle/Vorlune Screen Saver";
    return {
        {"no settings key", false, false, true,
         [](const std::string& list) { WriteFileBytes(list, kThreePhotos); }},
        {"more than a million lines", true, true, true,
         [](const std::string& list) { WriteFileBytes(list, std::string(1048577, '\n')); }},
        {"larger than 64 MiB", true, true, true,
         [](const std::string& list) {
           WriteFileBytes(list, kThreePhotos);
           ASSERT_EQ(::truncate(list.c_str(), 65 * 1024 * 1024), 0);
         }},
        {"mode 000", true, true, true,
         [](const std::string& list) {
           WriteFileBytes(list, kThreePhotos);
           ASSERT_EQ(::chmod(list.c_str(), 0), 0);
         }},
        {"a read error (a link to the process's memory)", true, true, false,
         [](const std::string& list) { ASSERT_EQ(::symlink("/proc/self/mem", list.c_str()), 0); }},
        {"a folder", true, true, false,
         [](const std::string& list) { ASSERT_EQ(::mkdir(list.c_str(), 0700), 0); }},
        {"a named pipe", true, true, true,
         [](const std::string& list) { ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0); }},
        {"a link loop", true, true, false,
         [folder](const std::string& list) {
           ASSERT_EQ(::symlink((folder + "/loop").c_str(), list.c_str()), 0);
           ASSERT_EQ(::symlink(list.c_str(), (folder + "/loop").c_str()), 0);
         }},
    };
  }

  void Prepare(const UnreadCase& c) {
    RemoveTree(Env.ConfigHome() + "/quindle");
    RemoveTree(Env.DataHome() + "/Quindle");
    ASSERT_TRUE(ForceDirectories(Env.DataHome() + "/Quindle/Vorlune Screen Saver"));
    if (c.key) WriteValues({{"Speed", "500"}});
    c.make(ListFileName());
  }
  // Reading as root ignores a mode of 000.
  static bool Skip(const UnreadCase& c) { return std::string(c.name) == "mode 000" && geteuid() == 0; }
};

TEST_F(UnreadListTest, SaveKeepsTheListAndWritesTheValues) {
  for (const UnreadCase& c : Cases()) {
    if (Skip(c)) continue;
    SCOPED_TRACE(c.name);
    Prepare(c);
    const std::string before = Describe(ListFileName());
    MessageBoxRecorder boxes;
    TSettings settings;
    EXPECT_EQ(boxes.Boxes().size(), c.loadErrorBox ? 1u : 0u);
    EXPECT_TRUE(settings.FileListUnread());
    settings.StretchMode = 1;  // the S key
    settings.Save();
    EXPECT_EQ(boxes.Boxes().size(), c.loadErrorBox ? 1u : 0u) << "no save error either";
    EXPECT_EQ(Describe(ListFileName()), before);
    EXPECT_EQ(ReadValue("StretchMode"), "1") << "the values are saved";
    settings.Save();  // and again: still not the user's list
    EXPECT_EQ(Describe(ListFileName()), before);
  }
}

TEST_F(UnreadListTest, SaveAskedToReplaceWritesTheListShown) {
  for (const UnreadCase& c : Cases()) {
    if (Skip(c) || !c.replaceable) continue;
    SCOPED_TRACE(c.name);
    Prepare(c);
    MessageBoxRecorder boxes;
    TSettings settings;
    settings.FileList->Clear();
    settings.FileList->Add("/home/ann/new.jpg");
    settings.Save(true);
    EXPECT_EQ(ReadFileBytes(ListFileName()), "/home/ann/new.jpg\r\n");
    EXPECT_FALSE(settings.FileListUnread());
    settings.FileList->Add("/home/ann/newer.jpg");
    settings.Save();  // now the file is the one this object wrote
    EXPECT_EQ(ReadFileBytes(ListFileName()), "/home/ann/new.jpg\r\n/home/ann/newer.jpg\r\n");
  }
}

TEST_F(UnreadListTest, AListReadOrMissingIsWrittenAsBefore) {
  // No key and no list: the first save creates both.
  {
    TSettings settings;
    EXPECT_FALSE(settings.FileListUnread());
    settings.FileList->Add("/p/a.jpg");
    settings.Save();
  }
  EXPECT_EQ(ReadFileBytes(ListFileName()), "/p/a.jpg\r\n");
  // Read: replaced by the list in memory.
  TSettings settings;
  EXPECT_FALSE(settings.FileListUnread());
  settings.FileList->Add("/p/b.jpg");
  settings.Save();
  EXPECT_EQ(ReadFileBytes(ListFileName()), "/p/a.jpg\r\n/p/b.jpg\r\n");
  // A link whose file is missing reads as no list; saving creates the file.
  ASSERT_EQ(::unlink(ListFileName().c_str()), 0);
  ASSERT_EQ(::symlink((Env.Root() + "/kept-elsewhere.txt").c_str(), ListFileName().c_str()), 0);
  TSettings linked;
  EXPECT_FALSE(linked.FileListUnread());
  linked.Save();
  EXPECT_FALSE(ReadFileBytes(Env.Root() + "/kept-elsewhere.txt").empty());
}

}  // namespace
}  // namespace qv::test
