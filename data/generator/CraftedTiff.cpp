// TIFF files that ask for much: a fax-coded picture of 30000 x 30000 in
// 64 KB (libtiff's reader wants it whole, 3.6 GB), and a directory whose
// picture length makes libtiff's table of strips 512 MB.
#include "CraftedFiles.h"

namespace qvgen {
namespace {

struct Entry {
  std::uint16_t tag, type;  // 3 = SHORT, 4 = LONG
  std::uint32_t value;      // one value of the type, kept in the entry
};

// "II", 42, the directory at `ifdAt` (which must be even) after `data`.
Bytes Tiff(const Bytes& data, const std::vector<Entry>& entries) {
  Bytes tif = {'I', 'I', 42, 0};
  const std::uint32_t ifdAt = static_cast<std::uint32_t>(8 + data.size() + (data.size() & 1));
  Put32(tif, ifdAt);
  tif.insert(tif.end(), data.begin(), data.end());
  if (data.size() & 1) tif.push_back(0);
  Put16(tif, static_cast<unsigned>(entries.size()));
  for (const Entry& e : entries) {
    Put16(tif, e.tag);
    Put16(tif, e.type);
    Put32(tif, 1);
    if (e.type == 3) {
      Put16(tif, e.value);
      Put16(tif, 0);
    } else {
      Put32(tif, e.value);
    }
  }
  Put32(tif, 0);  // no further directory
  return tif;
}

}  // namespace

std::vector<CraftedFile> CraftedTiffFiles() {
  // Group 4 fax: a white row under a white row is one bit (vertical mode,
  // no change), then the end-of-block code.
  const std::uint32_t side = 30000;
  Bytes fax(side / 8 + 3, 0xFF);
  fax[side / 8] = 0x00;
  fax[side / 8 + 1] = 0x10;
  fax[side / 8 + 2] = 0x01;
  Bytes g4 = Tiff(fax, {{256, 4, side},
                        {257, 4, side},
                        {258, 3, 1},
                        {259, 3, 4},  // CCITT Group 4
                        {262, 3, 0},  // white is zero
                        {273, 4, 8},
                        {277, 3, 1},
                        {278, 4, side},
                        {279, 4, static_cast<std::uint32_t>(fax.size())},
                        {293, 4, 0}});
  g4.resize(64 * 1024, 0);  // what a fax of some content would take

  // One pixel a row, one row a strip, 2^26 rows: 2^26 strip offsets.
  Bytes strips = Tiff({0, 0}, {{256, 4, 1},
                               {257, 4, 1u << 26},
                               {258, 3, 8},
                               {259, 3, 1},
                               {262, 3, 1},
                               {273, 4, 8},
                               {277, 3, 1},
                               {278, 4, 1},
                               {279, 4, 1}});
  return {
      {"tiff-g4-30000.tif", g4, "Group 4 fax 30000 x 30000 (3.6 GB decoded whole)"},
      {"tiff-64m-strips.tif", strips, "67 million strips (a 512 MB strip table)"},
  };
}

}  // namespace qvgen
