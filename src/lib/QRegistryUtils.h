// Reading single registry values, among them the maker's shared settings.
#pragma once
#include "platform/core/Registry.h"

namespace qv {

// The text of a value below root, opened read-only; empty when the key or
// the value is missing, the value is not text, or the hive cannot be read.
String ReadRegistryString(const String& key, const String& valueName,
                          HKEY root = HKEY_CURRENT_USER);
// A value below HKEY_CURRENT_USER\SOFTWARE\Quindle\<section>\<subKey>.
String ReadCommonSetting(const String& section, const String& subKey, const String& valueName);

}  // namespace qv
