// Writing XMP into encoded pictures by rewriting their container structure;
// the picture data itself is left as the encoder wrote it.
#include "XmpEmbedding.h"

#include <cstring>
#include <stdexcept>

namespace qvgen {
namespace {

// Big-endian writers put the high byte first, so PutBe16(b, 0x1234) appends 0x12 and then 0x34;
// PutBe32 writes two such halves.
void PutBe16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void PutBe32(Bytes& b, std::uint32_t v) {
  PutBe16(b, v >> 16);
  PutBe16(b, v & 0xFFFF);
}
void Append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
void Append(Bytes& b, const void* p, std::size_t n) {
  const auto* bytes = static_cast<const std::uint8_t*>(p);
  b.insert(b.end(), bytes, bytes + n);
}

// The CRC-32 that PNG chunks carry, computed bit by bit without a table. Starting from all ones,
// each byte is folded in and shifted eight times. The value 0u - (crc & 1) is all ones exactly
// when the low bit is set, so the polynomial is XORed in only then. The result is inverted at the
// end.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// The two-byte length counts itself, the signature and the payload, but not the FF E1 marker. So
// it cannot pass 65535: an extended chunk of 65000 bytes gives 2 + 35 + (32 + 4 + 4 + 65000) =
// 65077.
Bytes App1(const std::string& signature, const Bytes& payload) {
  Bytes segment = {0xFF, 0xE1};
  const std::size_t length = 2 + signature.size() + payload.size();
  if (length > 0xFFFF) throw std::runtime_error("XMP: APP1 segment too long");
  PutBe16(segment, static_cast<unsigned>(length));
  Append(segment, signature);
  segment.insert(segment.end(), payload.begin(), payload.end());
  return segment;
}

// The new segments go straight after the start-of-image marker FF D8, ahead of every segment the
// encoder wrote; the rest of the stream is copied unchanged.
Bytes JpegWithSegments(const Bytes& jpeg, const Bytes& segments) {
  if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) throw std::runtime_error("XMP: not a JPEG");
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), segments.begin(), segments.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

// Each signature keeps its terminating zero byte through the explicit length; a plain string
// literal would stop at the embedded zero.
const std::string kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
const std::string kExtendedSignature("http://ns.adobe.com/xmp/extension/\0", 35);

// The chunk goes right after IHDR, which PNG requires to be the first chunk, so IHDR always ends
// at byte 33.
Bytes PngWithXmp(const Bytes& png, const std::string& xmp) {
  // Signature (8) and IHDR (8 + 13 + 4).
  const std::size_t afterHeader = 8 + 25;
  Bytes chunk;
  // The data length counts the 17-letter keyword and its zero (18), the compression flag and
  // method (2), and the empty language tag and translated keyword with their zeros (2), then the
  // packet.
  PutBe32(chunk, static_cast<std::uint32_t>(18 + 2 + 2 + xmp.size()));
  Append(chunk, "iTXt", 4);
  Append(chunk, std::string("XML:com.adobe.xmp\0", 18));
  Append(chunk, std::string("\0\0\0\0", 4));  // not compressed, no language or translation
  Append(chunk, xmp);
  // PNG's CRC covers the chunk type and data but not the length field, hence the first four bytes
  // are skipped.
  PutBe32(chunk, Crc32(chunk.data() + 4, chunk.size() - 4));
  Bytes out(png.begin(), png.begin() + afterHeader);
  out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), png.begin() + afterHeader, png.end());
  return out;
}

// The RIFF header (RIFF, size, WEBP) takes 12 bytes, so the first chunk starts there. A file
// already in the extended layout starts with VP8X and therefore throws.
Bytes WebpWithXmp(const Bytes& webp, const std::string& xmp) {
  // A simple file holds one VP8 or VP8L chunk; the extended layout puts a
  // VP8X chunk (flags and canvas size) before it and the metadata after it.
  const std::uint8_t* chunk = webp.data() + 12;
  int width = 0, height = 0;
  bool alpha = false;
  if (std::memcmp(chunk, "VP8L", 4) == 0) {
    const std::uint8_t* b = chunk + 9;  // after the signature byte 0x2F
    // VP8L stores 14 bits of width − 1, then 14 bits of height − 1, then the alpha bit at bit 28,
    // all little-endian. A 4000 x 800 picture stores 3999 and 799.
    const std::uint32_t bits = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    width = static_cast<int>((bits & 0x3FFF) + 1);
    height = static_cast<int>(((bits >> 14) & 0x3FFF) + 1);
    alpha = (bits >> 28) & 1;
  } else if (std::memcmp(chunk, "VP8 ", 4) == 0) {
    const std::uint8_t* b = chunk + 8 + 6;  // frame tag (3) and start code (3)
    // The key-frame header holds the 14-bit width and height, each with two scale bits above them
    // that the mask drops; a VP8 stream has no alpha here.
    width = (b[0] | b[1] << 8) & 0x3FFF;
    height = (b[2] | b[3] << 8) & 0x3FFF;
  } else {
    throw std::runtime_error("XMP: WebP layout not handled");
  }
  Bytes body;
  Append(body, "WEBP", 4);
  Append(body, "VP8X", 4);
  // The VP8X payload is 10 bytes: flags (0x04 marks XMP, 0x10 alpha), three reserved zero bytes,
  // then canvas width − 1 and height − 1 as 24-bit little-endian values.
  Put32(body, 10);
  body.push_back(static_cast<std::uint8_t>(0x04 | (alpha ? 0x10 : 0)));
  body.insert(body.end(), 3, 0);
  for (int v : {width - 1, height - 1})
    for (int i = 0; i < 3; ++i) body.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  // The old chunks follow VP8X unchanged, and the XMP chunk comes after them. A RIFF chunk is
  // padded to an even length, and the pad byte is not counted in its size.
  body.insert(body.end(), webp.begin() + 12, webp.end());
  Append(body, "XMP ", 4);
  Put32(body, static_cast<std::uint32_t>(xmp.size()));
  Append(body, xmp);
  if (xmp.size() & 1) body.push_back(0);
  Bytes out;
  Append(out, "RIFF", 4);
  // The RIFF size counts everything after the size field, "WEBP" included.
  Put32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes TiffWithXmp(const Bytes& tiff, const std::string& xmp) {
  // A new first directory at the end of the file: the old entries with tag
  // 700 added in its place, the same next-directory link.
  const bool little = tiff[0] == 'I';
  // The header's 'II' (little-endian) or 'MM' (big-endian) rules every read and write; these
  // lambdas pick the matching helper.
  auto u16 = [&](std::size_t at) {
    return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
  };
  auto u32 = [&](std::size_t at) {
    return little ? static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16)
                  : static_cast<std::uint32_t>(u16(at) << 16 | u16(at + 2));
  };
  auto put16 = [&](Bytes& b, unsigned v) { little ? Put16(b, v) : PutBe16(b, v); };
  auto put32 = [&](Bytes& b, std::uint32_t v) { little ? Put32(b, v) : PutBe32(b, v); };
  // Header offset 4 holds the first directory; its first two bytes count its 12-byte entries.
  const std::uint32_t ifd = u32(4);
  const unsigned count = static_cast<unsigned>(u16(ifd));
  Bytes out = tiff;
  // TIFF offsets must be even, so a pad byte goes before the packet, and again before the new
  // directory, whenever the length so far is odd.
  if (out.size() & 1) out.push_back(0);
  const auto xmpAt = static_cast<std::uint32_t>(out.size());
  Append(out, xmp);
  if (out.size() & 1) out.push_back(0);
  const auto newIfd = static_cast<std::uint32_t>(out.size());
  put16(out, count + 1);
  bool added = false;
  // The added entry is tag 700 as UNDEFINED bytes, with the packet length as its count and the
  // packet's offset as its value.
  Bytes entry;
  put16(entry, 700);
  put16(entry, 7);  // UNDEFINED
  put32(entry, static_cast<std::uint32_t>(xmp.size()));
  put32(entry, xmpAt);
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t at = ifd + 2 + 12 * i;
    // Entries must stay in ascending tag order, so the new one goes before the first tag above
    // 700, or at the end when there is none. The old directory stays in the file unreferenced.
    if (!added && u16(at) > 700) {
      out.insert(out.end(), entry.begin(), entry.end());
      added = true;
    }
    out.insert(out.end(), tiff.begin() + static_cast<std::ptrdiff_t>(at),
               tiff.begin() + static_cast<std::ptrdiff_t>(at + 12));
  }
  if (!added) out.insert(out.end(), entry.begin(), entry.end());
  // The next-directory link is read from the old directory's end and copied as is.
  put32(out, u32(ifd + 2 + 12 * count));
  Bytes header;
  put32(header, newIfd);
  // Only the header's first-directory offset changes, written in the file's byte order.
  std::memcpy(out.data() + 4, header.data(), 4);
  return out;
}

// A box has a 32-bit big-endian size that counts its own 8-byte header, then the four-letter type,
// then the content.
void PutBox(Bytes& out, const char* type, const Bytes& content) {
  PutBe32(out, static_cast<std::uint32_t>(8 + content.size()));
  Append(out, type, 4);
  out.insert(out.end(), content.begin(), content.end());
}

Bytes JxlWithXmp(const Bytes& jxl, const std::string& xmp) {
  Bytes out;
  // FF 0A opens a bare code stream. It is wrapped in the 12-byte signature box, an ftyp box (brand
  // "jxl ", minor version 0, compatible "jxl ") and a jxlc box holding the whole stream. A file
  // that is already a container is copied as it is.
  if (jxl.size() >= 2 && jxl[0] == 0xFF && jxl[1] == 0x0A) {
    // A bare code stream goes into a container first.
    const std::uint8_t signature[] = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    Append(out, signature, sizeof signature);
    Bytes ftyp;
    Append(ftyp, "jxl ", 4);
    PutBe32(ftyp, 0);
    Append(ftyp, "jxl ", 4);
    PutBox(out, "ftyp", ftyp);
    PutBox(out, "jxlc", jxl);
  } else {
    out = jxl;
  }
  // The xml box goes at the end in either layout.
  PutBox(out, "xml ", Bytes(xmp.begin(), xmp.end()));
  return out;
}

}  // namespace

std::string GPanoPacket(const GPanoFields& f, bool asElements) {
  const std::pair<const char*, std::string> fields[] = {
      {"ProjectionType", f.projection},
      {"FullPanoWidthPixels", std::to_string(f.fullWidth)},
      {"FullPanoHeightPixels", std::to_string(f.fullHeight)},
      {"CroppedAreaImageWidthPixels", std::to_string(f.croppedWidth)},
      {"CroppedAreaImageHeightPixels", std::to_string(f.croppedHeight)},
      {"CroppedAreaLeftPixels", std::to_string(f.croppedLeft)},
      {"CroppedAreaTopPixels", std::to_string(f.croppedTop)},
  };
  std::string text =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\"\n"
      "    xmlns:GPano=\"http://ns.google.com/photos/1.0/panorama/\"";
  // With elements, the description tag is closed first and each field nests inside it, closed by
  // an end tag. With attributes, each field becomes GPano:Name="value" inside the open tag, e.g.
  // GPano:FullPanoWidthPixels="400", and "/>" closes it.
  if (asElements) {
    text += ">\n";
    for (const auto& [name, value] : fields)
      text += std::string("   <GPano:") + name + ">" + value + "</GPano:" + name + ">\n";
    text += "  </rdf:Description>\n";
  } else {
    for (const auto& [name, value] : fields)
      text += std::string("\n    GPano:") + name + "=\"" + value + "\"";
    text += "/>\n";
  }
  text += " </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
  return text;
}

Bytes WithXmp(const Bytes& picture, const std::string& xmp) {
  // Twelve bytes cover every signature test here; the JPEG XL container check reads bytes 4 to 7.
  // Formats are tried in this order.
  if (picture.size() < 12) throw std::runtime_error("XMP: picture too short");
  const std::uint8_t* p = picture.data();
  if (p[0] == 0xFF && p[1] == 0xD8)
    return JpegWithSegments(picture, App1(kXmpSignature, Bytes(xmp.begin(), xmp.end())));
  if (std::memcmp(p, "\x89PNG", 4) == 0) return PngWithXmp(picture, xmp);
  if (std::memcmp(p, "RIFF", 4) == 0) return WebpWithXmp(picture, xmp);
  if (std::memcmp(p, "II*\0", 4) == 0 || std::memcmp(p, "MM\0*", 4) == 0)
    return TiffWithXmp(picture, xmp);
  if ((p[0] == 0xFF && p[1] == 0x0A) || std::memcmp(p + 4, "JXL ", 4) == 0)
    return JxlWithXmp(picture, xmp);
  throw std::runtime_error("XMP: format not handled");
}

Bytes EncodeWithXmp(const RgbImage& image, const std::string& fileName, const std::string& xmp) {
  // With no dot, find_last_of gives npos and npos + 1 wraps to 0, so the whole name is taken;
  // "a.tif" gives "tif". The comparison is case-sensitive.
  const std::string ext = fileName.substr(fileName.find_last_of('.') + 1);
  if (ext == "heic" || ext == "avif") {
    // HEIC and AVIF take the packet through the encoder's options rather than a rewrite by
    // WithXmp.
    HeifOptions o;
    o.av1 = ext == "avif";
    o.xmp = xmp;
    return EncodeHeif(image, o);
  }
  if (ext == "webp") return WithXmp(EncodeWebp(image), xmp);
  if (ext == "jxl") {
    JxlOptions o;
    o.effort = 3;
    return WithXmp(EncodeJxl(image, o), xmp);
  }
  if (ext == "tif") return WithXmp(EncodeTiff(image), xmp);
  return WithXmp(EncodeByExtension(image, fileName), xmp);
}

Bytes JpegWithExtendedXmp(const Bytes& jpeg, const std::string& main, const std::string& extended,
                          std::size_t chunkBytes) {
  // Every extended segment carries this 32-character id, the extended packet's full length and the
  // chunk's offset. For 150000 bytes in 65000-byte chunks, the offsets are 0, 65000 and 130000,
  // and the last chunk holds 20000 bytes.
  const std::string guid = "0123456789ABCDEF0123456789ABCDEF";
  std::string named = main;
  const std::size_t at = named.find("<rdf:Description rdf:about=\"\"");
  if (at == std::string::npos) throw std::runtime_error("XMP: no description to extend");
  // at + 29 lies just past `<rdf:Description rdf:about=""`, so the namespace and the
  // HasExtendedXMP attribute land inside that tag.
  named.insert(at + 29, " xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" xmpNote:HasExtendedXMP=\"" +
                            guid + "\"");
  Bytes segments = App1(kXmpSignature, Bytes(named.begin(), named.end()));
  for (std::size_t offset = 0; offset < extended.size(); offset += chunkBytes) {
    Bytes payload;
    Append(payload, guid);
    PutBe32(payload, static_cast<std::uint32_t>(extended.size()));
    PutBe32(payload, static_cast<std::uint32_t>(offset));
    Append(payload, extended.substr(offset, chunkBytes));
    const Bytes segment = App1(kExtendedSignature, payload);
    segments.insert(segments.end(), segment.begin(), segment.end());
  }
  return JpegWithSegments(jpeg, segments);
}

}  // namespace qvgen
