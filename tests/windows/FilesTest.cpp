// Files, folders and the atomic file replacement on Win32.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/core/Classes.h"
#include "platform/core/FileIO.h"
#include "platform/core/Files.h"
#include "WinTestSupport.h"

namespace qv {
namespace {

using wintest::ReadFileBytes;
using wintest::TScratchFolder;
using wintest::WriteFileBytes;

// Paths elsewhere in these tests are built by hand with backslashes, so they rely on the platform
// layer's delimiters being exactly Win32's backslash and drive colon.
TEST(Win32Files, DelimitersAreTheSystems) {
  EXPECT_EQ(PathDelim, '\\');
  EXPECT_EQ(DriveDelim, ':');
}

TEST(Win32Files, KnownFolders) {
  const String appData = LocalAppDataFolder();
  ASSERT_FALSE(appData.empty());
  // The local application data folder comes back without a trailing delimiter, but the temporary
  // path below keeps the one the system gives, so callers join the two differently.
  EXPECT_NE(appData.back(), '\\');
  EXPECT_EQ(appData[1], ':');
  EXPECT_TRUE(DirectoryExists(appData));
  const String temp = TempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\') << "as the system gives it";
  EXPECT_TRUE(DirectoryExists(temp));
  // The second call must report the mode the first one set; it also restores the earlier mode, so
  // later tests run with it unchanged.
  const std::uint32_t previous = SetErrorMode(SEM_FAILCRITICALERRORS);
  EXPECT_EQ(SetErrorMode(previous), SEM_FAILCRITICALERRORS);
}

TEST(Win32Files, ForceDirectoriesAndExistence) {
  TScratchFolder scratch;
  // Mixed delimiters and a trailing one still give the folder a\b\c, as the next assertion checks.
  const String deep = scratch.Path() + "a\\b/c\\";  // either delimiter, a trailing one
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(scratch.Path() + "a\\b\\c"));
  EXPECT_TRUE(ForceDirectories(deep)) << "an existing folder is fine";
  EXPECT_FALSE(FileExists(scratch.Path() + "a")) << "a folder is no file";

  WriteFileBytes(scratch.Path() + "file", "x");
  EXPECT_TRUE(FileExists(scratch.Path() + "file"));
  EXPECT_FALSE(DirectoryExists(scratch.Path() + "file"));
  // A file with the same name as a folder on the path makes the call fail instead of replacing the
  // file.
  EXPECT_FALSE(ForceDirectories(scratch.Path() + "file\\below")) << "a file is in the way";
  EXPECT_FALSE(ForceDirectories(""));
  EXPECT_FALSE(FileExists(""));
  // A drive root already exists, so forcing it succeeds.
  EXPECT_TRUE(DirectoryExists("C:\\"));
  EXPECT_TRUE(ForceDirectories("C:\\"));
}

TEST(Win32Files, DirectorySearchDeliversSpecialEntriesOnlyWhenAsked) {
  TScratchFolder scratch;
  WriteFileBytes(scratch.Path() + "photo.JPG", "12345");
  WriteFileBytes(scratch.Path() + "notes.txt", "1");
  WriteFileBytes(scratch.Path() + "hidden.jpg", "1");
  // This call replaces all of the file's attributes with hidden alone.
  SetFileAttributesA((scratch.Path() + "hidden.jpg").c_str(), FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(ForceDirectories(scratch.Path() + "sub.jpg"));

  // The results are keyed by name in a std::map, so they come back in byte order, with uppercase
  // before lowercase, and each name appears once; that makes the vector comparisons below
  // independent of the order the system lists entries in.
  auto search = [&](const String& mask, std::uint32_t attributes) {
    std::map<String, TSearchRec> found;
    TDirectorySearch s;
    TSearchRec rec;
    for (bool more = s.First(scratch.Path() + mask, attributes, rec); more; more = s.Next(rec))
      found[rec.Name] = rec;
    return found;
  };
  auto names = [](const std::map<String, TSearchRec>& found) {
    std::vector<String> result;
    for (const auto& [name, rec] : found) result.push_back(name);
    return result;
  };
  // The mask matches photo.JPG whatever its case. Clearing the directory and hidden bits leaves
  // out sub.jpg and hidden.jpg, so only one name remains.
  EXPECT_EQ(names(search("*.jpg", faAnyFile & ~faDirectory & ~faHidden)),
            std::vector<String>{"photo.JPG"});
  EXPECT_EQ(names(search("*.jpg", faAnyFile)),
            (std::vector<String>{"hidden.jpg", "photo.JPG", "sub.jpg"}));
  const auto all = search("*.*", faAnyFile);
  // With every attribute allowed, the folder's own "." entry is delivered too.
  EXPECT_EQ(all.count("."), 1u);
  EXPECT_EQ(all.count("notes.txt"), 1u);
  EXPECT_EQ(all.at("photo.JPG").Size, 5);
  EXPECT_NE(all.at("sub.jpg").Attr & faDirectory, 0u);
  EXPECT_NE(all.at("hidden.jpg").Attr & faHidden, 0u);

  TDirectorySearch missing;
  TSearchRec rec;
  // Next after a failed First must also return false, so a loop like the one in the search helper
  // ends at once.
  EXPECT_FALSE(missing.First(scratch.Path() + "nowhere\\*.*", faAnyFile, rec));
  EXPECT_FALSE(missing.Next(rec));
}

TEST(Win32Files, WholeFilesAreReadWithinTheirBound) {
  TScratchFolder scratch;
  const String name = scratch.Path() + "data.bin";
  // The explicit length keeps the embedded NUL and the c after it, giving 6 bytes; without it the
  // string would stop at 4.
  const String bytes("a\r\nb\0c", 6);
  WriteFileBytes(name, bytes);
  EXPECT_EQ(ReadWholeFile(name, 6), bytes) << "byte for byte, no text-mode translation";
  // A bound one byte below the file's size throws rather than returning a shortened read.
  EXPECT_THROW(ReadWholeFile(name, 5), Exception);
  // The IfPresent form gives nullopt both for a missing file and for a missing folder, while the
  // plain form throws.
  EXPECT_EQ(ReadWholeFileIfPresent(scratch.Path() + "missing", 10), std::nullopt);
  EXPECT_EQ(ReadWholeFileIfPresent(scratch.Path() + "no\\folder", 10), std::nullopt);
  EXPECT_THROW(ReadWholeFile(scratch.Path() + "missing", 10), Exception);
  EXPECT_THROW(ReadWholeFile(scratch.Path(), 10), Exception) << "a folder is no file";
}

TEST(Win32Files, ReplacementIsWholeOrNothing) {
  TScratchFolder scratch;
  const String name = scratch.Path() + "list.txt";
  ReplaceFileAtomically(name, "first");
  EXPECT_EQ(ReadFileBytes(name), "first");
  ReplaceFileAtomically(name, "second, longer");
  EXPECT_EQ(ReadFileBytes(name), "second, longer");

  // This arms a failure inside the next write; the following call clears it again, so the later
  // replacement steps and other tests write normally.
  SetWriteFailureForTesting(3);
  EXPECT_THROW(ReplaceFileAtomically(name, "third"), Exception);
  SetWriteFailureForTesting(std::nullopt);
  EXPECT_EQ(ReadFileBytes(name), "second, longer") << "the old file stays";

  // Only files are listed, and the list must hold the target alone, so the failed replacement left
  // no other file in the folder.
  TDirectorySearch s;
  TSearchRec rec;
  std::vector<String> left;
  for (bool more = s.First(scratch.Path() + "*.*", faAnyFile & ~faDirectory, rec); more;
       more = s.Next(rec))
    left.push_back(rec.Name);
  EXPECT_EQ(left, std::vector<String>{"list.txt"}) << "no temporary file left behind";

  EXPECT_THROW(ReplaceFileAtomically(scratch.Path() + "no\\folder\\x", "y"), Exception);
}

TEST(Win32Files, StringListFileRoundTrip) {
  TScratchFolder scratch;
  const String name = scratch.Path() + "FileList.txt";
  TStringList list;
  list.Add("C:\\Pictures\\lake.jpg");
  // The empty entry must survive the round trip as an empty line.
  list.Add("");
  list.Add("\\\\server\\share\\M\xFC" "nchen.png");
  list.SaveToFile(name);
  // Each entry, the last included, ends in CR LF, and the 8-bit byte is stored unchanged.
  EXPECT_EQ(ReadFileBytes(name),
            "C:\\Pictures\\lake.jpg\r\n\r\n\\\\server\\share\\M\xFC" "nchen.png\r\n");
  TStringList loaded;
  loaded.LoadFromFile(name);
  EXPECT_EQ(loaded, list);
  EXPECT_THROW(loaded.LoadFromFile(scratch.Path() + "missing.txt"), Exception);
}

}  // namespace
}  // namespace qv
