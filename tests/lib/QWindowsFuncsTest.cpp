#include <gtest/gtest.h>

#include "lib/QWindowsFuncs.h"
#include "platform/core/Files.h"

namespace qv {
namespace {

// Every character one pixel wide, in a window of a given outer width.
class TFixedMeter : public TWindowTextMeter {
 public:
  explicit TFixedMeter(int outerWidth) : FOuterWidth(outerWidth) {}
  int OuterWidth() override { return FOuterWidth; }
  std::optional<int> TextExtent(const String& text) override {
    return static_cast<int>(text.size());
  }

 private:
  int FOuterWidth;
};

class TFixedCanvas : public TCanvas {
 public:
  int TextWidth(const String& text) override { return static_cast<int>(text.size()); }
  int TextHeight(const String&) override { return 10; }
};

TEST(DropFirstFolder, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/ann/Pictures/", "/.../ann/Pictures/"},
      {"/.../ann/Pictures/", "/.../Pictures/"},
      {"/.../Pictures/", "/.../"},
      {"/.../", "/"},
      {"/", ""},
      {"", ""},
      {"Pictures/Pano/", ".../Pano/"},
      {".../Pano/", ".../"},
      {".../", ""},
      {"/.cache/x/", "/.../x/"},
      {".a/b/c/", ".../c/"},  // a leading full stop is taken for an earlier mark
  };
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before);
    String folder = before;
    DropFirstFolder(folder);
    EXPECT_EQ(folder, after);
  }
}

// The distinct results of fitting path into ever narrower windows.
std::vector<String> NarrowingForms(const String& path, int margin = 0, const String& extra = "") {
  std::vector<String> forms;
  for (int width = static_cast<int>(path.size()) + 10; width >= 0; --width) {
    TFixedMeter meter(width);
    const String fitted = FitPathToWidth(&meter, path, margin, extra);
    if (forms.empty() || forms.back() != fitted) forms.push_back(fitted);
  }
  return forms;
}

TEST(FitPathToWidth, FoldersGoFirstThenTheEndIsCut) {
  EXPECT_EQ(
      NarrowingForms("/home/ann/Pictures/Pano/lake.jpg"),
      (std::vector<String>{"/home/ann/Pictures/Pano/lake.jpg", "/.../ann/Pictures/Pano/lake.jpg",
                           "/.../Pictures/Pano/lake.jpg", "/.../Pano/lake.jpg", "/.../lake.jpg",
                           ".../lake.jpg", "lake.jpg", "la...", "l...", "..."}));
}

// Drives are a Windows matter: the routines take the separator from
// DriveDelim, which Linux leaves unused; "C" + DriveDelim stands for "C:".
TEST(FitPathToWidth, TheDriveStaysWhileFoldersRemain) {
  const String c = String("C") + DriveDelim;
  EXPECT_EQ(NarrowingForms(c + "/Users/Ann/Pictures/Pano/lake.jpg"),
            (std::vector<String>{
                c + "/Users/Ann/Pictures/Pano/lake.jpg", c + "/.../Ann/Pictures/Pano/lake.jpg",
                c + "/.../Pictures/Pano/lake.jpg", c + "/.../Pano/lake.jpg", c + "/.../lake.jpg",
                ".../lake.jpg", "lake.jpg", "la...", "l...", "..."}));
  EXPECT_EQ(NarrowingForms(c + "lake.jpg"),
            (std::vector<String>{c + "lake.jpg", "lake.jpg", "la...", "l...", "..."}));
}

// On Linux a colon is part of a name: the name stays whole while folders go.
TEST(FitPathToWidth, ColonsAreOrdinaryCharacters) {
  EXPECT_EQ(
      NarrowingForms("/pics/12:30 lake.jpg"),
      (std::vector<String>{"/pics/12:30 lake.jpg", "/.../12:30 lake.jpg", ".../12:30 lake.jpg",
                           "12:30 lake.jpg", "12:30 la...", "12:30 l...", "12:30 ...", "12:30...",
                           "12:3...", "12:...", "12...", "1...", "..."}));
}

TEST(FitPathToWidth, BareNamesAreOnlyCut) {
  EXPECT_EQ(NarrowingForms("lake.jpg"), (std::vector<String>{"lake.jpg", "la...", "l...", "..."}));
  // A name in UTF-8 loses whole characters ("\xC3\xA9" is two pixels here).
  EXPECT_EQ(NarrowingForms("/p/\xC3\xA9t\xC3\xA9.png"),
            (std::vector<String>{"/p/\xC3\xA9t\xC3\xA9.png", "\xC3\xA9t\xC3\xA9.png",
                                 "\xC3\xA9t...", "\xC3\xA9...", "..."}));
  EXPECT_EQ(NarrowingForms(""), (std::vector<String>{""}));
}

TEST(FitPathToWidth, MarginAndExtraTextTakeRoom) {
  TFixedMeter meter(20);
  EXPECT_EQ(FitPathToWidth(&meter, "/home/ann/lake.jpg", 0, ""), "/home/ann/lake.jpg");
  EXPECT_EQ(FitPathToWidth(&meter, "/home/ann/lake.jpg", 3, ""), "/.../ann/lake.jpg");
  EXPECT_EQ(FitPathToWidth(&meter, "/home/ann/lake.jpg", 0, "(2 of 9)"), ".../lake.jpg");
}

TEST(FitPathToWidth, WithoutAMeasureThePathStays) {
  EXPECT_EQ(FitPathToWidth(static_cast<TWindowTextMeter*>(nullptr), "/a/b/c.jpg", 0, ""),
            "/a/b/c.jpg");
  // A window whose extent cannot be had measures every text as 0 wide.
  class TBrokenMeter : public TWindowTextMeter {
   public:
    int OuterWidth() override { return 1; }
    std::optional<int> TextExtent(const String&) override { return std::nullopt; }
  } broken;
  EXPECT_EQ(FitPathToWidth(&broken, "/a/b/c.jpg", 0, ""), "/a/b/c.jpg");
}

TEST(FitTextToWidth, Table) {
  struct TCase {
    const char* Text;
    int MaxWidth;
    const char* Expected;
  };
  const TCase cases[] = {
      {"Hello, world", 12, "Hello, world"},
      {"Hello, world", 100, "Hello, world"},
      {"Hello, world", 11, "Hello, w..."},
      {"Hello, world", 10, "Hello..."},  // ", " goes before "..."
      {"Hello, world", 9, "Hello..."},
      {"Hello. . world", 11, "Hello..."},
      {"Hello", 4, "H..."},
      {"Hello", 3, "..."},
      {"Hello", 0, "..."},
      {"", 0, ""},
      // UTF-8 characters go whole ("\xC3\xBC" is one character, two pixels
      // here); bytes that form no character go one at a time.
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       6, "Gr..."},
      {"Gr\xC3\xBC\xC3\x9F"
       "e und mehr",
       8, "Gr\xC3\xBC..."},
      {"\xE2\x80\x93\xE2\x80\x93", 5, "..."},
      {"\xF0\x9F\x8C\x84wxyz", 7, "\xF0\x9F\x8C\x84..."},
      {"ab\xE9\xE9\xE9\xE9x", 6, "ab\xE9..."},  // Latin-1 bytes are no UTF-8
      {"ab\xA9\xA9\xA9\xA9x", 6, "ab\xA9..."},
  };
  TFixedCanvas canvas;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " in " + std::to_string(c.MaxWidth));
    EXPECT_EQ(FitTextToWidth(canvas, c.Text, c.MaxWidth), c.Expected);
  }
}

TEST(RunningUnderDebugger, NotUnderTests) { EXPECT_FALSE(RunningUnderDebugger()); }

}  // namespace
}  // namespace qv
