// The default photo list: the folder of the shipped pictures, the maker's
// Vorlune_Path setting, and what the folder scan takes.
#include <gtest/gtest.h>

#include <filesystem>

#include "Scenes.h"
#include "SettingsTestSupport.h"
#include "platform/core/Files.h"
#include "platform/core/System.h"
#include "support/MessageBoxRecorder.h"
#include "support/Process.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Writes Vorlune_Path under SOFTWARE\Quindle\Common, creating the key if it is missing; an ASSERT
// failure here returns only from this helper, so the calling test goes on with whatever path was
// last stored.
void SetInstallPath(const std::string& path) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Quindle\\Common", true));
  reg.WriteString("Vorlune_Path", path);
}

// The shipped folder is the parent of the program folder plus share/quindle-vorlune/.
// "/usr/local/bin//" shows that doubled trailing delimiters are dropped before the parent is
// taken, and "/bin/" shows that the parent can be the root itself.
TEST(ShippedPictureFolderTest, IsBesideTheProgramFolder) {
  const std::pair<std::string, std::string> cases[] = {
      {"/usr/bin/", "/usr/share/quindle-vorlune/"},
      {"/opt/qv/build/bin/", "/opt/qv/build/share/quindle-vorlune/"},
      {"/usr/local/bin//", "/usr/local/share/quindle-vorlune/"},
      {"/bin/", "/share/quindle-vorlune/"},
  };
  for (const auto& [program, expected] : cases) EXPECT_EQ(ShippedPictureFolder(program), expected);
}

// With no Vorlune_Path stored, InstallFolder() is the build tree's share folder with its
// delimiter. Entries are joined straight onto it. Both sides are sorted because the order of the
// folder scan is not fixed.
TEST_F(SettingsTest, DefaultListIsTheShippedPicturesOfTheBuildTree) {
  TSettings settings;
  EXPECT_EQ(settings.InstallFolder(), std::string(QV_BUILD_DIR) + "/share/quindle-vorlune/");
  settings.LoadDefaultList(true);
  std::vector<std::string> expected;
  for (const auto& picture : qvgen::ShippedPictures())
    expected.push_back(settings.InstallFolder() + picture.fileName);
  EXPECT_EQ(Sorted(Entries(settings)), Sorted(expected));
}

class InstallFolderTest : public SettingsTest {
 protected:
  // The folder f.jpg holds i.jpg, and file names vary the case and shape of their extensions, so
  // the scan's filtering can be checked by name alone; the file contents are never decoded.
  void SetUp() override {
    Pictures = Env.Root() + "/Pics";
    fs::create_directories(Pictures + "/f.jpg");  // a folder named like a picture
    for (const char* name :
         {"a.JPG", "b.jpeg", "c.tif", "d", "e.", ".g.png", "h.Png", "f.jpg/i.jpg"})
      WriteFileBytes(Pictures + "/" + name, "not really a picture");
  }
  std::string Pictures;
};

// Only a.JPG, b.jpeg and h.Png are taken: extensions match case-insensitively. c.tif, the
// extensionless d, "e." with its empty extension and the dot-named .g.png are left out, as are the
// folder f.jpg and i.jpg inside it, so the scan does not descend.
TEST_F(InstallFolderTest, ScanTakesOnlyPictureFilesOfTheFolderItself) {
  SetInstallPath(Pictures);  // stored without a trailing delimiter
  TSettings settings;
  EXPECT_EQ(settings.InstallFolder(), Pictures) << "returned as stored";
  MessageBoxRecorder boxes;
  settings.LoadDefaultList(true);
  EXPECT_EQ(Sorted(Entries(settings)),
            Sorted({Pictures + "/a.JPG", Pictures + "/b.jpeg", Pictures + "/h.Png"}));
  EXPECT_TRUE(boxes.Boxes().empty());
}

// A stored trailing delimiter is kept by InstallFolder(), yet the entries come out the same, with
// no doubled "/".
TEST_F(InstallFolderTest, FolderStoredWithItsDelimiterGivesTheSamePaths) {
  SetInstallPath(Pictures + "/");
  TSettings settings;
  EXPECT_EQ(settings.InstallFolder(), Pictures + "/");
  settings.LoadDefaultList(false);
  EXPECT_EQ(Sorted(Entries(settings)),
            Sorted({Pictures + "/a.JPG", Pictures + "/b.jpeg", Pictures + "/h.Png"}));
}

// The old entry is dropped even though nothing replaces it, and an empty folder is not an error,
// even with ShowErrors true.
TEST_F(SettingsTest, FolderWithoutPicturesGivesAnEmptyListWithoutABox) {
  const std::string empty = Env.Root() + "/Empty";
  fs::create_directories(empty);
  SetInstallPath(empty);
  TSettings settings;
  settings.FileList->Add("/old/entry.jpg");
  MessageBoxRecorder boxes;
  settings.LoadDefaultList(true);
  EXPECT_EQ(settings.FileList->Count(), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// An empty path, a missing folder and a blank-only path all give the shipped folder beside
// ProgramFolder().
TEST_F(SettingsTest, MissingOrEmptyInstallPathFallsBackToTheShippedPictures) {
  const std::string shipped = ShippedPictureFolder(ProgramFolder());
  for (const std::string& path : {std::string(), Env.Root() + "/missing", std::string("   ")}) {
    SetInstallPath(path);
    TSettings settings;
    EXPECT_EQ(settings.InstallFolder(), shipped) << "\"" << path << "\"";
  }
}

// Without any picture folder at all: the probe program runs from a folder of
// its own, where no share/quindle-vorlune/ stands beside it.
class MissingFallbackTest : public SettingsTest {
 protected:
  // Copying the probe makes its program folder prefix/bin, so its fallback
  // prefix/share/quindle-vorlune/ does not exist, and Vorlune_Path points at a missing folder.
  void SetUp() override {
    fs::create_directories(Env.Root() + "/prefix/bin");
    Probe = Env.Root() + "/prefix/bin/settings_probe";
    fs::copy_file(QV_SETTINGS_PROBE, Probe);
    SetInstallPath(Env.Root() + "/missing");
  }
  std::string Probe;
};

// The probe starts with two entries and must end with none for both flags. Only with ShowErrors
// "1" does the box text naming the fallback folder reach its output.
TEST_F(MissingFallbackTest, ListEndsEmptyAndTheBoxShowsOnlyWhenAsked) {
  const std::string fallback = Env.Root() + "/prefix/share/quindle-vorlune/";
  const std::string box = "Unable to change to the folder, " + fallback + ".";
  for (const bool showErrors : {false, true}) {
    Process probe(Probe, {"default-list", showErrors ? "1" : "0"});
    ASSERT_EQ(probe.WaitForExit(30s), 0) << probe.Output();
    const std::string output = probe.Output();
    EXPECT_NE(output.find("install folder: " + fallback + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("entries: 0\n"), std::string::npos) << output;
    EXPECT_EQ(output.find(box) != std::string::npos, showErrors) << output;
  }
}

}  // namespace
}  // namespace qv::test
