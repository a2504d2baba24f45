// Engine internals: a picture file's bytes, read whole for the loader. Each
// system has its own (posix/, win32/).
#pragma once
#include "platform/picture/PictureSource.h"

namespace qv {

// Reads the file at once, within the picture byte limit. Only regular files
// are read (a pipe or device named like a picture cannot hang the load).
// Throws EIEError "Cannot open file \"<path>\": <reason>" or "The file
// \"<path>\" is too large to load"; `path` is the name shown in messages.
TPictureBytes ReadPictureFile(const String& path, const WideString& fileName);

}  // namespace qv
