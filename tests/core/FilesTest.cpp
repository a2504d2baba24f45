/*
 * Tests the path and file helpers of Files.h inside the private temporary environment that
 * TempEnvTest provides. They cover how the XDG data folder and the temp folder are found, how
 * existence checks treat symlinks, FIFOs, trailing slashes and missing paths, and how recursive
 * folder creation succeeds or fails. They also cover TDirectorySearch, which walks a folder with a
 * Windows-style mask and an attribute filter through First and Next calls. Env supplies the root,
 * home and variable overrides that every test reads back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "platform/core/Files.h"
#include "support/TempEnv.h"

namespace qv {
namespace {

using test::WriteFileBytes;

class FilesTest : public test::TempEnvTest {};

TEST_F(FilesTest, UserFolders) {
  EXPECT_EQ(LocalAppDataFolder(), Env.DataHome());
  // A trailing double slash must be stripped, so the result still equals the bare folder.
  Env.SetVariable("XDG_DATA_HOME", Env.DataHome() + "//");
  EXPECT_EQ(LocalAppDataFolder(), Env.DataHome()) << "no trailing delimiter";
  // With the variable unset, the folder falls back to Home + "/.local/share". A relative value is
  // ignored in the same way.
  Env.SetVariable("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(LocalAppDataFolder(), Env.Home() + "/.local/share");
  Env.SetVariable("XDG_DATA_HOME", String("not/absolute"));
  EXPECT_EQ(LocalAppDataFolder(), Env.Home() + "/.local/share");

  // TempPath follows TMPDIR and falls back to "/tmp" once it is unset.
  EXPECT_EQ(TempPath(), Env.TmpDir());
  Env.SetVariable("TMPDIR", std::nullopt);
  EXPECT_EQ(TempPath(), "/tmp");
}

TEST_F(FilesTest, FileAndFolderTests) {
  const String file = Env.Root() + "/file.txt";
  WriteFileBytes(file, "x");
  // Both entries are asserted because the later cases depend on their existing.
  ASSERT_EQ(symlink(file.c_str(), (Env.Root() + "/link").c_str()), 0);
  ASSERT_EQ(mkfifo((Env.Root() + "/fifo").c_str(), 0600), 0);
  struct TCase {
    String Path;
    bool IsFile, IsFolder;
  };
  // A symlink to a regular file counts as a file, so the link is followed. A FIFO is neither a
  // file nor a folder. A trailing slash still names the folder, and an empty path is neither.
  const TCase cases[] = {
      {file, true, false},
      {Env.Root() + "/link", true, false},
      {Env.Root() + "/fifo", false, false},
      {Env.Root(), false, true},
      {Env.Root() + "/", false, true},
      {Env.Root() + "/missing", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(FileExists(c.Path), c.IsFile);
    EXPECT_EQ(DirectoryExists(c.Path), c.IsFolder);
  }
}

TEST_F(FilesTest, ForceDirectories) {
  // A trailing delimiter is accepted, and all three missing levels are made in one call.
  EXPECT_TRUE(ForceDirectories(Env.Root() + "/a/b/c/"));
  EXPECT_TRUE(DirectoryExists(Env.Root() + "/a/b/c"));
  EXPECT_TRUE(ForceDirectories(Env.Root() + "/a/b")) << "an existing folder";
  WriteFileBytes(Env.Root() + "/file", "x");
  // Creation fails when a regular file sits where a folder is needed, whether as a parent or as
  // the target itself. An empty path fails too.
  EXPECT_FALSE(ForceDirectories(Env.Root() + "/file/sub"));
  EXPECT_FALSE(ForceDirectories(Env.Root() + "/file"));
  EXPECT_FALSE(ForceDirectories(""));
  EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS), 0u);
}

// The fixture folder holds six regular files, a folder, a FIFO and a dangling symlink. Each is
// named to exercise mask matching or a distinct attribute kind.
class DirectorySearchTest : public test::TempEnvTest {
 protected:
  void SetUp() override {
    Folder = Env.Root() + "/pictures";
    mkdir(Folder.c_str(), 0700);
    // "B.JPG" checks that matching ignores case, and ".hidden.jpg" is hidden because of its
    // leading dot. "noext" and "dot." show how "*.*" and "*." treat dots.
    for (const char* name : {"a.jpg", "B.JPG", ".hidden.jpg", "noext", "dot.", "x.png"}) {
      WriteFileBytes(Folder + "/" + name, "data");
    }
    mkdir((Folder + "/sub.jpg").c_str(), 0700);
    mkfifo((Folder + "/pipe.jpg").c_str(), 0600);
    // The link's target does not exist, so the link cannot be followed. The search reports it as
    // faSysFile.
    symlink("/nowhere/at/all", (Folder + "/broken.jpg").c_str());
  }

  // Name -> attributes of everything the search delivers.
  std::map<String, std::uint32_t> Search(const String& mask, std::uint32_t attributes) {
    std::map<String, std::uint32_t> found;
    TDirectorySearch search;
    TSearchRec rec;
    // Next is only reached after First succeeds, and the loop ends at the first false.
    for (bool ok = search.First(Folder + "/" + mask, attributes, rec); ok; ok = search.Next(rec)) {
      // Each name must be delivered exactly once. A duplicate is caught here, before the map
      // assignment would hide it.
      EXPECT_EQ(found.count(rec.Name), 0u) << rec.Name;
      found[rec.Name] = rec.Attr;
    }
    return found;
  }

  String Folder;
};

TEST_F(DirectorySearchTest, AttributesOfEveryKind) {
  auto found = Search("*.*", faAnyFile);
  // 11 entries are the six files, sub.jpg, pipe.jpg and broken.jpg, plus "." and "..".
  EXPECT_EQ(found.size(), 11u);
  EXPECT_EQ(found["a.jpg"], faArchive);
  EXPECT_EQ(found[".hidden.jpg"], faArchive | faHidden);
  EXPECT_EQ(found["sub.jpg"], faDirectory);
  // A FIFO and a dangling symlink are both reported as system files.
  EXPECT_EQ(found["pipe.jpg"], faSysFile);
  EXPECT_EQ(found["broken.jpg"], faSysFile);
  EXPECT_EQ(found["."], faDirectory);
  EXPECT_EQ(found[".."], faDirectory);
  // "*.*" matches every name, including one without a dot and one ending in a dot.
  EXPECT_TRUE(found.count("noext") && found.count("dot.")) << "*.* takes names without a dot";
}

TEST_F(DirectorySearchTest, SpecialEntriesOnlyWhenAsked) {
  // Asking only for read-only and archive leaves out folders, hidden files, system entries, "."
  // and "..". The expected order is std::map's byte order, so "B.JPG" sorts before "a.jpg".
  auto plain = Search("*.*", faReadOnly | faArchive);
  std::vector<String> names;
  for (const auto& [name, attr] : plain) names.push_back(name);
  EXPECT_EQ(names, (std::vector<String>{"B.JPG", "a.jpg", "dot.", "noext", "x.png"}));
  // Asking for faDirectory brings in the folder, but a hidden file still needs faHidden.
  EXPECT_EQ(Search("*", faDirectory).count("sub.jpg"), 1u);
  EXPECT_EQ(Search("*", faDirectory).count(".hidden.jpg"), 0u);
}

TEST_F(DirectorySearchTest, MasksMatchLikeWindows) {
  struct TCase {
    const char* Mask;
    std::vector<String> Names;
  };
  // Case is ignored in both name and mask, and '?' stands for exactly one character. "*." takes
  // only the name that ends in a dot, not "noext". A mask matching nothing yields an empty list.
  const TCase cases[] = {
      {"*.jpg", {"B.JPG", "a.jpg"}},
      {"?.JpG", {"B.JPG", "a.jpg"}},
      {"a*", {"a.jpg"}},
      {"no*xt", {"noext"}},
      {"*.", {"dot."}},
      {"nothing*", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mask);
    std::vector<String> names;
    for (const auto& [name, attr] : Search(c.Mask, faArchive)) names.push_back(name);
    EXPECT_EQ(names, c.Names);
  }
}

TEST_F(DirectorySearchTest, MissingFolder) {
  TDirectorySearch search;
  TSearchRec rec;
  // First fails on a missing folder, and Next still returns false afterwards. Close may be called
  // more than once.
  EXPECT_FALSE(search.First(Env.Root() + "/missing/*.*", faAnyFile, rec));
  EXPECT_FALSE(search.Next(rec));
  search.Close();
  search.Close();
}

}  // namespace
}  // namespace qv
