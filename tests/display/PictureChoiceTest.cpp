// The choice of the next picture, as a table: list, existing files, the
// scripted random draws, and the expected pick.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "display/PictureChoice.h"

namespace qv {
namespace {

// A draw of this value makes the scripted random source raise instead of returning a number, so a
// case can check that a failing draw only costs one attempt.
constexpr int kThrow = -1000;  // a scripted draw that raises instead of answering

// One row of the table: the inputs to ChooseNextPicture, then the expected pick and the go-next
// flag expected after the call, which the call may change through its reference.
struct ChoiceCase {
  const char* name;
  std::vector<String> list;
  std::set<String> existing;
  String current;
  bool inSequence;
  bool goNextBefore;
  std::vector<int> draws;  // the last one repeats; kThrow raises
  String expected;
  bool goNextAfter;
};

struct ScriptedSources {
  ScriptedSources(std::vector<int> scriptedDraws, std::set<String> existingFiles)
      : draws(std::move(scriptedDraws)), existing(std::move(existingFiles)) {}
  std::vector<int> draws;
  std::set<String> existing;
  // Counts each call of the random source, including calls that raise, because it is incremented
  // before the throw check.
  int drawCount = 0;
  std::vector<int> ranges;

  // The lambdas capture this, so the ScriptedSources object must outlive every call made through
  // the returned sources.
  TPictureChoiceSources Sources() {
    return {[this](std::int32_t range) {
              ranges.push_back(range);
              // Clamps the index so the last scripted draw repeats; for {0, 0, 1}, calls 0, 1 and
              // 2 give 0, 0 and 1, and every later call gives 1. Every case scripts at least one
              // draw.
              const std::size_t i = std::min<std::size_t>(drawCount++, draws.size() - 1);
              if (draws[i] == kThrow) throw std::runtime_error("no random today");
              return draws[i];
            },
            [this](const String& path) {
              // The path "throws" makes the file test raise; in RandomErrorsCountAsRefusedAttempts
              // the draws {kThrow, kThrow, 2, 1} reach it with draw 2 before draw 1 yields "B".
              if (path == "throws") throw std::runtime_error("unreadable folder");
              return existing.count(path) > 0;
            }};
  }
};

TStringList MakeList(const std::vector<String>& entries) {
  TStringList list;
  for (const String& e : entries) list.Add(e);
  return list;
}

// Each row reads: name, list, existing files, current, in sequence, go-next before, draws,
// expected pick, go-next after.
const std::vector<ChoiceCase> kCases = {
    {"EmptyListGivesNothingAndKeepsGoNext", {}, {}, "", true, true, {0}, "", true},
    {"SingleEmptyEntryReturnedUntested", {""}, {}, "x", false, true, {0}, "", true},
    {"SingleMissingEntryReturnedUntested",
     {"/p/a.jpg"},
     {},
     "",
     true,
     false,
     {0},
     "/p/a.jpg",
     false},
    {"SinglePresentEntryEvenWhenShown",
     {"/p/a.jpg"},
     {"/p/a.jpg"},
     "/p/a.jpg",
     false,
     false,
     {0},
     "/p/a.jpg",
     false},
    {"InOrderFirstChoiceIsFirstEntry",
     {"A", "B", "C"},
     {"A", "B", "C"},
     "",
     true,
     false,
     {0},
     "A",
     false},
    {"InOrderFirstChoiceFollowsFirstEmptyEntry",
     {"A", "", "C"},
     {"A", "C"},
     "",
     true,
     false,
     {0},
     "C",
     false},
    {"InOrderWrapsAfterLastEntry",
     {"A", "B", "C"},
     {"A", "B", "C"},
     "C",
     true,
     false,
     {0},
     "A",
     false},
    {"InOrderCurrentGoneStartsOver",
     {"A", "B", "C"},
     {"A", "B", "C"},
     "Z",
     true,
     false,
     {0},
     "A",
     false},
    {"InOrderFindsCurrentIgnoringCase",
     {"/p/A.jpg", "/p/B.jpg", "/p/C.jpg"},
     {"/p/A.jpg", "/p/B.jpg", "/p/C.jpg"},
     "/P/b.JPG",
     true,
     false,
     {0},
     "/p/C.jpg",
     false},
    {"InOrderRepeatedEntryUsesFirstPosition",
     {"A", "B", "A", "C"},
     {"A", "B", "C"},
     "A",
     true,
     false,
     {0},
     "B",
     false},
    {"InOrderMissingNextFallsToRandomNotTheOneAfter",
     {"A", "B", "C", "D"},
     {"A", "C", "D"},
     "A",
     true,
     false,
     {3},
     "D",
     false},
    {"InOrderClearsGoNext", {"A", "B", "C"}, {"A", "B", "C"}, "A", true, true, {0}, "B", false},
    {"GoNextTakesOneListStepInRandomMode",
     {"A", "B", "C"},
     {"A", "B", "C"},
     "A",
     false,
     true,
     {2},
     "B",
     false},
    {"RandomSkipsCurrentFile", {"A", "B"}, {"A", "B"}, "A", false, false, {0, 0, 1}, "B", false},
    {"RandomSkipsMissingAndEmptyEntries",
     {"", "B", "C"},
     {"C"},
     "",
     false,
     false,
     {0, 1, 2},
     "C",
     false},
    {"RandomRepeatTestHonoursCase",
     {"/p/A.jpg", "/p/B.jpg"},
     {"/p/A.jpg", "/p/B.jpg"},
     "/p/a.jpg",
     false,
     false,
     {0},
     "/p/A.jpg",
     false},
    {"RandomErrorsCountAsRefusedAttempts",
     {"A", "B", "throws"},
     {"A", "B"},
     "A",
     false,
     false,
     {kThrow, kThrow, 2, 1},
     "B",
     false},
    {"FallbackGivesCurrentWhenOnlyItExists", {"A", "B"}, {"A"}, "A", false, false, {0}, "A", false},
    {"FallbackGivesLastExistingEntry",
     {"A", "B", "C", "D"},
     {"A", "B", "C"},
     "B",
     false,
     false,
     {1},
     "C",
     false},
    {"AllMissingGivesNothing", {"A", "B", "C"}, {}, "", true, false, {0, 1, 2}, "", false},
};

class PictureChoiceTable : public testing::TestWithParam<ChoiceCase> {};

TEST_P(PictureChoiceTable, ChoosesAsTheListAndFilesSay) {
  const ChoiceCase& c = GetParam();
  ScriptedSources scripted(c.draws, c.existing);
  bool goNext = c.goNextBefore;
  const String chosen =
      ChooseNextPicture(MakeList(c.list), c.current, c.inSequence, goNext, scripted.Sources());
  EXPECT_EQ(chosen, c.expected);
  EXPECT_EQ(goNext, c.goNextAfter);
  // Every draw must span the whole list, counting empty, missing and repeated entries, not only
  // the usable ones.
  for (int range : scripted.ranges) EXPECT_EQ(range, static_cast<int>(c.list.size()));
}

// Names each instance by its case's name field, so every name must be unique and use only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PictureChoiceTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ChoiceCase>& info) {
                           return String(info.param.name);
                         });

// The only draw, 0, always names the current file "A", so each attempt is refused until the limit;
// the pick then falls back to "A", as only it exists.
TEST(PictureChoice, GivesUpRandomDrawsAfterTheLimit) {
  ScriptedSources scripted({0}, {"A"});
  bool goNext = false;
  EXPECT_EQ(ChooseNextPicture(MakeList({"A", "B"}), "A", false, goNext, scripted.Sources()), "A");
  // Exactly MaxRandomAttempts draws, no more and no fewer, before the chooser gives up.
  EXPECT_EQ(scripted.drawCount, MaxRandomAttempts);
}

// Checks the real sources against the source tree: the file test needs a regular file, and
// Random(3) stays in [0, 3) across 100 draws.
TEST(PictureChoice, SystemSourcesTestRealFiles) {
  const TPictureChoiceSources sources = SystemPictureChoiceSources();
  EXPECT_TRUE(sources.FileExists(QV_SOURCE_DIR "/CMakeLists.txt"));
  EXPECT_FALSE(sources.FileExists(QV_SOURCE_DIR "/src"));  // a folder is no picture
  EXPECT_FALSE(sources.FileExists(QV_SOURCE_DIR "/no-such-file.jpg"));
  for (int i = 0; i < 100; ++i) {
    const std::int32_t r = sources.Random(3);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 3);
  }
}

}  // namespace
}  // namespace qv
