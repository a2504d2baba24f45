/*
 * Table-driven checks of the path helpers, the folder creation and existence routines, and
 * ScanFolder, each run in a fresh temporary environment from TempEnvTest. The expected paths are
 * built from that environment's root, tmp and data folders. MessageBoxRecorder catches every box a
 * routine would show and can queue answers, so each test checks both the return value and the
 * exact text and flags of any box. ScanFolderTest fills one folder with entries of every kind, so
 * each ScanFolder flag shows its effect in the sorted result.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "lib/QFileRoutine.h"
#include "platform/core/Files.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempEnv.h"

namespace qv {
namespace {

using test::MessageBoxRecorder;
using test::WriteFileBytes;

const char* const PictureMasks = "*.jpeg;*.jpg;*.jpg;*.gif;*.bmp;*.png;";

// AddSlash trims surrounding blanks, tabs and line ends before it appends '/'. A path that already
// ends in either kind of slash stays as it is, and blank input gives "" rather than "/".
TEST(AddSlash, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp", "/tmp/"},    {"/tmp/", "/tmp/"}, {"  /tmp/  ", "/tmp/"}, {"\t/tmp\r\n", "/tmp/"},
      {"/tmp\\", "/tmp\\"},  // a trailing backslash counts as well
      {"/", "/"},           {"", ""},           {"  \t ", ""},          {"a b", "a b/"},
  };
  for (const auto& [path, expected] : cases) {
    // The trace names the input, because every case shares the one EXPECT line below.
    SCOPED_TRACE(path);
    EXPECT_EQ(AddSlash(path), expected);
  }
}

// Extensions match whole and without regard to case, and only the last extension of a name counts.
// "*.*" as the entire list matches any name, "*.nothing" matches a name with no extension or a
// bare trailing dot, and an empty list matches nothing.
TEST(MatchesMaskList, Table) {
  struct TCase {
    const char* Name;
    const char* Masks;
    bool Expected;
  };
  const TCase cases[] = {
      {"photo.JPG", PictureMasks, true},
      {"photo.jpeg", PictureMasks, true},
      {"photo.tif", PictureMasks, false},
      {"photo", PictureMasks, false},
      {"photo.", PictureMasks, false},
      {"archive.tar.jpg", PictureMasks, true},
      {"/home/ann/Pictures/lake.png", PictureMasks, true},
      {"/home/ann/pictures.jpg/lake", PictureMasks, false},
      {"photo.jp", PictureMasks, false},  // a part of an extension is no match
      {"photo.pg", PictureMasks, false},
      {"anything", "*.*", true},
      {"any.thing", "*.*;", true},
      {"photo.gif", "*.gif;*.*", true},
      {"photo.png", "*.gif;*.*", false},   // "*.*" counts only as the whole list
      {"photo.GIF", "*.gif,*.png", true},  // commas separate as well
      {"photo.png", "abc*.PNG", true},     // only the extension of a mask counts
      {"photo", "*.nothing", true},
      {"photo.", "*.NOTHING", true},
      {"photo.x", "*.nothing", false},
      {"photo.jpg", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " in " + c.Masks);
    EXPECT_EQ(MatchesMaskList(c.Name, c.Masks), c.Expected);
  }
}

// The folder part ends at the last '/', and the extension starts at the last dot after it. So
// "a.b.c" gives "a.b", ".hidden" gives "" because its only dot comes first, and a trailing slash
// leaves no name.
TEST(NameWithoutExtension, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"/x.y/name", "name"},
      {"/p/a.b.c", "a.b"},
      {"a.jpg", "a"},
      {"noext", "noext"},
      {"dot.", "dot"},
      {".hidden", ""},
      {"/folder/", ""},
      {"", ""},
      {"/p/12:30 lake.jpg", "12:30 lake"},  // a colon is part of a Linux name
  };
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(NameWithoutExtension(path), expected);
  }
  // A drive, where the platform has drives, ends the folder part too.
  EXPECT_EQ(NameWithoutExtension(String("C") + DriveDelim + "name.txt"), "name");
}

class FolderRoutinesTest : public test::TempEnvTest {};

TEST_F(FolderRoutinesTest, FolderTests) {
  EXPECT_TRUE(FolderExists(Env.Root()));
  // PlainFolderExists accepts a trailing slash on the folder.
  EXPECT_TRUE(PlainFolderExists(Env.Root() + "/"));
  EXPECT_FALSE(FolderExists(Env.Root() + "/missing"));
  WriteFileBytes(Env.Root() + "/file", "x");
  // A regular file at the path does not count as a folder.
  EXPECT_FALSE(FolderExists(Env.Root() + "/file"));
  // ForceFolder creates the missing folder "a" as well as "a/b".
  EXPECT_TRUE(ForceFolder(Env.Root() + "/a/b"));
  EXPECT_TRUE(FolderExists(Env.Root() + "/a/b"));
}

TEST_F(FolderRoutinesTest, CreateFolderRefusesShortPaths) {
  MessageBoxRecorder boxes;
  // Fewer than four characters: refused before anything is tried or shown.
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(Env.Root().c_str()), 0);
  // Three characters are refused even with asking and reporting both on.
  EXPECT_FALSE(CreateFolder("abc", true, true));
  EXPECT_FALSE(DirectoryExists(Env.Root() + "/abc"));
  EXPECT_TRUE(CreateFolder("abcd", false, true)) << "four characters are enough";
  EXPECT_TRUE(DirectoryExists(Env.Root() + "/abcd"));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(chdir(previous), 0);
  free(previous);
}

TEST_F(FolderRoutinesTest, CreateFolderAsksFirstWhenTold) {
  const String folder = Env.Root() + "/new/deeper";
  // The recorder answers IDCANCEL, so the question is shown, nothing is created and the result is
  // false.
  MessageBoxRecorder boxes(IDCANCEL);
  EXPECT_FALSE(CreateFolder(folder, true, true));
  EXPECT_FALSE(DirectoryExists(folder));
  ASSERT_EQ(boxes.Boxes().size(), 1u) << "Cancel gives no warning box";
  EXPECT_EQ(boxes.Boxes()[0].Text,
            "The folder, " + folder + ", does not exist.  Would you like to create it?");
  EXPECT_EQ(boxes.Boxes()[0].Flags, MB_ICONINFORMATION | MB_OKCANCEL);

  // Clear drops the recorded question, and QueueAnswer makes the next box answer OK. One call then
  // creates both "new" and "deeper".
  boxes.Clear();
  boxes.QueueAnswer(IDOK);
  EXPECT_TRUE(CreateFolder(folder, true, true));
  EXPECT_TRUE(DirectoryExists(folder));
  // Success adds no box after the question.
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(FolderRoutinesTest, CreateFolderReportsFailureOnlyWhenAsked) {
  // A regular file named "file" makes any folder below it impossible to create, which forces the
  // failure path.
  WriteFileBytes(Env.Root() + "/file", "x");
  const String folder = Env.Root() + "/file/sub";
  MessageBoxRecorder boxes;
  // With the third argument false the failure is silent, and with it true one warning box appears.
  EXPECT_FALSE(CreateFolder(folder, false, false));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(CreateFolder(folder, false, true));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].Text,
            "An error was encountered whilst trying to create the folder, " + folder + ".");
  EXPECT_EQ(boxes.Boxes()[0].Flags, MB_ICONWARNING | MB_OK);
}

// EnsureFolder creates missing nested folders, even with a trailing slash, without asking. It
// fails where a file sits at the path, and it shows a box only when its second argument is true.
TEST_F(FolderRoutinesTest, EnsureFolder) {
  MessageBoxRecorder boxes;
  const String before = Env.Root() + "/data";
  EXPECT_TRUE(EnsureFolder(before, true));
  EXPECT_TRUE(EnsureFolder(Env.Root() + "/made/here/", true));
  EXPECT_TRUE(DirectoryExists(Env.Root() + "/made/here"));
  WriteFileBytes(Env.Root() + "/file", "x");
  EXPECT_FALSE(EnsureFolder(Env.Root() + "/file", false));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(EnsureFolder(Env.Root() + "/file", true));
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// An id that SpecialFolderPath has no mapping for gives "". AppDataFolder returns the data home
// with a slash, whatever fallback it is given.
TEST_F(FolderRoutinesTest, DataFolders) {
  EXPECT_EQ(TempFolder(), Env.TmpDir() + "/");
  EXPECT_EQ(SpecialFolderPath(CSIDL_LOCAL_APPDATA), Env.DataHome());
  EXPECT_EQ(SpecialFolderPath(0x7FFF), "");
  EXPECT_EQ(AppDataFolder(""), Env.DataHome() + "/");
  EXPECT_EQ(AppDataFolder("/fallback/"), Env.DataHome() + "/");
}

// The folder holds two pictures that differ in case, a hidden picture, names with no extension or
// a bare dot, a text file, a folder named like a picture and a FIFO named like a picture.
class ScanFolderTest : public test::TempEnvTest {
 protected:
  void SetUp() override {
    Folder = Env.Root() + "/Pictures";
    mkdir(Folder.c_str(), 0700);
    for (const char* name : {"a.jpg", "B.PNG", ".hidden.jpg", "noext", "ends.", "doc.txt"}) {
      WriteFileBytes(Folder + "/" + name, "x");
    }
    mkdir((Folder + "/folder.jpg").c_str(), 0700);
    // The FIFO is neither a regular file nor a folder, and in the Flags cases it appears only with
    // System on.
    mkfifo((Folder + "/pipe.jpg").c_str(), 0600);
  }

  // The result order is not checked, so lists are compared sorted. Byte order puts "B.PNG" before
  // "a.jpg".
  static std::vector<String> Sorted(const TStringList& list) {
    std::vector<String> items = list.Items();
    std::sort(items.begin(), items.end());
    return items;
  }

  String Folder;
};

TEST_F(ScanFolderTest, PicturesWithFullPaths) {
  MessageBoxRecorder boxes;
  TStringList list;
  // The stale entry shows that ScanFolder empties the list before it adds results.
  list.Add("stale entry");
  // Full paths are on and the eighth argument allows boxes. The hidden picture, the folder, the
  // FIFO and the non-pictures all drop out.
  EXPECT_TRUE(ScanFolder(list, Folder, false, false, PictureMasks, true, false, true));
  EXPECT_EQ(Sorted(list), (std::vector<String>{Folder + "/B.PNG", Folder + "/a.jpg"}));
  EXPECT_TRUE(boxes.Boxes().empty());
}

// Hidden adds dot-names, System adds the FIFO, Folders adds the matching folder and Strip drops
// extensions. "*.*" keeps every visible regular file, and "*.nothing" keeps only names without an
// extension.
TEST_F(ScanFolderTest, Flags) {
  struct TCase {
    bool Hidden, System, FullPath, Strip, Folders;
    const char* Masks;
    std::vector<String> Expected;
  };
  const TCase cases[] = {
      {false, false, false, false, false, PictureMasks, {"B.PNG", "a.jpg"}},
      {false, false, false, true, false, PictureMasks, {"B", "a"}},
      {true, false, false, false, false, PictureMasks, {".hidden.jpg", "B.PNG", "a.jpg"}},
      {false, true, false, false, false, PictureMasks, {"B.PNG", "a.jpg", "pipe.jpg"}},
      {false, false, false, false, true, PictureMasks, {"B.PNG", "a.jpg", "folder.jpg"}},
      {false, false, false, false, false, "*.nothing", {"ends.", "noext"}},
      {false, false, false, true, false, "*.*", {"B", "a", "doc", "ends", "noext"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Expected));
    TStringList list;
    EXPECT_TRUE(ScanFolder(list, Folder, c.Hidden, c.System, c.Masks, c.FullPath, c.Strip, false,
                           "", c.Folders));
    EXPECT_EQ(Sorted(list), c.Expected);
  }
}

TEST_F(ScanFolderTest, FileMaskNarrowsTheSearch) {
  TStringList list;
  // The ninth argument narrows the entries before the masks apply, and a folder given with a
  // trailing slash works too.
  EXPECT_TRUE(ScanFolder(list, Folder + "/", false, false, "*.*", false, false, false, "a*"));
  EXPECT_EQ(Sorted(list), (std::vector<String>{"a.jpg"}));
}

TEST_F(ScanFolderTest, EmptyFolder) {
  MessageBoxRecorder boxes;
  mkdir((Env.Root() + "/empty").c_str(), 0700);
  TStringList list;
  list.Add("stale");
  // An empty folder still counts as success and shows no box.
  EXPECT_TRUE(ScanFolder(list, Env.Root() + "/empty", false, false, "*.*", true, false, true));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ScanFolderTest, MissingFolder) {
  const String missing = Env.Root() + "/missing";
  MessageBoxRecorder boxes;
  TStringList list;
  list.Add("stale");
  // A missing folder gives false and an emptied list. The "change to" box appears only when the
  // eighth argument is true.
  EXPECT_FALSE(ScanFolder(list, missing, false, false, PictureMasks, true, false, false));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(boxes.Boxes().empty());

  EXPECT_FALSE(ScanFolder(list, missing, false, false, PictureMasks, true, false, true));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].Text, "Unable to change to the folder, " + missing + ".");
  EXPECT_EQ(boxes.Boxes()[0].Flags, MB_ICONINFORMATION | MB_OK);
}

}  // namespace
}  // namespace qv
