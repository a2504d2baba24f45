// The utility library's message texts. %s stands for the folder exactly as
// the caller passed it.
#pragma once

namespace qv {

inline constexpr const char* SFolderDoesNotExistCreate =
    "The folder, %s, does not exist.  Would you like to create it?";
inline constexpr const char* SErrorCreatingFolder =
    "An error was encountered whilst trying to create the folder, %s.";
inline constexpr const char* SUnableToChangeFolder = "Unable to change to the folder, %s.";

}  // namespace qv
