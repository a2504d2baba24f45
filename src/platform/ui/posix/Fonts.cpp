// Fonts: the forms' fonts as FLTK's, with a narrow stand-in for the
// classic dialog faces where they are missing.
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <deque>
#include <map>

#include "platform/ui/posix/FltkInternals.h"

namespace qv::ui {

namespace {

// The classic Windows dialog faces are seldom installed here, and fontconfig's
// usual stand-in for them (DejaVu Sans) is a good tenth wider, which pushes
// captions under the controls beside them. Where the face itself is missing,
// these take the metric twin of Arial, whose widths are close to all three.
const char* const kNarrowStandIn = "Liberation Sans";
bool IsClassicDialogFace(const std::string& name) {
  return strcasecmp(name.c_str(), "MS Sans Serif") == 0 ||
         strcasecmp(name.c_str(), "Tahoma") == 0 || strcasecmp(name.c_str(), "Arial") == 0;
}

// True when fontconfig has a face of exactly this family.
bool FaceInstalled(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, fields);
  const bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(fields);
  FcPatternDestroy(pattern);
  return found;
}

std::string FaceFor(const std::string& name) {
  if (!IsClassicDialogFace(name) || FaceInstalled(name)) return name;
  static const bool standInInstalled = FaceInstalled(kNarrowStandIn);
  return standInInstalled ? kNarrowStandIn : name;
}

}  // namespace

Fl_Font FontIndex(const TFont& font) {
  // FLTK's Xft fonts take a fontconfig family after a style letter (' ' =
  // regular, 'B' = bold); fontconfig substitutes a close face for a missing
  // one. FLTK keeps the name pointer, so the names live here for good.
  static std::deque<std::string> names;
  static std::map<std::string, Fl_Font> indexes;
  std::string name = (font.Bold ? "B" : " ") + FaceFor(font.Name);
  auto found = indexes.find(name);
  if (found != indexes.end()) return found->second;
  Fl_Font index = static_cast<Fl_Font>(FL_FREE_FONT + indexes.size());
  names.push_back(name);
  Fl::set_font(index, names.back().c_str());
  indexes[name] = index;
  return index;
}

}  // namespace qv::ui
