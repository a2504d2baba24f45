// The choice of the next picture of the show: list order or random order,
// skipping missing files and, where it can, the picture now shown.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/core/Classes.h"

namespace qv {

// What the choice asks of the system; tests inject their own.
struct TPictureChoiceSources {
  // A whole number in [0, range), each with the same chance.
  std::function<std::int32_t(std::int32_t range)> Random;
  // True only for an existing regular file.
  std::function<bool(const String& path)> FileExists;
};

// The system's random generator and file test.
TPictureChoiceSources SystemPictureChoiceSources();

// Random attempts before the fallback pass over the whole list.
constexpr int MaxRandomAttempts = 1000;

// Returns the full name of the next picture, or an empty text when no entry
// can be shown. goNext (key N) asks once for the entry after currentFile; it
// is cleared whenever the list-order path is taken, and is the only thing
// the choice changes.
String ChooseNextPicture(const TStringList& fileList, const String& currentFile,
                         bool displayInSequence, bool& goNext,
                         const TPictureChoiceSources& sources);

}  // namespace qv
