/*
 * Tests TStringList's text splitting and joining, its editing and case-blind look-up, and its file
 * loading and saving. The file tests use StringListFileTest, whose temporary root folder holds the
 * list file. Its Leftovers check finds any other name a save left behind. Saves are made to fail
 * with SetWriteFailureForTesting, and the tests check that the old bytes survive. Loads are
 * checked for byte-order marks, broken UTF-16, FIFOs and limits on file size and line count.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Classes.h"
#include "platform/core/FileIO.h"
#include "support/TempEnv.h"
#include "support/TestFolders.h"

namespace qv {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// Raw text paired with the entries SetText must produce from it.
struct TTextCase {
  String Text;
  std::vector<String> Lines;
};

TEST(StringListText, LineBreaksAndNul) {
  // CR, LF and CRLF each end a line, but LF then CR is two breaks. So "a\r\r\nb" gives "a", "",
  // "b": the lone CR ends "a", and the CRLF ends an empty line. The NUL case spans 9 bytes, and
  // the NUL cuts "b" short, so "c" and "d" never appear.
  const TTextCase cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},  // the last line needs no break
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\r\n", {""}},
      {String("a\r\nb\0c\r\nd", 9), {"a", "b"}},  // a NUL ends the text
      {String("\0a", 2), {}},
      {"  padded  \r\n", {"  padded  "}},
  };
  for (const auto& c : cases) {
    // The trace prints the text with its escapes, so a failing case shows its input.
    SCOPED_TRACE(testing::PrintToString(c.Text));
    TStringList list;
    // An entry added first proves that SetText replaces the list instead of appending; the empty
    // case must leave it empty.
    list.Add("old entry");
    list.SetText(c.Text);
    EXPECT_EQ(list.Items(), c.Lines);
  }
}

TEST(StringListText, EveryEntryEndsInCrLf) {
  TStringList list;
  // An empty list joins to an empty string, not a lone CRLF.
  EXPECT_EQ(list.Text(), "");
  list.Add("a");
  list.Add("");
  list.Add("/b c");
  // Every entry gets its CRLF, the last and the empty one too, so the text splits back to the same
  // three entries.
  EXPECT_EQ(list.Text(), "a\r\n\r\n/b c\r\n");
}

TEST(StringList, EditingAndLookUp) {
  TStringList list;
  list.Add("/Pictures/One.jpg");
  list.Add("/Pictures/two.jpg");
  list.Add("/Pictures/one.jpg");
  // Three entries differ only in case, so IndexOf must stop at index 0 rather than match the later
  // spelling.
  EXPECT_EQ(list.IndexOf("/pictures/ONE.JPG"), 0) << "the first match, case ignored";
  EXPECT_EQ(list.IndexOf("/pictures/three.jpg"), -1);
  // Move takes entry 0 out and puts it at index 2, after the two that were behind it.
  list.Move(0, 2);
  EXPECT_EQ(list.Items(),
            (std::vector<String>{"/Pictures/two.jpg", "/Pictures/one.jpg", "/Pictures/One.jpg"}));
  // Insert at Count appends, giving [two, one, One, end]; "start" then goes first, and Delete(1)
  // removes "two".
  list.Insert(3, "end");
  list.Insert(0, "start");
  list.Delete(1);
  EXPECT_EQ(list.Items(),
            (std::vector<String>{"start", "/Pictures/one.jpg", "/Pictures/One.jpg", "end"}));
  // With four entries, index 4 is past the end for Delete. Insert at 6 is beyond Count, and Move
  // to 4 has no such target; a negative index is refused as well.
  EXPECT_THROW(list.Delete(4), Exception);
  EXPECT_THROW(list.Insert(6, "x"), Exception);
  EXPECT_THROW(list.Move(0, 4), Exception);
  EXPECT_THROW(list.Delete(-1), Exception);
}

class StringListFileTest : public test::TempEnvTest {
 protected:
  String FileName() const { return Env.Root() + "/FileList.txt"; }
  // Names in the folder other than the list file: leftovers of a save.
  std::vector<String> Leftovers() const {
    std::vector<String> names;
    // The list file, ".", ".." and the fixture's own test folders are skipped, so an empty result
    // means a save left nothing else behind.
    DIR* folder = opendir(Env.Root().c_str());
    while (const dirent* entry = readdir(folder)) {
      const String name = entry->d_name;
      bool testFolder = false;
      // A name counts as a test folder when one of the environment's paths is exactly Root plus
      // "/" plus that name.
      for (const auto& [variable, path] : test::TestFolderEnvironment(Env.Root()))
        testFolder = testFolder || path == Env.Root() + "/" + name;
      if (name != "." && name != ".." && name != "FileList.txt" && !testFolder) {
        names.push_back(name);
      }
    }
    closedir(folder);
    return names;
  }
};

TEST_F(StringListFileTest, SaveAndLoad) {
  TStringList list;
  list.Add("/home/ann/a.jpg");
  list.Add("/home/ann/b c.png");
  list.SaveToFile(FileName());
  // The exact bytes: entries joined by CRLF with a CRLF after the last, and the inner space kept.
  EXPECT_EQ(ReadFileBytes(FileName()), "/home/ann/a.jpg\r\n/home/ann/b c.png\r\n");
  TStringList loaded;
  loaded.LoadFromFile(FileName());
  EXPECT_EQ(loaded, list);
  // A successful save must leave no temporary file next to the list.
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(StringListFileTest, EmptyListGivesAnEmptyFile) {
  // Old content proves that saving an empty list truncates the file. The "x" added below proves
  // that loading an empty file clears the list.
  WriteFileBytes(FileName(), "old\r\n");
  TStringList().SaveToFile(FileName());
  EXPECT_EQ(ReadFileBytes(FileName()), "");
  TStringList loaded;
  loaded.Add("x");
  loaded.LoadFromFile(FileName());
  EXPECT_EQ(loaded.Count(), 0);
}

TEST_F(StringListFileTest, LoadsEveryLineBreak) {
  // The 26 bytes include the NUL after "four", so loading drops "five", the same rule SetText
  // follows.
  WriteFileBytes(FileName(), String("one\r\ntwo\nthree\rfour\0five\r\n", 26));
  TStringList loaded;
  loaded.LoadFromFile(FileName());
  EXPECT_EQ(loaded.Items(), (std::vector<String>{"one", "two", "three", "four"}));
}

// Lists other editors saved: UTF-8 or UTF-16 (either byte order) with a
// byte-order mark read as the entries they hold; UTF-16 that is broken is a
// file that cannot be read, with the reason.
TEST_F(StringListFileTest, LoadsTheEncodingsOfOtherEditors) {
  // Builds UTF-16 bytes: a byte-order mark of FF FE (little endian) or FE FF (big endian), then
  // each code unit as its two bytes in that order.
  auto utf16 = [](const std::u16string& text, bool little) {
    String bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t c : text) {
      const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
      bytes += little ? String{low, high} : String{high, low};
    }
    return bytes;
  };
  // The entries are UTF-8. The wide text holds the same characters, and its second one lies
  // outside the 16-bit range, so it becomes a surrogate pair that decoding must join.
  const std::vector<String> entries = {"/home/ann/\xC3\xA9t\xC3\xA9.jpg", "/home/ann/\xF0\x9F\x8C\x84.png"};
  const std::u16string wide = u"/home/ann/\u00E9t\u00E9.jpg\r\n/home/ann/\U0001F304.png\r\n";
  for (const auto& [name, bytes] : std::vector<std::pair<String, String>>{
           {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + entries[0] + "\r\n" + entries[1] + "\r\n"},
           {"UTF-16 little endian", utf16(wide, true)},
           {"UTF-16 big endian", utf16(wide, false)}}) {
    WriteFileBytes(FileName(), bytes);
    TStringList loaded;
    loaded.LoadFromFile(FileName());
    EXPECT_EQ(loaded.Items(), entries) << name;
  }
  // An odd byte count leaves half a code unit, and 0xD800 has no low surrogate after it. Both
  // loads must throw, and the message must name the file and "UTF-16".
  for (const auto& [name, bytes] : std::vector<std::pair<String, String>>{
           {"an odd number of bytes", utf16(u"/a.jpg", true) + "x"},
           {"an unpaired surrogate", utf16(u"/a\xD800.jpg", true)}}) {
    WriteFileBytes(FileName(), bytes);
    TStringList loaded;
    try {
      loaded.LoadFromFile(FileName());
      ADD_FAILURE() << name << " was read";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(FileName()), String::npos) << e.Message();
      EXPECT_NE(e.Message().find("UTF-16"), String::npos) << e.Message();
    }
  }
}

TEST_F(StringListFileTest, FailedSaveLeavesTheOldFile) {
  const String old = "keep\nme\r\n";
  WriteFileBytes(FileName(), old);
  TStringList list;
  for (int i = 0; i < 100; ++i) list.Add("/a/long/path/number/" + std::to_string(i));
  for (std::size_t failAfter : {std::size_t{0}, std::size_t{7}, std::size_t{1000}}) {
    SCOPED_TRACE(failAfter);
    // Each failure point must make the save throw, leave the old bytes in place and remove the
    // temporary file.
    SetWriteFailureForTesting(failAfter);
    EXPECT_THROW(list.SaveToFile(FileName()), Exception);
    // The failure hook is cleared at once, so it cannot reach the checks below or the next round.
    SetWriteFailureForTesting(std::nullopt);
    EXPECT_EQ(ReadFileBytes(FileName()), old);
    EXPECT_TRUE(Leftovers().empty()) << "the temporary file is removed";
  }
}

TEST_F(StringListFileTest, SaveKeepsThePermissionsOfTheOldFile) {
  WriteFileBytes(FileName(), "old\r\n");
  // The mode bits must survive the save, whatever way the new content reaches the file.
  ASSERT_EQ(chmod(FileName().c_str(), 0640), 0);
  TStringList list;
  list.Add("new");
  list.SaveToFile(FileName());
  struct stat info {};
  ASSERT_EQ(stat(FileName().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(StringListFileTest, SaveThroughALinkKeepsTheLink) {
  // The target is outside Root, so Leftovers never sees it. lstat checks that the list name is
  // still a link after the save.
  const String target = Env.Home() + "/real-list.txt";
  WriteFileBytes(target, "old\r\n");
  ASSERT_EQ(symlink(target.c_str(), FileName().c_str()), 0);
  TStringList list;
  list.Add("new");
  list.SaveToFile(FileName());
  struct stat info {};
  ASSERT_EQ(lstat(FileName().c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadFileBytes(target), "new\r\n");
}

// A link whose file is missing (absolute or relative) gets that file; the
// link itself stays.
TEST_F(StringListFileTest, SaveThroughADanglingLinkCreatesItsFile) {
  // The absolute link names a missing file in Home. The relative link text must resolve against
  // the link's own folder, Root, not against the current folder.
  const std::pair<String, String> links[] = {
      {Env.Home() + "/absolute-list.txt", Env.Home() + "/absolute-list.txt"},
      {"relative-list.txt", Env.Root() + "/relative-list.txt"},
  };
  for (const auto& [linkText, target] : links) {
    SCOPED_TRACE(linkText);
    ::unlink(FileName().c_str());
    // The link from the previous round was removed just above, so symlink can create it again.
    ASSERT_EQ(symlink(linkText.c_str(), FileName().c_str()), 0);
    TStringList list;
    list.Add("new");
    list.SaveToFile(FileName());
    struct stat info {};
    ASSERT_EQ(lstat(FileName().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadFileBytes(target), "new\r\n");
  }
}

TEST_F(StringListFileTest, MissingFilesAndFolders) {
  TStringList list;
  list.Add("kept");
  // A failed load must not touch the list: it still holds "kept".
  EXPECT_THROW(list.LoadFromFile(Env.Root() + "/missing.txt"), Exception);
  EXPECT_EQ(list.Count(), 1) << "a failed load leaves the list";
  EXPECT_THROW(list.LoadFromFile(Env.Root()), Exception) << "a folder is no list file";
  ASSERT_EQ(mkfifo(FileName().c_str(), 0600), 0);
  // Opening a FIFO for reading would block until a writer appears, so the load must refuse it
  // instead.
  EXPECT_THROW(list.LoadFromFile(FileName()), Exception) << "a FIFO is refused, not waited on";
  EXPECT_THROW(list.SaveToFile(Env.Root() + "/no/such/folder/list.txt"), Exception);
}

TEST_F(StringListFileTest, ReadingIsBounded) {
  WriteFileBytes(FileName(), String(5000, 'x'));
  // The limit is inclusive: 5000 bytes pass a limit of 5000 and fail one of 4096.
  EXPECT_THROW(ReadWholeFile(FileName(), 4096), Exception);
  EXPECT_EQ(ReadWholeFile(FileName(), 5000).size(), 5000u);
}

// A small file of nothing but line breaks would otherwise become millions of
// entries: 1048576 lines load, one more is refused and the list stays.
TEST_F(StringListFileTest, LineCountIsBounded) {
  // The pattern gives "a", "", "" and "b": CRLF, then CRLF, then a lone CR before "b". The tail
  // adds "", "", "" and "last". So (262144 - 1) × 4 + 4 = 1048576 lines.
  constexpr int MaxLines = 1024 * 1024;
  // Every kind of line end, and a last line without one.
  const String pattern = "a\r\n\r\n\rb\n";  // four lines
  String text;
  for (int i = 0; i < MaxLines / 4 - 1; ++i) text += pattern;
  text += "\r\n\r\n\rlast";  // four more
  WriteFileBytes(FileName(), text);
  TStringList list;
  list.LoadFromFile(FileName());
  EXPECT_EQ(list.Count(), MaxLines);
  EXPECT_EQ(list[MaxLines - 1], "last");

  // A trailing LF only ends "last" and adds no empty line after it.
  WriteFileBytes(FileName(), text + "\n");  // ends the last line: no line more
  list.LoadFromFile(FileName());
  EXPECT_EQ(list.Count(), MaxLines);
  WriteFileBytes(FileName(), text + "\nx");
  list.Clear();
  list.Add("kept");
  EXPECT_THROW(list.LoadFromFile(FileName()), Exception);
  EXPECT_EQ(list.Items(), std::vector<String>{"kept"});
  // 1048577 line feeds are that many empty lines, one over the limit.
  WriteFileBytes(FileName(), String(MaxLines + 1, '\n'));
  EXPECT_THROW(list.LoadFromFile(FileName()), Exception);
}

}  // namespace
}  // namespace qv
