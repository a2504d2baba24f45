// The picture formats the engine knows: the loader picks its decoder from
// this table by the file's lower-cased extension, and the open-picture
// dialog builds its file-type list from it.
#pragma once
#include <vector>

#include "platform/core/Types.h"

namespace qv {

struct TPictureFormat {
  String name;                     // shown in the file-type list, e.g. "JPEG Bitmap"
  std::vector<String> extensions;  // lower case, without the dot
  bool hasDecoder;
};

const std::vector<TPictureFormat>& PictureFormats();

// The format whose extension list holds ext (any case, with or without the
// leading dot); null when none.
const TPictureFormat* FindPictureFormat(const String& ext);

// "*.jpg;*.jpeg;..." for one format, and every readable extension together.
String PictureFormatPattern(const TPictureFormat& format);
String AllPicturesPattern();

}  // namespace qv
