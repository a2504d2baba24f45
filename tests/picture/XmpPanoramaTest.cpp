// The GPano reader: both forms cameras write, any prefix, packets it must
// not trust (conflicting or nonsense values), and text that is no XML.
#include <gtest/gtest.h>

#include <string>

#include "platform/picture/XmpPanorama.h"

namespace qv {
namespace {

// Wraps a description fragment in the xpacket, x:xmpmeta and rdf:RDF envelopes cameras write, so
// each case spells out only the part under test.
std::string Packet(const std::string& description) {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n" +
         description + "\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

// Binds the GPano prefix to the panorama namespace. The cases that use another prefix, or this
// prefix with another URI, show that the reader matches fields by namespace URI rather than by
// prefix text.
const char* const kNs = "xmlns:GPano=\"http://ns.google.com/photos/1.0/panorama/\"";

// The expected outcome of one read. An empty projection or -1 in an integer field means that field
// is not known, and a negative heading means none.
struct TExpected {
  bool present;
  const char* projection;
  int fullWidth, fullHeight, croppedWidth, croppedHeight, left, top;
  double heading;  // < 0: none
};

// One input packet with its expected fields; the name labels failures through SCOPED_TRACE.
struct TCase {
  const char* name;
  std::string xmp;
  TExpected expected;
};

// Compares every field. The heading is compared only when one is expected, since HasPoseHeading
// alone says whether PoseHeadingDegrees means anything.
void ExpectInfo(const TGPanoInfo& info, const TExpected& e) {
  EXPECT_EQ(info.Present, e.present);
  EXPECT_EQ(info.ProjectionType, e.projection);
  EXPECT_EQ(info.FullPanoWidthPixels, e.fullWidth);
  EXPECT_EQ(info.FullPanoHeightPixels, e.fullHeight);
  EXPECT_EQ(info.CroppedAreaImageWidthPixels, e.croppedWidth);
  EXPECT_EQ(info.CroppedAreaImageHeightPixels, e.croppedHeight);
  EXPECT_EQ(info.CroppedAreaLeftPixels, e.left);
  EXPECT_EQ(info.CroppedAreaTopPixels, e.top);
  EXPECT_EQ(info.HasPoseHeading, e.heading >= 0);
  if (e.heading >= 0) {
    EXPECT_DOUBLE_EQ(info.PoseHeadingDegrees, e.heading);
  }
}

TEST(XmpPanorama, ReadsTheFieldsInEveryFormCamerasWrite) {
  const std::string ns = kNs;
  // In these cases the projection is lowercased, a field inside an XML comment is ignored (99 is
  // not taken), -90 degrees comes back as 270, and "300.0" reads as 300. A field given twice with
  // different values drops to -1, while the one repeated with the same value is kept. Of the
  // nonsense values only "+12" survives; negative, exponent, overflowing, fractional and empty
  // counts are refused. Present is true exactly when at least one field survives, so a cut-off
  // packet still keeps the fields read before the cut.
  const TCase cases[] = {
      {"attributes of rdf:Description, a full circle",
       Packet("<rdf:Description rdf:about=\"\" " + ns +
              "\n GPano:ProjectionType=\"equirectangular\" GPano:FullPanoWidthPixels=\"8000\""
              " GPano:FullPanoHeightPixels=\"4000\" GPano:CroppedAreaImageWidthPixels=\"8000\""
              " GPano:CroppedAreaImageHeightPixels=\"1400\" GPano:CroppedAreaLeftPixels=\"0\""
              " GPano:CroppedAreaTopPixels=\"1300\" GPano:PoseHeadingDegrees=\"87.5\"/>"),
       {true, "equirectangular", 8000, 4000, 8000, 1400, 0, 1300, 87.5}},
      {"child elements, another prefix, single quotes",
       Packet("<rdf:Description rdf:about='' xmlns:pano='http://ns.google.com/photos/1.0/panorama/'>"
              "<pano:ProjectionType>Equirectangular</pano:ProjectionType>"
              "<pano:FullPanoWidthPixels> 6000 </pano:FullPanoWidthPixels>"
              "<pano:FullPanoHeightPixels>3000</pano:FullPanoHeightPixels>"
              "<pano:CroppedAreaImageWidthPixels>4500</pano:CroppedAreaImageWidthPixels>"
              "<pano:CroppedAreaImageHeightPixels>3000</pano:CroppedAreaImageHeightPixels>"
              "<pano:CroppedAreaLeftPixels>750</pano:CroppedAreaLeftPixels>"
              "<pano:CroppedAreaTopPixels>0</pano:CroppedAreaTopPixels>"
              "</rdf:Description>"),
       {true, "equirectangular", 6000, 3000, 4500, 3000, 750, 0, -1}},
      {"a sphere, some fields as attributes and the rest as elements",
       Packet("<rdf:Description " + ns +
              " GPano:ProjectionType=\"equirectangular\" GPano:FullPanoWidthPixels=\"4096\">"
              "<GPano:FullPanoHeightPixels>2048</GPano:FullPanoHeightPixels>"
              "<GPano:CroppedAreaImageWidthPixels>4096</GPano:CroppedAreaImageWidthPixels>"
              "<GPano:CroppedAreaImageHeightPixels>2048</GPano:CroppedAreaImageHeightPixels>"
              "<!-- <GPano:CroppedAreaTopPixels>99</GPano:CroppedAreaTopPixels> -->"
              "<GPano:CroppedAreaTopPixels>0</GPano:CroppedAreaTopPixels>"
              "<GPano:PoseHeadingDegrees>-90</GPano:PoseHeadingDegrees>"
              "</rdf:Description>"),
       {true, "equirectangular", 4096, 2048, 4096, 2048, -1, 0, 270}},
      {"the namespace declared on the root after its first use",
       "<x:xmpmeta><rdf:RDF><rdf:Description GPano:FullPanoWidthPixels=\"300.0\"/></rdf:RDF>"
       "<rdf:Description " + ns + "/></x:xmpmeta>",
       {true, "", 300, -1, -1, -1, -1, -1, -1}},
      {"a field given twice with different values is unknown, the same twice is kept",
       Packet("<rdf:Description " + ns +
              " GPano:FullPanoWidthPixels=\"8000\" GPano:CroppedAreaImageWidthPixels=\"8000\">"
              "<GPano:FullPanoWidthPixels>7000</GPano:FullPanoWidthPixels>"
              "<GPano:CroppedAreaImageWidthPixels>8000</GPano:CroppedAreaImageWidthPixels>"
              "</rdf:Description>"),
       {true, "", -1, -1, 8000, -1, -1, -1, -1}},
      {"values that are no pixel counts",
       Packet("<rdf:Description " + ns +
              " GPano:FullPanoWidthPixels=\"-8000\" GPano:FullPanoHeightPixels=\"4e3\""
              " GPano:CroppedAreaImageWidthPixels=\"99999999999999999999\""
              " GPano:CroppedAreaImageHeightPixels=\"12.5\" GPano:CroppedAreaLeftPixels=\"\""
              " GPano:CroppedAreaTopPixels=\"+12\" GPano:PoseHeadingDegrees=\"north\"/>"),
       {true, "", -1, -1, -1, -1, -1, 12, -1}},
      {"the same names under another namespace",
       Packet("<rdf:Description xmlns:GPano=\"http://example.com/not-gpano/\""
              " GPano:FullPanoWidthPixels=\"8000\" GPano:CroppedAreaImageWidthPixels=\"8000\"/>"),
       {false, "", -1, -1, -1, -1, -1, -1, -1}},
      {"no XMP at all", "", {false, "", -1, -1, -1, -1, -1, -1, -1}},
      {"a packet cut short inside a quoted value",
       "<x:xmpmeta><rdf:RDF><rdf:Description " + ns +
           " GPano:FullPanoWidthPixels=\"8000\"/><rdf:Description GPano:CroppedAreaImageWidthPixels=\"80",
       {true, "", 8000, -1, -1, -1, -1, -1, -1}},
      {"an element with children instead of a value",
       Packet("<rdf:Description " + ns +
              "><GPano:ProjectionType><rdf:Alt><rdf:li>equirectangular</rdf:li></rdf:Alt>"
              "</GPano:ProjectionType></rdf:Description>"),
       {false, "", -1, -1, -1, -1, -1, -1, -1}},
  };
  // Each case reads its packet on its own, so no state carries from one case to the next.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectInfo(ReadGPano(c.xmp), c.expected);
  }
}

TEST(XmpPanorama, ExtendedPacketFillsOnlyWhatTheMainPacketLacks) {
  const std::string ns = kNs;
  // The main packet gives the projection and the full width.
  const TGPanoInfo main = ReadGPano(Packet(
      "<rdf:Description " + ns +
      " GPano:ProjectionType=\"cylindrical\" GPano:FullPanoWidthPixels=\"5000\"/>"));
  // The extended packet disagrees on both of those and adds a cropped width and a heading.
  const TGPanoInfo extended = ReadGPano(Packet(
      "<rdf:Description " + ns +
      " GPano:ProjectionType=\"equirectangular\" GPano:FullPanoWidthPixels=\"9999\""
      " GPano:CroppedAreaImageWidthPixels=\"5000\" GPano:PoseHeadingDegrees=\"10\"/>"));
  // MergeGPano keeps main's cylindrical and 5000, not the extended packet's 9999. It fills only
  // the gaps, the cropped width 5000 and the heading 10, and fields that neither packet has stay
  // -1.
  ExpectInfo(MergeGPano(main, extended), {true, "cylindrical", 5000, -1, 5000, -1, -1, -1, 10});
  // Two default infos merge into one that is not present, with every field unknown: merging
  // creates nothing by itself.
  ExpectInfo(MergeGPano(TGPanoInfo{}, TGPanoInfo{}), {false, "", -1, -1, -1, -1, -1, -1, -1});
}

// The namespace declaration comes first, then kMaxXmpBytes spaces push the field past the limit.
// Only the declaration lies within reach, so no field is read and Present stays false.
TEST(XmpPanorama, TextBeyondTheLimitIsNotRead) {
  std::string xmp = Packet(std::string("<rdf:Description ") + kNs + "/>");
  xmp += std::string(kMaxXmpBytes, ' ');
  xmp += "<rdf:Description GPano:FullPanoWidthPixels=\"8000\"/>";
  EXPECT_FALSE(ReadGPano(xmp).Present);
}

}  // namespace
}  // namespace qv
