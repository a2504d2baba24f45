#include "platform/ui/Dialogs.h"

#include <FL/Fl_Native_File_Chooser.H>
#include <X11/Xatom.h>
#include <sys/stat.h>

#include <set>

#include "platform/ui/posix/FltkInternals.h"

namespace qv {

bool TOpenImageEnDialog::Execute() {
  ui::OpenDisplay();
  Fl_Native_File_Chooser chooser;
  chooser.title(Title.c_str());
  chooser.type(AllowMultiSelect ? Fl_Native_File_Chooser::BROWSE_MULTI_FILE
                                : Fl_Native_File_Chooser::BROWSE_FILE);
  // FLTK's filter syntax: "Text\t{*.a,*.b}" entries separated by new lines.
  String filter;
  for (const FilterEntry& entry : FilterEntries()) {
    String braces;
    size_t start = 0;
    while (start <= entry.Patterns.size()) {
      size_t end = entry.Patterns.find(';', start);
      if (end == String::npos) end = entry.Patterns.size();
      String one = entry.Patterns.substr(start, end - start);
      // One case is enough: FLTK matches file names ignoring case. A copy
      // in capitals would also make the list of every picture extension
      // longer than the 511 characters FLTK keeps of a pattern, and a cut
      // pattern matches no file at all.
      if (!one.empty()) braces += (braces.empty() ? "" : ",") + one;
      start = end + 1;
    }
    // FLTK shows the pattern after the name itself, and its GTK chooser
    // reads the pattern from the first "(" on: a name with the patterns in
    // parentheses left every picture out. The name goes without them.
    String name = entry.Text.substr(0, entry.Text.find(" ("));
    for (char& c : name)
      if (c == '(' || c == ')') c = ' ';
    filter += name + "\t{" + braces + "}\n";
  }
  chooser.filter(filter.c_str());
  Files.clear();
  if (chooser.show() != 0) return false;
  for (int i = 0; i < chooser.count(); ++i) {
    String file = chooser.filename(i);
    struct stat info {};
    if (FileMustExist && (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) continue;
    Files.push_back(file);
  }
  return !Files.empty();
}

namespace {
std::set<HWND> gDisabled;
}

bool EnableWindow(HWND window, bool enable) {
  bool wasDisabled = gDisabled.count(window) != 0;
  if (enable)
    gDisabled.erase(window);
  else
    gDisabled.insert(window);
  return wasDisabled;
}

bool KeepAbove(TForm& form, HWND owner) {
  Display* display = ui::DisplayOrNull();
  HWND self = form.Handle();
  if (!display || self == 0 || owner == 0) return false;
  return ui::Trapped([&] {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, owner, &attributes)) return false;
    XSetTransientForHint(display, self, owner);
    XRaiseWindow(display, self);
    XSync(display, False);
    return true;
  });
}

bool SetForegroundWindow(HWND window) {
  Display* display = ui::DisplayOrNull();
  if (!display || window == 0) return false;
  return ui::Trapped([&] {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    XRaiseWindow(display, window);
    if (attributes.map_state == IsViewable)
      XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    return true;
  });
}

}  // namespace qv
