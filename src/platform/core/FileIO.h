// Whole-file reading with a size bound and the atomic replacement of a file,
// shared by the string list and the registry hive.
#pragma once
#include <cstddef>
#include <optional>

#include "platform/core/SysUtils.h"

namespace qv {

// The whole file; Exception when it cannot be opened or read, or is larger
// than maxBytes (so a garbage file never leads to an unbounded allocation).
// Anything but a regular file is refused.
String ReadWholeFile(const String& fileName, std::size_t maxBytes);
// The same, but nullopt when the file does not exist.
std::optional<String> ReadWholeFileIfPresent(const String& fileName, std::size_t maxBytes);

// Replaces fileName with contents: a temporary file in the same folder is
// written, flushed to disk and renamed over the old one, and the folder is
// flushed. On any failure the temporary file is removed, the old file stays
// byte for byte and Exception is raised. On Linux the temporary file has no
// name until it is complete (O_TMPFILE), so a process killed while writing
// leaves nothing behind; temporary files that a killed writer did leave
// (".<name>.saving-XXXXXX", on file systems without unnamed files or killed
// between naming and renaming) are removed by the next replacement of the same file. A new file gets newFileMode (less
// the umask); an existing one keeps its permissions.
void ReplaceFileAtomically(const String& fileName, const String& contents,
                           unsigned newFileMode = 0666);

// Test hook: when set, the next replacements fail after writing this many
// bytes of the temporary file, as a full disk would.
void SetWriteFailureForTesting(std::optional<std::size_t> failAfterBytes);

}  // namespace qv
