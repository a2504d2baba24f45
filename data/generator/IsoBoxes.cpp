/*
 * Builds a HEIF grid picture out of several single-picture HEIF files. The reading half walks each
 * tile file's box tree (meta, pitm, iprp/ipco/ipma, iloc) and keeps the primary item's coded bytes
 * and its property boxes except ispe. The writing half makes item 1 a grid with tiles as hidden
 * items 2 to n + 1, all sharing the first tile's properties. The result has ftyp, meta (grid
 * description in idat) and one mdat holding the tiles' data in input order. The meta box is built
 * twice, first to learn its size and then with the real mdat offsets.
 */
#include "IsoBoxes.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace qvgen {
namespace {

// Reading: the boxes of a file libheif wrote (no 64-bit sizes there).
struct Box {
  std::string type;
  // Points into the buffer being parsed, so a Box is valid only while that buffer lives.
  const std::uint8_t* data;  // payload, after the header
  std::size_t size;
};

// Reads a big-endian unsigned value `bytes` wide; a width of 0 yields 0, which is how absent iloc
// fields (base offset, extent index) are skipped.
std::uint64_t Be(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

// Splits a run of sibling boxes; trailing bytes shorter than a header are ignored, and size fields
// 0 (to end) or 1 (64-bit) fail the `len < 8` check and throw.
std::vector<Box> Children(const std::uint8_t* p, std::size_t size) {
  std::vector<Box> out;
  std::size_t at = 0;
  while (at + 8 <= size) {
    const std::size_t len = Be(p + at, 4);
    if (len < 8 || at + len > size) throw std::runtime_error("HEIF grid: bad box");
    out.push_back({std::string(reinterpret_cast<const char*>(p + at + 4), 4), p + at + 8, len - 8});
    at += len;
  }
  return out;
}

// Returns the first box of the type, so a repeated box is never seen past its first copy.
const Box& Find(const std::vector<Box>& boxes, const char* type) {
  for (const Box& b : boxes)
    if (b.type == type) return b;
  throw std::runtime_error(std::string("HEIF grid: no ") + type + " box");
}

// The primary picture of a single-picture file: its coded data and the
// property boxes it uses (all but its size, which the grid writes itself).
struct Tile {
  // The primary item's extents, concatenated in iloc order.
  Bytes data;
  // Whole boxes including their 8-byte headers, in the order ipma lists them.
  std::vector<Bytes> properties;
};

Tile ReadTile(const Bytes& file) {
  const std::vector<Box> top = Children(file.data(), file.size());
  const Box& meta = Find(top, "meta");
  // meta is a full box: its 4 bytes of version and flags come before the children.
  const std::vector<Box> inMeta = Children(meta.data + 4, meta.size - 4);
  const Box& pitm = Find(inMeta, "pitm");
  // pitm version 0 stores a 16-bit item id, later versions 32-bit; the id follows the 4-byte
  // version and flags.
  const std::uint32_t primary = static_cast<std::uint32_t>(Be(pitm.data + 4, pitm.data[0] ? 4 : 2));
  Tile tile;

  const Box& iprp = Find(inMeta, "iprp");
  const std::vector<Box> inIprp = Children(iprp.data, iprp.size);
  const std::vector<Box> ipco = Children(Find(inIprp, "ipco").data, Find(inIprp, "ipco").size);
  const Box& ipma = Find(inIprp, "ipma");
  const int version = ipma.data[0];
  // Flag bit 0 of ipma selects 16-bit property indices instead of 8-bit ones.
  const bool wide = ipma.data[3] & 1;
  const std::uint8_t* p = ipma.data + 4;
  std::uint32_t entries = static_cast<std::uint32_t>(Be(p, 4));
  p += 4;
  // Every entry is parsed, not just the primary's, because the pointer must advance past other
  // items' associations.
  for (std::uint32_t e = 0; e < entries; ++e) {
    const std::uint32_t item = static_cast<std::uint32_t>(Be(p, version < 1 ? 2 : 4));
    p += version < 1 ? 2 : 4;
    const int count = *p++;
    for (int a = 0; a < count; ++a) {
      // The top bit is the essential flag; the rest is a 1-based index into ipco, with 0 meaning
      // no property.
      const unsigned index = wide ? Be(p, 2) & 0x7FFF : *p & 0x7F;
      p += wide ? 2 : 1;
      if (item != primary || index == 0 || index > ipco.size()) continue;
      const Box& prop = ipco[index - 1];
      if (prop.type == "ispe") continue;
      // Stepping back 8 bytes recovers the header, which holds because Children accepts only
      // 8-byte headers.
      Bytes whole(prop.data - 8, prop.data + prop.size);
      tile.properties.push_back(std::move(whole));
    }
  }

  const Box& iloc = Find(inMeta, "iloc");
  const int lv = iloc.data[0];
  p = iloc.data + 4;
  // Each size is in bytes, taken from one nibble; the index size exists only from iloc version 1
  // on.
  const int offsetSize = p[0] >> 4, lengthSize = p[0] & 15, baseSize = p[1] >> 4,
            indexSize = lv >= 1 ? (p[1] & 15) : 0;
  p += 2;
  const std::uint32_t items = static_cast<std::uint32_t>(Be(p, lv < 2 ? 2 : 4));
  p += lv < 2 ? 2 : 4;
  for (std::uint32_t i = 0; i < items; ++i) {
    const std::uint32_t item = static_cast<std::uint32_t>(Be(p, lv < 2 ? 2 : 4));
    p += lv < 2 ? 2 : 4;
    if (lv >= 1) p += 2;  // construction method: libheif puts tiles in the file itself
    p += 2;               // data reference
    const std::uint64_t base = Be(p, baseSize);
    p += baseSize;
    const int extents = static_cast<int>(Be(p, 2));
    p += 2;
    for (int x = 0; x < extents; ++x) {
      p += indexSize;
      const std::uint64_t offset = Be(p, offsetSize);
      p += offsetSize;
      const std::uint64_t length = Be(p, lengthSize);
      p += lengthSize;
      if (item != primary) continue;
      // Extents of the primary are appended one after another, so a tile split over several
      // extents comes out as one stream.
      if (base + offset + length > file.size()) throw std::runtime_error("HEIF grid: bad extent");
      tile.data.insert(tile.data.end(), file.begin() + static_cast<std::ptrdiff_t>(base + offset),
                       file.begin() + static_cast<std::ptrdiff_t>(base + offset + length));
    }
  }
  // Also reached when the primary has no iloc entry or only zero-length extents.
  if (tile.data.empty()) throw std::runtime_error("HEIF grid: tile without data");
  return tile;
}

// Writing.
// Big-endian, in a field of any width (bytes above the eighth are zero).
void Put(Bytes& b, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i)
    b.push_back(i >= 8 ? 0 : static_cast<std::uint8_t>(v >> (8 * i)));
}
// Writes the four type characters with no terminator.
void PutType(Bytes& b, const char* type) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(type[i]));
}
Bytes MakeBox(const char* type, const Bytes& payload) {
  Bytes b;
  Put(b, payload.size() + 8, 4);
  PutType(b, type);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
// The version goes in the top byte and the flags in the low 24 bits of one 32-bit word.
Bytes MakeFullBox(const char* type, int version, std::uint32_t flags, const Bytes& payload) {
  Bytes p;
  Put(p, static_cast<std::uint64_t>(version) << 24 | flags, 4);
  p.insert(p.end(), payload.begin(), payload.end());
  return MakeBox(type, p);
}
void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// An ispe full box: version 0, then 32-bit width and height.
Bytes Ispe(int w, int h) {
  Bytes p;
  Put(p, static_cast<std::uint32_t>(w), 4);
  Put(p, static_cast<std::uint32_t>(h), 4);
  return MakeFullBox("ispe", 0, 0, p);
}

}  // namespace

Bytes AssembleHeifGrid(const std::vector<Bytes>& tileFiles, int columns, int rows, int width,
                       int height, int orientation) {
  // The grid stores rows minus one and columns minus one in one byte each, so 256 is the most
  // either may be; a 2 x 2 grid writes 1 and 1.
  if (tileFiles.size() != static_cast<std::size_t>(columns) * rows || columns > 256 || rows > 256)
    throw std::invalid_argument("HEIF grid: tile count does not match");
  std::vector<Tile> tiles;
  for (const Bytes& f : tileFiles) tiles.push_back(ReadTile(f));
  const int n = static_cast<int>(tiles.size());
  // Tile t (0-based, row by row) gets item id t + 2.
  const std::uint32_t gridId = 1;  // tiles are 2 .. n + 1

  // Properties: the first tile's (all tiles come from one encoder with one
  // set of parameters), each tile's size, the grid's size, then the turn.
  std::vector<Bytes> ipco = tiles[0].properties;
  // ipco indices are 1-based: the shared properties are 1 .. shared, then the tile size at shared
  // + 1 and the grid size at shared + 2; with three shared boxes these are 4 and 5, and any irot
  // or imir follow.
  const int shared = static_cast<int>(ipco.size());
  int tileWidth = 0, tileHeight = 0;
  {
    // A tile's size: its ispe in its own file.
    const std::vector<Box> top = Children(tileFiles[0].data(), tileFiles[0].size());
    const Box& meta = Find(top, "meta");
    const std::vector<Box> inMeta = Children(meta.data + 4, meta.size - 4);
    const Box& iprp = Find(inMeta, "iprp");
    const std::vector<Box> inIprp = Children(iprp.data, iprp.size);
    const Box& ipcoBox = Find(inIprp, "ipco");
    const std::vector<Box> inIpco = Children(ipcoBox.data, ipcoBox.size);
    const Box& ispe = Find(inIpco, "ispe");
    tileWidth = static_cast<int>(Be(ispe.data + 4, 4));
    tileHeight = static_cast<int>(Be(ispe.data + 8, 4));
  }
  ipco.push_back(Ispe(tileWidth, tileHeight));
  const int tileIspe = static_cast<int>(ipco.size());
  ipco.push_back(Ispe(width, height));
  const int gridIspe = static_cast<int>(ipco.size());
  // EXIF orientation as quarter turns anticlockwise (irot) followed by a
  // mirror (imir axis 1 exchanges left and right, 0 top and bottom, as
  // libheif writes and reads them).
  static const struct {
    int turns;
    int mirror;  // -1 none
  } kTurn[9] = {{0, -1}, {0, -1}, {0, 1}, {2, -1}, {0, 0}, {3, 1}, {3, -1}, {3, 0}, {1, -1}};
  // The table is indexed by the EXIF value itself; entry 0 is unused and any value outside 1 to 8
  // is treated as 1, giving no irot or imir box.
  const auto& turn = kTurn[orientation >= 1 && orientation <= 8 ? orientation : 1];
  std::vector<int> gridProps = {gridIspe};
  // The grid gets the tiles' colr boxes as well as its own size, so its colour description matches
  // the tiles'.
  for (int i = 0; i < shared; ++i)
    if (tiles[0].properties[static_cast<std::size_t>(i)].size() > 8 &&
        std::memcmp(tiles[0].properties[static_cast<std::size_t>(i)].data() + 4, "colr", 4) == 0)
      gridProps.push_back(i + 1);
  if (turn.turns) {
    // irot and imir are plain boxes with a one-byte payload, not full boxes.
    ipco.push_back(MakeBox("irot", Bytes{static_cast<std::uint8_t>(turn.turns)}));
    gridProps.push_back(static_cast<int>(ipco.size()));
  }
  if (turn.mirror >= 0) {
    ipco.push_back(MakeBox("imir", Bytes{static_cast<std::uint8_t>(turn.mirror)}));
    gridProps.push_back(static_cast<int>(ipco.size()));
  }

  Bytes ipcoPayload;
  for (const Bytes& b : ipco) Append(ipcoPayload, b);
  Bytes ipma;
  // ipma version 0 with flags 0: 16-bit item ids, a one-byte count per item and one-byte
  // associations whose low seven bits hold the index, so indices must stay within 1 to 127.
  Put(ipma, static_cast<std::uint32_t>(n + 1), 4);
  Put(ipma, gridId, 2);
  Put(ipma, gridProps.size(), 1);
  for (int index : gridProps) Put(ipma, 0x80u | static_cast<unsigned>(index), 1);
  // Every tile is linked to all shared properties plus the tile ispe, each marked essential.
  for (int t = 0; t < n; ++t) {
    Put(ipma, gridId + 1 + static_cast<std::uint32_t>(t), 2);
    Put(ipma, static_cast<std::uint64_t>(shared) + 1, 1);
    for (int i = 1; i <= shared; ++i) Put(ipma, 0x80u | static_cast<unsigned>(i), 1);
    Put(ipma, 0x80u | static_cast<unsigned>(tileIspe), 1);
  }
  Bytes iprp = MakeBox("ipco", ipcoPayload);
  Append(iprp, MakeFullBox("ipma", 0, 0, ipma));

  // hdlr payload: pre-defined zero, handler "pict", three reserved zero words, and an empty name
  // ending in its zero byte.
  Bytes hdlr;
  Put(hdlr, 0, 4);
  PutType(hdlr, "pict");
  Put(hdlr, 0, 12);
  Put(hdlr, 0, 1);
  Bytes pitm;
  Put(pitm, gridId, 2);
  Bytes iinf;
  // iinf version 0 counts its entries in 16 bits: the grid plus n tiles.
  Put(iinf, static_cast<std::uint64_t>(n) + 1, 2);
  for (int i = 0; i <= n; ++i) {
    Bytes infe;
    Put(infe, gridId + static_cast<std::uint32_t>(i), 2);
    Put(infe, 0, 2);
    PutType(infe, i == 0 ? "grid" : "hvc1");
    Put(infe, 0, 1);
    // infe version 2: 16-bit item id, zero protection index, item type, empty name; flag 1 hides
    // the tiles so only the grid is shown.
    Append(iinf, MakeFullBox("infe", 2, i == 0 ? 0 : 1, infe));  // tiles hidden
  }
  // The dimg reference lists tiles in input order, which the grid reads as row by row from the top
  // left.
  Bytes dimg;
  Put(dimg, gridId, 2);
  Put(dimg, static_cast<std::uint64_t>(n), 2);
  for (int t = 0; t < n; ++t) Put(dimg, gridId + 1 + static_cast<std::uint32_t>(t), 2);
  // Version byte, flags byte (bit 0 clear means 16-bit output sizes), rows minus one, columns
  // minus one, then width and height, so each must fit in 16 bits.
  Bytes grid;  // version 0, 16-bit sizes
  Put(grid, 0, 2);
  Put(grid, static_cast<std::uint64_t>(rows) - 1, 1);
  Put(grid, static_cast<std::uint64_t>(columns) - 1, 1);
  Put(grid, static_cast<std::uint64_t>(width), 2);
  Put(grid, static_cast<std::uint64_t>(height), 2);

  // The location table has a fixed size, so the file's layout is known
  // before the offsets are written into it.
  auto metaWith = [&](std::uint64_t mdatData) {
    Bytes iloc;
    // iloc version 1: offset and length fields of 4 bytes each, no base offset and no extent
    // index.
    Put(iloc, 0x44, 1);  // 4-byte offsets and lengths
    Put(iloc, 0x00, 1);  // no base offset, no index
    Put(iloc, static_cast<std::uint64_t>(n) + 1, 2);
    Put(iloc, gridId, 2);
    // The grid item is one extent of the idat box, from offset 0 over the whole grid description.
    Put(iloc, 1, 2);  // construction method 1: in idat
    Put(iloc, 0, 2);
    Put(iloc, 1, 2);
    Put(iloc, 0, 4);
    Put(iloc, grid.size(), 4);
    std::uint64_t at = mdatData;
    for (int t = 0; t < n; ++t) {
      Put(iloc, gridId + 1 + static_cast<std::uint32_t>(t), 2);
      // Each tile: construction method 0 (file offsets), data reference 0, one extent at its
      // absolute file position.
      Put(iloc, 0, 2);
      Put(iloc, 0, 2);
      Put(iloc, 1, 2);
      Put(iloc, at, 4);
      Put(iloc, tiles[static_cast<std::size_t>(t)].data.size(), 4);
      at += tiles[static_cast<std::size_t>(t)].data.size();
    }
    Bytes meta;
    Append(meta, MakeFullBox("hdlr", 0, 0, hdlr));
    Append(meta, MakeFullBox("pitm", 0, 0, pitm));
    Append(meta, MakeFullBox("iloc", 1, 0, iloc));
    Append(meta, MakeFullBox("iinf", 0, 0, iinf));
    Append(meta, MakeFullBox("iref", 0, 0, MakeBox("dimg", dimg)));
    Append(meta, MakeBox("iprp", iprp));
    Append(meta, MakeBox("idat", grid));
    return MakeFullBox("meta", 0, 0, meta);
  };
  Bytes ftyp;
  // ftyp payload: major brand heic, minor version 0, compatible brands mif1 and heic.
  PutType(ftyp, "heic");
  Put(ftyp, 0, 4);
  PutType(ftyp, "mif1");
  PutType(ftyp, "heic");
  Bytes file = MakeBox("ftyp", ftyp);
  // The first tile's bytes start after ftyp, the whole meta box and the 8-byte mdat header; each
  // following tile starts where the previous one ends.
  const std::uint64_t mdatData = file.size() + metaWith(0).size() + 8;
  Append(file, metaWith(mdatData));
  Bytes mdat;
  // Tiles are written in the same order iloc counted their offsets.
  for (const Tile& t : tiles) Append(mdat, t.data);
  Append(file, MakeBox("mdat", mdat));
  return file;
}

}  // namespace qvgen
