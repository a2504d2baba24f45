// Where each format keeps its XMP. Every walk reads a few bytes at a time
// through TPictureFile, stops at a count of structures that no real file
// reaches, and never reads more than kMaxXmpBytes of packet text.
#include "platform/picture/XmpExtraction.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

namespace qv {
namespace {

// More segments, chunks, boxes or tags than any real picture has.
constexpr int kMaxStructures = 1 << 16;
// A HEIF 'meta' box is read whole; real ones are a few kilobytes.
constexpr std::uint64_t kMaxMetaBoxBytes = 8 << 20;

// Reads exactly `count` bytes at `offset`, or gives false.
bool ReadExactly(const TPictureFile& file, std::uint64_t offset, void* dest, std::size_t count) {
  return file.ReadAt(offset, dest, count) == count;
}

std::string ReadText(const TPictureFile& file, std::uint64_t offset, std::uint64_t length) {
  if (length > kMaxXmpBytes) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  if (!ReadExactly(file, offset, text.data(), text.size())) return {};
  return text;
}

std::uint32_t Be16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }
std::uint32_t Be32(const std::uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }
std::uint64_t Be64(const std::uint8_t* p) { return std::uint64_t{Be32(p)} << 32 | Be32(p + 4); }
std::uint32_t Le16(const std::uint8_t* p) { return std::uint32_t{p[1]} << 8 | p[0]; }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p + 2) << 16 | Le16(p); }

// ---- JPEG ----------------------------------------------------------------

constexpr std::string_view kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view kExtendedSignature("http://ns.adobe.com/xmp/extension/\0", 35);

// The GUID the main packet names for its extended packet (xmpNote:
// HasExtendedXMP), 32 hexadecimal digits; empty when it names none.
std::string ExtendedGuid(std::string_view main) {
  const std::size_t at = main.find("HasExtendedXMP");
  if (at == std::string_view::npos) return {};
  std::size_t i = at + 14;
  while (i < main.size() && i < at + 40 && !std::isxdigit(static_cast<unsigned char>(main[i]))) ++i;
  if (i + 32 > main.size()) return {};
  const std::string_view guid = main.substr(i, 32);
  for (char c : guid)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
  return std::string(guid);
}

TXmpPackets ReadJpegXmp(const TPictureFile& file) {
  TXmpPackets packets;
  struct TChunk {
    std::string guid;
    std::uint32_t fullLength, offset;
    std::uint64_t dataAt, dataLength;
  };
  std::vector<TChunk> chunks;
  std::uint64_t pos = 2;
  for (int n = 0; n < kMaxStructures; ++n) {
    std::uint8_t marker[4];
    if (!ReadExactly(file, pos, marker, 2) || marker[0] != 0xFF) break;
    if (marker[1] == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    const std::uint8_t code = marker[1];
    if (code == 0xD8 || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (code == 0xDA || code == 0xD9) break;  // the picture data: no metadata after it
    if (!ReadExactly(file, pos + 2, marker + 2, 2)) break;
    const std::uint32_t length = Be16(marker + 2);
    if (length < 2) break;
    const std::uint64_t payload = pos + 4, payloadLength = length - 2;
    if (code == 0xE1) {
      std::array<char, 35 + 32 + 8> head{};
      const std::size_t got = file.ReadAt(payload, head.data(),
                                          std::min<std::size_t>(head.size(), payloadLength));
      const std::string_view start(head.data(), got);
      if (packets.Main.empty() && start.substr(0, kXmpSignature.size()) == kXmpSignature) {
        packets.Main = ReadText(file, payload + kXmpSignature.size(),
                                payloadLength - kXmpSignature.size());
      } else if (got == head.size() &&
                 start.substr(0, kExtendedSignature.size()) == kExtendedSignature) {
        const auto* numbers = reinterpret_cast<const std::uint8_t*>(head.data() + 35 + 32);
        chunks.push_back({std::string(head.data() + 35, 32), Be32(numbers), Be32(numbers + 4),
                          payload + head.size(), payloadLength - head.size()});
      }
    }
    pos = payload + payloadLength;
  }
  if (chunks.empty()) return packets;
  // The chunks of the named GUID (of the first one seen, when the main
  // packet names none), each put at its offset in a packet of the length
  // they all give.
  std::string guid = ExtendedGuid(packets.Main);
  if (guid.empty()) guid = chunks.front().guid;
  std::uint32_t fullLength = 0;
  for (const TChunk& c : chunks)
    if (c.guid == guid) {
      fullLength = c.fullLength;
      break;
    }
  if (fullLength == 0 || fullLength > kMaxXmpBytes - packets.Main.size()) return packets;
  std::string extended(fullLength, ' ');
  for (const TChunk& c : chunks) {
    if (c.guid != guid || c.fullLength != fullLength || c.offset >= fullLength) continue;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(c.dataLength, fullLength - c.offset));
    if (!ReadExactly(file, c.dataAt, extended.data() + c.offset, n)) continue;
  }
  packets.Extended = std::move(extended);
  return packets;
}

// ---- PNG -----------------------------------------------------------------

TXmpPackets ReadPngXmp(const TPictureFile& file) {
  constexpr std::string_view kKeyword("XML:com.adobe.xmp\0", 18);
  std::uint64_t pos = 8;
  for (int n = 0; n < kMaxStructures; ++n) {
    std::uint8_t head[8];
    if (!ReadExactly(file, pos, head, 8)) break;
    const std::uint32_t length = Be32(head);
    const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
    if (type == "IEND" || length > 0x7FFFFFFF) break;
    if (type == "iTXt" && length > kKeyword.size() + 2) {
      char start[18 + 2];
      if (ReadExactly(file, pos + 8, start, sizeof start) &&
          std::string_view(start, kKeyword.size()) == kKeyword && start[18] == 0) {
        // Flag 0: not compressed. Then the language tag and the translated
        // keyword, each ended by NUL, before the text.
        std::string rest = ReadText(file, pos + 8 + 20, length - 20);
        std::size_t i = rest.find('\0');
        if (i != std::string::npos) i = rest.find('\0', i + 1);
        if (i != std::string::npos) return {rest.substr(i + 1), {}};
      }
    }
    pos += std::uint64_t{length} + 12;
  }
  return {};
}

// ---- WebP ----------------------------------------------------------------

TXmpPackets ReadWebpXmp(const TPictureFile& file) {
  std::uint64_t pos = 12;
  for (int n = 0; n < kMaxStructures; ++n) {
    std::uint8_t head[8];
    if (!ReadExactly(file, pos, head, 8)) break;
    const std::uint32_t length = Le32(head + 4);
    if (std::memcmp(head, "XMP ", 4) == 0) return {ReadText(file, pos + 8, length), {}};
    pos += 8 + std::uint64_t{length} + (length & 1);
  }
  return {};
}

// ---- TIFF ----------------------------------------------------------------

TXmpPackets ReadTiffXmp(const TPictureFile& file) {
  std::uint8_t header[8];
  if (!ReadExactly(file, 0, header, 8)) return {};
  const bool little = header[0] == 'I';
  auto u16 = [&](const std::uint8_t* p) { return little ? Le16(p) : Be16(p); };
  auto u32 = [&](const std::uint8_t* p) { return little ? Le32(p) : Be32(p); };
  const std::uint64_t ifd = u32(header + 4);
  std::uint8_t countBytes[2];
  if (!ReadExactly(file, ifd, countBytes, 2)) return {};
  const std::uint32_t count = u16(countBytes);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t entry[12];
    if (!ReadExactly(file, ifd + 2 + 12ull * i, entry, 12)) break;
    const std::uint32_t tag = u16(entry), type = u16(entry + 2), length = u32(entry + 4);
    if (tag != 700) continue;
    // BYTE or UNDEFINED; four bytes or fewer sit in the entry itself.
    if (type != 1 && type != 7) break;
    if (length <= 4) return {std::string(reinterpret_cast<const char*>(entry + 8), length), {}};
    return {ReadText(file, u32(entry + 8), length), {}};
  }
  return {};
}

// ---- ISO base media boxes (HEIF, AVIF, JPEG XL) ---------------------------

struct TBox {
  char type[5] = {};
  std::uint64_t start = 0;    // of the box
  std::uint64_t content = 0;  // of its content
  std::uint64_t end = 0;
};

// The box at `pos` within [pos, limit); false when there is none.
bool ReadBox(const TPictureFile& file, std::uint64_t pos, std::uint64_t limit, TBox& box) {
  std::uint8_t head[16];
  if (pos + 8 > limit || !ReadExactly(file, pos, head, 8)) return false;
  std::uint64_t size = Be32(head);
  box.start = pos;
  box.content = pos + 8;
  std::memcpy(box.type, head + 4, 4);
  if (size == 1) {
    if (pos + 16 > limit || !ReadExactly(file, pos + 8, head + 8, 8)) return false;
    size = Be64(head + 8);
    box.content = pos + 16;
  } else if (size == 0) {
    size = limit - pos;
  }
  if (size < box.content - pos || size > limit - pos) return false;
  box.end = pos + size;
  return true;
}

template <typename Visit>
void ForEachBox(const TPictureFile& file, std::uint64_t from, std::uint64_t limit, Visit visit) {
  TBox box;
  for (int n = 0; n < kMaxStructures && ReadBox(file, from, limit, box); ++n) {
    if (!visit(box)) return;
    from = box.end;
  }
}

TXmpPackets ReadJxlXmp(const TPictureFile& file) {
  TXmpPackets packets;
  ForEachBox(file, 0, file.Size(), [&](const TBox& box) {
    if (std::string_view(box.type) != "xml ") return true;
    // A compressed "brob" box would need Brotli; such packets are not read.
    packets.Main = ReadText(file, box.content, box.end - box.content);
    return false;
  });
  return packets;
}

// A cursor over bytes in memory; a read past the end gives zeros and marks
// it failed.
class TReader {
 public:
  TReader(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
  std::uint64_t Number(int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | Byte();
    return value;
  }
  std::string Text() {  // up to and past a NUL
    std::string text;
    while (FPos < FSize && FData[FPos] != 0) text += static_cast<char>(FData[FPos++]);
    Byte();
    return text;
  }
  const std::uint8_t* Here() const { return FData + FPos; }
  std::size_t Left() const { return FSize - FPos; }
  bool Failed() const { return FFailed; }

 private:
  std::uint8_t Byte() {
    if (FPos >= FSize) {
      FFailed = true;
      return 0;
    }
    return FData[FPos++];
  }
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FPos = 0;
  bool FFailed = false;
};

// Calls visit(type, content, size) for each box in memory, in order.
template <typename Visit>
void ForEachBoxIn(const std::uint8_t* data, std::size_t size, Visit visit) {
  std::size_t pos = 0;
  for (int n = 0; n < kMaxStructures && size - pos >= 8; ++n) {
    std::uint64_t boxSize = Be32(data + pos);
    std::size_t head = 8;
    if (boxSize == 1) {
      if (size - pos < 16) return;
      boxSize = Be64(data + pos + 8);
      head = 16;
    } else if (boxSize == 0) {
      boxSize = size - pos;
    }
    if (boxSize < head || boxSize > size - pos) return;
    visit(std::string_view(reinterpret_cast<const char*>(data + pos + 4), 4), data + pos + head,
          static_cast<std::size_t>(boxSize) - head);
    pos += static_cast<std::size_t>(boxSize);
  }
}

// The XMP item of a HEIF file's 'meta' box (a full box, its content given
// here after the version and flags): the item of type "mime" whose content
// type is application/rdf+xml, located by 'iloc' in the file or in 'idat'.
TXmpPackets ReadHeifMetaXmp(const TPictureFile& file, const std::uint8_t* meta, std::size_t size) {
  std::uint64_t item = 0;
  bool haveItem = false;
  const std::uint8_t* idat = nullptr;
  std::size_t idatSize = 0;
  ForEachBoxIn(meta, size, [&](std::string_view type, const std::uint8_t* data, std::size_t n) {
    if (type == "idat") {
      idat = data;
      idatSize = n;
    }
    if (type != "iinf" || haveItem) return;
    TReader r(data, n);
    const int version = static_cast<int>(r.Number(1));
    r.Number(3);
    r.Number(version == 0 ? 2 : 4);  // the entry count: the boxes that follow say it too
    if (r.Failed()) return;
    ForEachBoxIn(r.Here(), r.Left(), [&](std::string_view entryType, const std::uint8_t* e,
                                         std::size_t en) {
      if (entryType != "infe" || haveItem) return;
      TReader entry(e, en);
      const int v = static_cast<int>(entry.Number(1));
      entry.Number(3);
      if (v < 2) return;
      const std::uint64_t id = entry.Number(v == 2 ? 2 : 4);
      entry.Number(2);  // protection index
      const std::uint64_t itemType = entry.Number(4);
      entry.Text();  // the item's name
      if (entry.Failed() || itemType != 0x6D696D65 /* mime */) return;
      const std::string contentType = entry.Text();
      const std::string encoding = entry.Left() > 0 ? entry.Text() : std::string();
      // A deflated packet would need zlib, which not every build has.
      if (contentType == "application/rdf+xml" && encoding.empty()) {
        item = id;
        haveItem = true;
      }
    });
  });
  if (!haveItem) return {};
  TXmpPackets packets;
  ForEachBoxIn(meta, size, [&](std::string_view type, const std::uint8_t* data, std::size_t n) {
    if (type != "iloc" || !packets.Main.empty()) return;
    TReader r(data, n);
    const int version = static_cast<int>(r.Number(1));
    r.Number(3);
    const int sizes = static_cast<int>(r.Number(2));
    const int offsetSize = sizes >> 12, lengthSize = (sizes >> 8) & 15;
    const int baseSize = (sizes >> 4) & 15, indexSize = version >= 1 ? sizes & 15 : 0;
    const std::uint64_t count = r.Number(version < 2 ? 2 : 4);
    for (std::uint64_t i = 0; i < count && !r.Failed(); ++i) {
      const std::uint64_t id = r.Number(version < 2 ? 2 : 4);
      const int construction = version >= 1 ? static_cast<int>(r.Number(2) & 15) : 0;
      r.Number(2);  // data reference: this file
      const std::uint64_t base = r.Number(baseSize);
      const std::uint64_t extents = r.Number(2);
      std::string text;
      bool usable = id == item && (construction == 0 || (construction == 1 && idat));
      for (std::uint64_t x = 0; x < extents && !r.Failed(); ++x) {
        r.Number(indexSize);
        const std::uint64_t offset = base + r.Number(offsetSize);
        std::uint64_t length = r.Number(lengthSize);
        if (!usable) continue;
        if (length == 0) length = construction == 0 ? file.Size() - std::min(offset, file.Size())
                                                    : idatSize - std::min<std::uint64_t>(offset, idatSize);
        if (offset < base || length > kMaxXmpBytes - text.size()) {
          usable = false;
          continue;
        }
        if (construction == 0) {
          const std::string piece = ReadText(file, offset, length);
          usable = piece.size() == length;
          text += piece;
        } else if (offset <= idatSize && length <= idatSize - offset) {
          text.append(reinterpret_cast<const char*>(idat + offset), static_cast<std::size_t>(length));
        } else {
          usable = false;
        }
      }
      if (id == item) {
        if (usable && !r.Failed()) packets.Main = std::move(text);
        return;
      }
    }
  });
  return packets;
}

TXmpPackets ReadHeifXmp(const TPictureFile& file) {
  TXmpPackets packets;
  ForEachBox(file, 0, file.Size(), [&](const TBox& box) {
    if (std::string_view(box.type) != "meta") return true;
    const std::uint64_t size = box.end - box.content;
    if (size < 4 || size > kMaxMetaBoxBytes) return false;
    std::vector<std::uint8_t> meta(static_cast<std::size_t>(size));
    if (ReadExactly(file, box.content, meta.data(), meta.size()))
      packets = ReadHeifMetaXmp(file, meta.data() + 4, meta.size() - 4);
    return false;
  });
  return packets;
}

}  // namespace

TXmpPackets ReadXmpPackets(const TPictureFile& file) {
  std::uint8_t magic[12] = {};
  const std::size_t got = file.ReadAt(0, magic, sizeof magic);
  if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) return ReadJpegXmp(file);
  if (got >= 8 && std::memcmp(magic, "\x89PNG\r\n\x1A\n", 8) == 0) return ReadPngXmp(file);
  if (got >= 12 && std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WEBP", 4) == 0)
    return ReadWebpXmp(file);
  if (got >= 4 && (std::memcmp(magic, "II*\0", 4) == 0 || std::memcmp(magic, "MM\0*", 4) == 0))
    return ReadTiffXmp(file);
  if (got >= 12 && std::memcmp(magic, "\0\0\0\x0CJXL \r\n\x87\n", 12) == 0) return ReadJxlXmp(file);
  if (got >= 8 && std::memcmp(magic + 4, "ftyp", 4) == 0) return ReadHeifXmp(file);
  return {};
}

TGPanoInfo ReadPictureGPano(const TPictureFile& file) {
  try {
    const TXmpPackets packets = ReadXmpPackets(file);
    if (packets.Main.empty() && packets.Extended.empty()) return {};
    return MergeGPano(ReadGPano(packets.Main), ReadGPano(packets.Extended));
  } catch (...) {
    // Metadata never costs a photo its show (out of memory included).
    return {};
  }
}

}  // namespace qv
