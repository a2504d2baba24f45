// The GPano reader: a scan of the packet's tags, enough for the attribute and
// element forms of rdf:Description, with every loop bounded by the text.
#include "platform/picture/XmpPanorama.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace qv {
namespace {

constexpr std::string_view kGPanoNamespace = "http://ns.google.com/photos/1.0/panorama/";
// A packet binds the namespace once or twice; more prefixes than this are
// not worth following.
constexpr std::size_t kMaxPrefixes = 8;
// Sizes beyond the engine's pictures are still plausible for the whole
// panorama a crop was taken from; anything larger is nonsense.
constexpr std::int64_t kMaxPanoPixels = std::int64_t{1} << 30;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool IsNameChar(char c) { return !IsSpace(c) && c != '/' && c != '>' && c != '=' && c != '<'; }

// One start tag: its name, its attributes, whether it closes itself, and
// where the text after it begins.
struct TStartTag {
  std::string_view name;
  std::vector<std::pair<std::string_view, std::string_view>> attributes;
  bool selfClosing = false;
  std::size_t end = 0;
};

// Calls visit(tag) for every start tag of the text, in order. Comments,
// processing instructions, CDATA, declarations and end tags are skipped; a
// malformed tag ends at its next '>'.
template <typename Visit>
void ForEachStartTag(std::string_view text, Visit visit) {
  std::size_t pos = 0;
  TStartTag tag;
  auto skipPast = [&](std::size_t from, std::string_view close) {
    const std::size_t at = text.find(close, from);
    return at == std::string_view::npos ? text.size() : at + close.size();
  };
  while (pos < text.size()) {
    const std::size_t open = text.find('<', pos);
    if (open == std::string_view::npos) return;
    const std::string_view rest = text.substr(open);
    if (rest.substr(0, 4) == "<!--") {
      pos = skipPast(open + 4, "-->");
      continue;
    }
    if (rest.substr(0, 9) == "<![CDATA[") {
      pos = skipPast(open + 9, "]]>");
      continue;
    }
    if (rest.substr(0, 2) == "<?") {
      pos = skipPast(open + 2, "?>");
      continue;
    }
    if (rest.substr(0, 2) == "<!" || rest.substr(0, 2) == "</") {
      pos = skipPast(open + 2, ">");
      continue;
    }
    std::size_t i = open + 1;
    const std::size_t nameStart = i;
    while (i < text.size() && IsNameChar(text[i])) ++i;
    tag.name = text.substr(nameStart, i - nameStart);
    tag.attributes.clear();
    tag.selfClosing = false;
    bool wellFormed = !tag.name.empty();
    while (wellFormed) {
      while (i < text.size() && IsSpace(text[i])) ++i;
      if (i >= text.size()) {
        wellFormed = false;
        break;
      }
      if (text[i] == '>') break;
      if (text[i] == '/') {
        tag.selfClosing = true;
        ++i;
        wellFormed = i < text.size() && text[i] == '>';
        break;
      }
      const std::size_t attrStart = i;
      while (i < text.size() && IsNameChar(text[i])) ++i;
      const std::string_view attrName = text.substr(attrStart, i - attrStart);
      while (i < text.size() && IsSpace(text[i])) ++i;
      if (attrName.empty() || i >= text.size() || text[i] != '=') {
        wellFormed = false;
        break;
      }
      ++i;
      while (i < text.size() && IsSpace(text[i])) ++i;
      if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) {
        wellFormed = false;
        break;
      }
      const char quote = text[i++];
      const std::size_t close = text.find(quote, i);
      // No closing quote anywhere: no later tag can be read either (and
      // looking again for every one would take quadratic time).
      if (close == std::string_view::npos) return;
      tag.attributes.emplace_back(attrName, text.substr(i, close - i));
      i = close + 1;
    }
    if (!wellFormed) {
      pos = skipPast(open + 1, ">");
      continue;
    }
    tag.end = i + 1;
    visit(static_cast<const TStartTag&>(tag));
    pos = tag.end;
  }
}

// The local name of a qualified name whose prefix is bound to the GPano
// namespace; empty otherwise.
std::string_view GPanoLocalName(std::string_view qualified,
                                const std::vector<std::string_view>& prefixes) {
  const std::size_t colon = qualified.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string_view prefix = qualified.substr(0, colon);
  if (std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end()) return {};
  return qualified.substr(colon + 1);
}

// A whole number of pixels: digits, optionally a sign '+' and a fraction of
// zeros ("8000.0", as some tools write it). -1 for anything else.
std::int32_t ParsePixels(std::string_view s) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const std::size_t dot = s.find('.');
  if (dot != std::string_view::npos) {
    const std::string_view fraction = s.substr(dot + 1);
    if (fraction.find_first_not_of('0') != std::string_view::npos) return -1;
    s = s.substr(0, dot);
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || error != std::errc() || end != s.data() + s.size() || value < 0 ||
      value > kMaxPanoPixels)
    return -1;
  return static_cast<std::int32_t>(value);
}

bool ParseDegrees(std::string_view s, double& degrees) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || error != std::errc() || end != s.data() + s.size() || !std::isfinite(value) ||
      std::fabs(value) > 1e6)
    return false;
  value = std::fmod(value, 360.0);
  degrees = value < 0 ? value + 360.0 : value;
  return true;
}

enum TField {
  fdProjection,
  fdFullWidth,
  fdFullHeight,
  fdCroppedWidth,
  fdCroppedHeight,
  fdCroppedLeft,
  fdCroppedTop,
  fdPoseHeading,
  fdCount
};

constexpr std::array<std::string_view, fdCount> kFieldNames = {
    "ProjectionType",          "FullPanoWidthPixels",          "FullPanoHeightPixels",
    "CroppedAreaImageWidthPixels", "CroppedAreaImageHeightPixels", "CroppedAreaLeftPixels",
    "CroppedAreaTopPixels",    "PoseHeadingDegrees"};

// Collects the values as they are found: a field found twice with different
// texts cannot be trusted and reads as unknown.
class TFieldValues {
 public:
  void Offer(std::string_view localName, std::string_view value) {
    const auto it = std::find(kFieldNames.begin(), kFieldNames.end(), localName);
    if (it == kFieldNames.end()) return;
    const auto field = static_cast<std::size_t>(it - kFieldNames.begin());
    value = Trim(value);
    if (!FSeen[field]) {
      FSeen[field] = true;
      FValues[field] = value;
    } else if (FValues[field] != value) {
      FConflict[field] = true;
    }
  }

  TGPanoInfo Result() const {
    TGPanoInfo info;
    for (std::size_t f = 0; f < fdCount; ++f) info.Present = info.Present || FSeen[f];
    auto text = [&](TField f) { return FSeen[f] && !FConflict[f] ? FValues[f] : std::string_view(); };
    for (char c : text(fdProjection))
      info.ProjectionType += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    auto pixels = [&](TField f) { return text(f).empty() ? -1 : ParsePixels(text(f)); };
    info.FullPanoWidthPixels = pixels(fdFullWidth);
    info.FullPanoHeightPixels = pixels(fdFullHeight);
    info.CroppedAreaImageWidthPixels = pixels(fdCroppedWidth);
    info.CroppedAreaImageHeightPixels = pixels(fdCroppedHeight);
    info.CroppedAreaLeftPixels = pixels(fdCroppedLeft);
    info.CroppedAreaTopPixels = pixels(fdCroppedTop);
    if (!text(fdPoseHeading).empty())
      info.HasPoseHeading = ParseDegrees(text(fdPoseHeading), info.PoseHeadingDegrees);
    return info;
  }

 private:
  std::array<bool, fdCount> FSeen{};
  std::array<bool, fdCount> FConflict{};
  std::array<std::string_view, fdCount> FValues{};
};

}  // namespace

TGPanoInfo ReadGPano(std::string_view xmp) {
  xmp = xmp.substr(0, std::min(xmp.size(), kMaxXmpBytes));
  // The prefixes first: a packet may declare the namespace on a tag after
  // (or in the same tag as) the first use.
  std::vector<std::string_view> prefixes;
  ForEachStartTag(xmp, [&](const TStartTag& tag) {
    for (const auto& [name, value] : tag.attributes) {
      if (name.substr(0, 6) != "xmlns:" || Trim(value) != kGPanoNamespace) continue;
      const std::string_view prefix = name.substr(6);
      if (prefixes.size() < kMaxPrefixes &&
          std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end())
        prefixes.push_back(prefix);
    }
  });
  if (prefixes.empty()) return {};

  TFieldValues values;
  ForEachStartTag(xmp, [&](const TStartTag& tag) {
    // Attribute form: <rdf:Description GPano:FullPanoWidthPixels="8000" ...>
    for (const auto& [name, value] : tag.attributes) {
      const std::string_view local = GPanoLocalName(name, prefixes);
      if (!local.empty()) values.Offer(local, value);
    }
    // Element form: <GPano:FullPanoWidthPixels>8000</GPano:FullPanoWidthPixels>;
    // the text up to the next tag, which must be this element's end.
    const std::string_view local = GPanoLocalName(tag.name, prefixes);
    if (local.empty() || tag.selfClosing) return;
    const std::size_t next = xmp.find('<', tag.end);
    if (next == std::string_view::npos || xmp.substr(next, 2) != "</") return;
    values.Offer(local, xmp.substr(tag.end, next - tag.end));
  });
  return values.Result();
}

TGPanoInfo MergeGPano(const TGPanoInfo& main, const TGPanoInfo& extended) {
  TGPanoInfo merged = main;
  merged.Present = main.Present || extended.Present;
  if (merged.ProjectionType.empty()) merged.ProjectionType = extended.ProjectionType;
  auto fill = [](std::int32_t& field, std::int32_t other) {
    if (field < 0) field = other;
  };
  fill(merged.FullPanoWidthPixels, extended.FullPanoWidthPixels);
  fill(merged.FullPanoHeightPixels, extended.FullPanoHeightPixels);
  fill(merged.CroppedAreaImageWidthPixels, extended.CroppedAreaImageWidthPixels);
  fill(merged.CroppedAreaImageHeightPixels, extended.CroppedAreaImageHeightPixels);
  fill(merged.CroppedAreaLeftPixels, extended.CroppedAreaLeftPixels);
  fill(merged.CroppedAreaTopPixels, extended.CroppedAreaTopPixels);
  if (!merged.HasPoseHeading) {
    merged.HasPoseHeading = extended.HasPoseHeading;
    merged.PoseHeadingDegrees = extended.PoseHeadingDegrees;
  }
  return merged;
}

}  // namespace qv
