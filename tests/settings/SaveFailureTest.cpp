// A save that fails part-way keeps the previous FileList.txt: a write error
// in the middle of the file, a data folder that cannot be made, and a real
// process killed while it saves a large list.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <set>
#include <thread>

#include "SaveLoopLists.h"
#include "SettingsTestSupport.h"
#include "platform/core/Files.h"
#include "support/MessageBoxRecorder.h"
#include "support/Poll.h"
#include "support/Process.h"

namespace qv::test {
namespace {

// A real write error: files may not grow past a size limit while it lives
// (the failing write gets EFBIG instead of the signal).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &FSaved);
    FOldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = FSaved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FSaved);
    signal(SIGXFSZ, FOldHandler);
  }

 private:
  rlimit FSaved{};
  sighandler_t FOldHandler;
};

std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

const std::vector<std::string> kOldList = {"/home/ann/old/one.jpg", "/home/ann/old/two.png"};

class SaveFailureTest : public SettingsTest {
 protected:
  void SetUp() override {
    TSettings settings;
    for (const std::string& e : kOldList) settings.FileList->Add(e);
    settings.Save();
    ASSERT_EQ(ReadFileBytes(ListFileName()), ListFileBytes(kOldList));
  }

  static void SaveLargeList() {
    TSettings settings;
    settings.Speed = 321;
    settings.FileList->Clear();
    for (const std::string& e : SaveLoopList('A', 2000)) settings.FileList->Add(e);
    settings.Save();
  }
};

TEST_F(SaveFailureTest, WriteErrorKeepsTheOldListAndShowsTheBox) {
  MessageBoxRecorder boxes;
  {
    // The registry hive is small and gets through; the list fails at 16 KB.
    FileSizeLimit limit(16 * 1024);
    SaveLargeList();
  }
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].Text, "Error saving your file list!");
  EXPECT_EQ(boxes.Boxes()[0].Flags & 0xF0u, MB_ICONERROR);
  EXPECT_EQ(ReadFileBytes(ListFileName()), ListFileBytes(kOldList));
  EXPECT_EQ(ReadValue("Speed"), "321") << "the registry values stay written";
  // Nothing of the failed attempt is left beside the list.
  std::set<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(Env.DataHome() + "/Quindle/Vorlune Screen Saver"))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"FileList.txt"});
}

TEST_F(SaveFailureTest, DataFolderThatCannotBeMadeShowsTheBox) {
  // A file where the program's data folder should be.
  RemoveTree(Env.DataHome() + "/Quindle");
  WriteFileBytes(Env.DataHome() + "/Quindle", "in the way");
  MessageBoxRecorder boxes;
  SaveLargeList();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].Text, "Error saving your file list!");
  EXPECT_EQ(ReadFileBytes(Env.DataHome() + "/Quindle"), "in the way");
}

// A settings file spoiled by hand: the key can be neither opened nor
// created, so the save fails loudly and writes nothing, the list included.
TEST_F(SaveFailureTest, UnreadableSettingsFileFailsTheSaveAndKeepsBothFiles) {
  const std::string garbage = "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software]\r\n\"Speed\"=oops\r\n";
  WriteFileBytes(TRegistry::HiveFileName(), garbage);
  MessageBoxRecorder boxes;
  TSettings settings;
  settings.FileList->Clear();
  settings.FileList->Add("/home/ann/new/three.jpg");
  try {
    settings.Save();
    ADD_FAILURE() << "the save passed for a success";
  } catch (const ERegistryException& e) {
    EXPECT_NE(e.Message().find(TRegistry::HiveFileName()), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("line 3"), std::string::npos) << e.Message();
  }
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(ReadFileBytes(TRegistry::HiveFileName()), garbage);
  EXPECT_EQ(ReadFileBytes(ListFileName()), ListFileBytes(kOldList));
}

TEST_F(SaveFailureTest, KilledDuringSavesLeavesAWholeList) {
  const std::string oldBytes = ListFileBytes(kOldList);
  const std::string a = ListFileBytes(SaveLoopList('A', kSaveLoopCount));
  const std::string b = ListFileBytes(SaveLoopList('B', kSaveLoopCount));
  int replaced = 0;
  // Kills at different points: some before the first save ends, most in the
  // middle of later saves.
  const int extraDelays[] = {0, 1, 3, 7, 13, 29, 41, 67, 97, 131};
  for (int round = 0; round < 10; ++round) {
    Process probe(QV_SETTINGS_PROBE, {"save-loop"});
    if (round >= 2) {
      ASSERT_TRUE(WaitUntil([&] { return probe.Output().find("saved") != std::string::npos; }, 60s))
          << probe.Output();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(extraDelays[round]));
    probe.Kill(SIGKILL);
    ASSERT_TRUE(probe.WaitForExit(10s).has_value());
    const std::string bytes = ReadFileBytes(ListFileName());
    const bool whole = bytes == oldBytes || bytes == a || bytes == b;
    EXPECT_TRUE(whole) << "round " << round << ": a torn list of " << bytes.size() << " bytes";
    if (bytes != oldBytes) ++replaced;
  }
  EXPECT_GE(replaced, 1) << "no save ever finished: the test proved nothing";
  // The list still loads as a whole list.
  TSettings settings;
  EXPECT_TRUE(settings.FileList->Count() == 2 || settings.FileList->Count() == kSaveLoopCount);
  // The next save leaves nothing of the killed ones beside the two files:
  // no temporary file, no lock file.
  settings.Save();
  EXPECT_EQ(FolderEntries(Env.DataHome() + "/Quindle/Vorlune Screen Saver"),
            std::set<std::string>{"FileList.txt"});
  EXPECT_EQ(FolderEntries(Env.ConfigHome() + "/quindle"), std::set<std::string>{"user.reg"});
}

}  // namespace
}  // namespace qv::test
