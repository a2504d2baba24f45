// Damaged copies of picture files, for the loader's error tests and the
// fuzz seeds.
#pragma once
#include <string>
#include <vector>

#include "Encoders.h"

namespace qvgen {

// "truncate"  keep the first half of the file
// "corrupt"   overwrite bytes from a quarter of the way in with noise
//             (the header stays readable)
// "huge"      claim an absurd picture size in the header (JPEG, PNG, GIF,
//             BMP, HEIF, JPEG XL code streams); throws std::runtime_error
//             for other formats
// "empty"     no bytes at all
std::vector<std::string> DamageKinds();
Bytes Damaged(const Bytes& file, const std::string& kind);  // throws invalid_argument

}  // namespace qvgen
