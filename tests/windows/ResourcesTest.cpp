// The screen saver's resources as the system reads them from the file: the
// name of string 1, the version information, the icon's sizes and the
// manifest. Checked in the resource probe and in the .scr (--scr=<path>).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Empty unless main finds --scr=, and the second test then fails at once instead of loading an
// empty path.
std::string gScr;  // the .scr's path (--scr=<path>)

struct TModule {
  // Loads the file as data only, so its resources can be read without running any of its code;
  // handle stays null on failure, which CheckResources asserts first.
  explicit TModule(const std::string& path)
      : handle(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
  ~TModule() {
    if (handle) FreeLibrary(handle);
  }
  HMODULE handle;
};

// Copies a resource's bytes out of the module; a missing resource, a failed load or a failed lock
// all give an empty string, so none of them can be told from an empty resource.
std::string ResourceBytes(HMODULE module, LPCSTR name, LPCSTR type) {
  HRSRC info = FindResourceA(module, name, type);
  if (!info) return {};
  HGLOBAL data = LoadResource(module, info);
  const char* bytes = data ? static_cast<const char*>(LockResource(data)) : nullptr;
  return bytes ? std::string(bytes, SizeofResource(module, info)) : std::string();
}

std::string VersionString(const std::vector<char>& block, const char* name) {
  char* value = nullptr;
  UINT size = 0;
  const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
  // The returned pointer points into block, so the value is copied up to its first NUL; a missing
  // or zero-length value gives an empty string.
  if (!VerQueryValueA(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &size) || !size)
    return {};
  return std::string(value, std::strlen(value));
}

void CheckResources(const std::string& path) {
  SCOPED_TRACE(path);
  TModule module(path);
  ASSERT_NE(module.handle, nullptr) << "cannot load " << path << " as data: " << GetLastError();

  char text[256] = {};
  ASSERT_GT(LoadStringA(module.handle, 1, text, sizeof text), 0);
  EXPECT_STREQ(text, "Quindle Vorlune Screen Saver");

  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Major and minor fill the high word, and patch the high half of the low word, with the last
  // part zero: version 1.2.3 gives 0x00010002 and 0x00030000.
  EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(QV_VERSION_MAJOR << 16 | QV_VERSION_MINOR));
  EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(QV_VERSION_PATCH << 16));
  EXPECT_EQ(VersionString(block, "FileVersion"), QV_VERSION);
  EXPECT_EQ(VersionString(block, "FileDescription"), "Quindle Vorlune Screen Saver");

  // The icon group: its sizes, each an icon resource of its own.
  const std::string group = ResourceBytes(module.handle, MAKEINTRESOURCEA(100), RT_GROUP_ICON);
  ASSERT_GE(group.size(), 6u);
  const auto* dir = reinterpret_cast<const unsigned char*>(group.data());
  // A six-byte header whose last two bytes hold the entry count, little-endian, followed by
  // 14-byte entries; five sizes make 6 + 5 × 14 = 76 bytes.
  const int count = dir[4] | dir[5] << 8;
  ASSERT_EQ(group.size(), 6u + 14u * static_cast<unsigned>(count));
  std::vector<int> sides;
  for (int i = 0; i < count; ++i) {
    const unsigned char* entry = dir + 6 + 14 * i;
    // A width byte of zero stands for 256 pixels; the entry's last two bytes are the id of the
    // RT_ICON resource for that size.
    sides.push_back(entry[0] ? entry[0] : 256);
    const int id = entry[12] | entry[13] << 8;
    EXPECT_FALSE(ResourceBytes(module.handle, MAKEINTRESOURCEA(id), RT_ICON).empty()) << id;
  }
  EXPECT_EQ(sides, (std::vector<int>{16, 24, 32, 48, 256}));
  HICON icon = static_cast<HICON>(
      LoadImageA(module.handle, MAKEINTRESOURCEA(100), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
  EXPECT_NE(icon, nullptr);
  if (icon) DestroyIcon(icon);

  const std::string manifest =
      ResourceBytes(module.handle, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos)
      << manifest;
}

TEST(Resources, TheProbeCarriesTheScreenSaversResources) { CheckResources(QV_RESOURCE_PROBE); }

TEST(Resources, TheScreenSaverCarriesItsResources) {
  ASSERT_FALSE(gScr.empty()) << "no --scr=<path> given";
  CheckResources(gScr);
}

}  // namespace

int main(int argc, char** argv) {
  // InitGoogleTest first removes the flags it knows from argv, so the loop sees only the rest,
  // --scr= among them.
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--scr=", 6) == 0) gScr = argv[i] + 6;
  return RUN_ALL_TESTS();
}
