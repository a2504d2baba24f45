// The atomic replacement of a file leaves no temporary file behind: none
// after it ends, none after it fails, and those a killed writer left are
// removed by the next replacement, but never one a live writer still holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/core/FileIO.h"
#include "support/TempEnv.h"

namespace qv {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

class FileReplaceTest : public test::TempEnvTest {
 protected:
  std::string Folder() const { return Env.Root() + "/files"; }
  std::string Name() const { return Folder() + "/FileList.txt"; }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
      names.insert(entry.path().filename().string());
    return names;
  }
  void SetUp() override { std::filesystem::create_directories(Folder()); }
};

TEST_F(FileReplaceTest, NothingButTheFileAfterAReplacementOrAFailedOne) {
  ReplaceFileAtomically(Name(), "one");
  ReplaceFileAtomically(Name(), "two");
  EXPECT_EQ(ReadFileBytes(Name()), "two");
  EXPECT_EQ(Entries(), std::set<std::string>{"FileList.txt"});
  SetWriteFailureForTesting(1);
  EXPECT_THROW(ReplaceFileAtomically(Name(), "three"), Exception);
  SetWriteFailureForTesting(std::nullopt);
  EXPECT_EQ(ReadFileBytes(Name()), "two");
  EXPECT_EQ(Entries(), std::set<std::string>{"FileList.txt"});
}

TEST_F(FileReplaceTest, TemporariesOfKilledWritersGoWithTheNextReplacement) {
  ReplaceFileAtomically(Name(), "old");
  // Left by writers killed part-way: nobody holds them.
  WriteFileBytes(Folder() + "/.FileList.txt.saving-Ab12Cd", std::string(1000, 'x'));
  WriteFileBytes(Folder() + "/.FileList.txt.saving-zzzzzz", "");
  // A live writer's: locked, so it stays.
  WriteFileBytes(Folder() + "/.FileList.txt.saving-LiVe01", "in flight");
  const int live = ::open((Folder() + "/.FileList.txt.saving-LiVe01").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  // Not temporaries of this file: a user's names, another file's, a folder.
  WriteFileBytes(Folder() + "/.FileList.txt.backup", "mine");
  WriteFileBytes(Folder() + "/.FileList.txt.saving-1", "mine");
  WriteFileBytes(Folder() + "/.user.reg.saving-Ab12Cd", "another file's");
  std::filesystem::create_directory(Folder() + "/.FileList.txt.saving-Folder");

  ReplaceFileAtomically(Name(), "new");
  EXPECT_EQ(ReadFileBytes(Name()), "new");
  EXPECT_EQ(Entries(), (std::set<std::string>{
                           "FileList.txt", ".FileList.txt.saving-LiVe01", ".FileList.txt.backup",
                           ".FileList.txt.saving-1", ".user.reg.saving-Ab12Cd",
                           ".FileList.txt.saving-Folder"}));
  ::close(live);
  ReplaceFileAtomically(Name(), "newer");
  EXPECT_EQ(Entries().count(".FileList.txt.saving-LiVe01"), 0u) << "its writer is gone";
}

}  // namespace
}  // namespace qv
