/*
 * Maps a stored registry type number to its TRegDataType: 1 to 4 give string, expandable string,
 * binary and integer; any other number gives unknown.
 */
#include "platform/core/Registry.h"

namespace qv {

TRegDataType RegDataTypeOf(std::uint32_t storedType) {
  switch (storedType) {
    case 1:
      return TRegDataType::rdString;
    case 2:
      return TRegDataType::rdExpandString;
    case 3:
      return TRegDataType::rdBinary;
    case 4:
      return TRegDataType::rdInteger;
    default:
      return TRegDataType::rdUnknown;
  }
}

}  // namespace qv
