/*
 * Gives tests a private folder under $TMPDIR, or /tmp when that is unset or empty, writes byte
 * buffers into it as files, and loads them through TImageEnIO into a bitmap. Each TempFolder
 * deletes its folder and contents when destroyed.
 */
#include "PictureFiles.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/picture/ImageEnIO.h"

namespace qvtest {

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/qv-picture-XXXXXX";
  // mkdtemp fills in the six X's in place, so templ then holds the new folder's path.
  if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary folder");
  FPath = templ;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Removal errors go into the error code, so the destructor never throws.
  std::filesystem::remove_all(FPath, ignored);
}

std::string TempFolder::Write(const std::string& name, const qvgen::Bytes& bytes) const {
  std::string path = FPath + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Checked after writing, so a failure to open or to write both throw.
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

void Load(const std::string& path, qv::TIEBitmap& bitmap) {
  qv::TImageEnIO io;
  io.AttachedIEBitmap(&bitmap);
  io.LoadFromFileW(qv::AnsiToWide(path));
}

}  // namespace qvtest
