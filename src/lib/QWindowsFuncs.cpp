#include "lib/QWindowsFuncs.h"

#include "lib/QRoutine.h"
#include "platform/core/Files.h"
#include "platform/core/System.h"

namespace qv {

namespace {

const String FrontMark = String("...") + PathDelim;  // folders left out at the front
const String RootedMark = PathDelim + FrontMark;     // the same after a leading delimiter

// Removes the last character. The 8-bit texts are UTF-8 here, so a
// character may take several bytes; cutting one in half would show a broken
// glyph before the "...". Bytes that do not end a whole UTF-8 sequence go
// one at a time, as in any 8-bit code page.
void RemoveLastCharacter(String& text) {
  if (text.empty()) return;
  auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  size_t start = text.size() - 1;
  size_t continuations = 0;
  while (start > 0 && continuations < 3 && (byte(start) & 0xC0) == 0x80) {
    --start;
    ++continuations;
  }
  const unsigned char lead = byte(start);
  const size_t length = (lead & 0xE0) == 0xC0   ? 2
                        : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4
                                                : 0;
  if (continuations > 0 && length == continuations + 1) {
    text.erase(start);
  } else {
    text.pop_back();
  }
}

}  // namespace

void DropFirstFolder(String& folder) {
  if (folder == String(1, PathDelim)) {
    folder.clear();
    return;
  }
  const bool rooted = !folder.empty() && folder[0] == PathDelim;
  if (rooted) folder.erase(0, 1);
  // A leading full stop is taken as the mark an earlier step left.
  if (!folder.empty() && folder[0] == '.') folder.erase(0, 4);
  const auto delimiter = folder.find(PathDelim);
  if (delimiter != String::npos) {
    folder = FrontMark + folder.substr(delimiter + 1);
  } else {
    folder.clear();
  }
  if (rooted) folder.insert(0, 1, PathDelim);
}

String FitPathToWidth(TWindowTextMeter* meter, const String& path, int margin,
                      const String& extraText) {
  String result = path;
  if (!meter) return result;
  auto width = [meter](const String& text) { return meter->TextExtent(text).value_or(0); };
  const int avail = meter->OuterWidth() - (width(extraText) + margin);

  size_t nameStart = 0;
  for (size_t i = result.size(); i > 0; --i) {
    if (result[i - 1] == PathDelim || result[i - 1] == DriveDelim) {
      nameStart = i;
      break;
    }
  }
  String folder = result.substr(0, nameStart);
  const String name = result.substr(nameStart);
  String drive;
  if (folder.size() >= 2 && folder[1] == DriveDelim) {
    drive = folder.substr(0, 2);
    folder.erase(0, 2);
  }

  while ((!folder.empty() || !drive.empty()) && width(result) > avail) {
    if (folder == RootedMark) {
      drive.clear();
      folder = FrontMark;
    } else if (folder.empty()) {
      drive.clear();
    } else {
      const String before = folder;
      DropFirstFolder(folder);
      // Every step shortens the folder part in the end; this guards the loop
      // against a folder text that a step would leave as it was.
      if (folder == before) folder.clear();
    }
    result = drive + folder + name;
  }

  if (width(result) > avail) {
    while (!result.empty() && width(result + "...") > avail - 2) RemoveLastCharacter(result);
    result += "...";
  }
  return result;
}

String FitTextToWidth(TCanvas& canvas, const String& text, int maxWidth) {
  String result = text;
  if (canvas.TextWidth(result) <= maxWidth) return result;
  while (!result.empty() && canvas.TextWidth(result + "...") > maxWidth) {
    RemoveLastCharacter(result);
  }
  return TrimRightChars(result, TCharSet{' ', ',', '.'}) + "...";
}

bool RunningUnderDebugger() { return DebuggerAttached(); }

}  // namespace qv
