#include "display/PictureChoice.h"

#include "platform/core/Files.h"
#include "platform/core/System.h"

namespace qv {

TPictureChoiceSources SystemPictureChoiceSources() {
  return {[](std::int32_t range) { return Random(range); },
          [](const String& path) { return FileExists(path); }};
}

namespace {

// Up to MaxRandomAttempts draws; a candidate is refused when it is empty,
// missing, or byte for byte the current file. Errors count as refusals.
bool TryRandomEntry(const TStringList& fileList, const String& currentFile,
                    const TPictureChoiceSources& sources, String& chosen) {
  for (int attempt = 0; attempt < MaxRandomAttempts; ++attempt) {
    try {
      const std::int32_t index = sources.Random(fileList.Count());
      if (index < 0 || index >= fileList.Count()) continue;
      const String& candidate = fileList[index];
      if (candidate.empty() || !sources.FileExists(candidate) || candidate == currentFile) {
        continue;
      }
      chosen = candidate;
      return true;
    } catch (...) {
      // A candidate that cannot be tested is one more refused attempt.
    }
  }
  return false;
}

// The last entry in list order whose file exists; the current one included.
String LastExistingEntry(const TStringList& fileList, const TPictureChoiceSources& sources) {
  String result;
  for (const String& entry : fileList.Items()) {
    if (sources.FileExists(entry)) result = entry;
  }
  return result;
}

}  // namespace

String ChooseNextPicture(const TStringList& fileList, const String& currentFile,
                         bool displayInSequence, bool& goNext,
                         const TPictureChoiceSources& sources) {
  const int count = fileList.Count();
  if (count == 0) return String();
  if (count == 1) return fileList[0];

  if (goNext || displayInSequence) {
    goNext = false;
    // The position of the first entry equal to the current file, ignoring
    // case; -1 when absent, so the list starts over at its first entry.
    int next = fileList.IndexOf(currentFile) + 1;
    if (next >= count) next = 0;
    if (sources.FileExists(fileList[next])) return fileList[next];
    // A missing next entry falls through to the random phase.
  }

  String chosen;
  if (TryRandomEntry(fileList, currentFile, sources, chosen)) return chosen;
  return LastExistingEntry(fileList, sources);
}

}  // namespace qv
