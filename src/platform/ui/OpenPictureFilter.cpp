// The open-picture dialog's file types, from the picture engine's format
// table; the same on every system.
#include "platform/picture/PictureFormats.h"
#include "platform/ui/Dialogs.h"

namespace qv {

std::vector<TOpenImageEnDialog::FilterEntry> TOpenImageEnDialog::FilterEntries() const {
  std::vector<FilterEntry> entries;
  String all = AllPicturesPattern();
  entries.push_back({"Common Graphic Files (" + all + ")", all});
  entries.push_back({"All Files (*.*)", "*"});
  for (const TPictureFormat& format : PictureFormats()) {
    if (!format.hasDecoder) continue;
    String pattern = PictureFormatPattern(format);
    entries.push_back({format.name + " (" + pattern + ")", pattern});
  }
  return entries;
}

}  // namespace qv
