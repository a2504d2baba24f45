// The two large photo lists that the save-loop probe writes in turn while a
// test kills it; the test checks that the file always holds a whole list.
#pragma once
#include <string>
#include <vector>

namespace qv::test {

inline std::vector<std::string> SaveLoopList(char which, int count) {
  std::vector<std::string> list;
  list.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    list.push_back("/home/ann/Pictures/Panoramas/" + std::string(1, which) + "/" +
                   std::to_string(i) + " Sommet d\xE2\x80\x99\xC3\xA9t\xC3\xA9 panorama.jpg");
  return list;
}

inline std::string ListFileBytes(const std::vector<std::string>& list) {
  std::string bytes;
  for (const std::string& e : list) bytes += e + "\r\n";
  return bytes;
}

constexpr int kSaveLoopCount = 150000;

}  // namespace qv::test
