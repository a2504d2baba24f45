#include "lib/QRegistryUtils.h"

namespace qv {

// A value that exists with a type other than text reads as an empty text,
// like a missing one: the callers want a text and have no use for the error.
String ReadRegistryString(const String& key, const String& valueName, HKEY root) {
  try {
    TRegistry registry(KEY_READ);
    registry.RootKey = root;
    if (!registry.OpenKey(key, false)) return String();
    String result = registry.ReadString(valueName);
    registry.CloseKey();
    return result;
  } catch (const Exception&) {
    return String();
  }
}

String ReadCommonSetting(const String& section, const String& subKey, const String& valueName) {
  return ReadRegistryString("SOFTWARE\\Quindle\\" + section + "\\" + subKey, valueName,
                            HKEY_CURRENT_USER);
}

}  // namespace qv
