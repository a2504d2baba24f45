// The settings file on arbitrary bytes. In memory: whatever parses writes
// back and parses again to the same keys and values, and writing is stable.
// Through the registry: a file that does not parse is never rewritten, and
// one that parses takes a write without losing or changing anything else.
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "platform/core/Files.h"
#include "platform/core/RegHive.h"
#include "platform/core/Registry.h"
#include "platform/core/SysUtils.h"

namespace {

bool SameHive(const qv::THive& a, const qv::THive& b) {
  if (a.Keys.size() != b.Keys.size()) return false;
  for (size_t k = 0; k < a.Keys.size(); ++k) {
    const qv::THiveKey& x = a.Keys[k];
    const qv::THiveKey& y = b.Keys[k];
    if (x.Path != y.Path || x.Values.size() != y.Values.size()) return false;
    for (size_t v = 0; v < x.Values.size(); ++v) {
      if (x.Values[v].Name != y.Values[v].Name || x.Values[v].Type != y.Values[v].Type ||
          x.Values[v].Data != y.Values[v].Data)
        return false;
    }
  }
  return true;
}

std::optional<qv::THive> TryParse(const std::string& text) {
  try {
    return qv::ParseHive(text);
  } catch (const qv::EHiveSyntaxError& e) {
    QV_FUZZ_CHECK(e.Line >= 1);
    return std::nullopt;
  }
}

// The registry's view of the same bytes: one value written below a key the
// input may or may not already hold.
void WriteThroughRegistry(const std::string& text, const std::optional<qv::THive>& parsed) {
  const std::string fileName = qv::TRegistry::HiveFileName();
  qvfuzz::WriteFile(fileName, text);
  const std::string key = "Software\\Fuzz";
  bool written = false;
  try {
    qv::TRegistry registry;
    if (registry.OpenKey(key, true)) {
      registry.WriteString("Value", "written");
      written = true;
    } else {
      QV_FUZZ_CHECK(!registry.LastError().empty());
    }
  } catch (const qv::ERegistryException&) {
  }
  const std::string after = qvfuzz::ReadFile(fileName);
  if (!parsed) {
    QV_FUZZ_CHECK(!written);
    QV_FUZZ_CHECK(after == text);
    return;
  }
  // Every hive that parses can take the write, since what it holds can be
  // written back.
  QV_FUZZ_CHECK(written);
  qv::THive expected = *parsed;
  expected.CreateKey("HKEY_CURRENT_USER\\" + key)
      .SetValue("Value", qv::REG_SZ, qv::TextData("written"));
  const std::optional<qv::THive> reread = TryParse(after);
  QV_FUZZ_CHECK(reread.has_value());
  QV_FUZZ_CHECK(SameHive(*reread, expected));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::PrivateHome();
  qv::ForceDirectories(qvfuzz::PrivateHome() + "config/quindle");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<qv::THive> parsed = TryParse(text);
  if (parsed) {
    const std::string written = qv::FormatHive(*parsed);
    const std::optional<qv::THive> reread = TryParse(written);
    QV_FUZZ_CHECK(reread.has_value());
    QV_FUZZ_CHECK(SameHive(*parsed, *reread));
    QV_FUZZ_CHECK(qv::FormatHive(*reread) == written);
  }
  WriteThroughRegistry(text, parsed);
  return 0;
}
