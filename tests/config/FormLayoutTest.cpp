// The dialog as built: each component at its bounds with its texts, read
// back through the form library.
#include <gtest/gtest.h>

#include "../ui/PrivateDisplay.h"
#include "config/ConfigureFrm.h"
#include "platform/ui/Forms.h"

namespace qv {
namespace {

// Expected rectangle of one control, in form client coordinates, in the order Left, Top, Width,
// Height.
struct Bounds {
  int Left, Top, Width, Height;
};

// Checks each edge on its own, so a failure names the control and the one edge that is off instead
// of reporting a whole-rectangle mismatch.
void ExpectAt(const TControl& control, Bounds b, const char* name) {
  EXPECT_EQ(control.Left(), b.Left) << name;
  EXPECT_EQ(control.Top(), b.Top) << name;
  EXPECT_EQ(control.Width(), b.Width) << name;
  EXPECT_EQ(control.Height(), b.Height) << name;
}

TEST(ConfigureFormLayout, ComponentsAtTheirBoundsWithTheirTexts) {
  TApplication application;
  // The form's caption is expected to be "Configure " followed by this title, so the title has to
  // be set before CreateForm builds the form.
  Application->Title = "Quindle Tickwell Screen Saver";
  TConfigureForm* form = nullptr;
  // CreateForm fills the pointer with the new form; every check below dereferences it.
  application.CreateForm(form);
  EXPECT_EQ(form->Caption, "Configure Quindle Tickwell Screen Saver");
  EXPECT_EQ(form->ClientWidth(), 455);
  EXPECT_EQ(form->ClientHeight(), 445);
  EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsDialog);

  // OK and Cancel share one row: 260 plus width 87 ends at 347, which leaves a 7-pixel gap before
  // Cancel at 354.
  ExpectAt(*form->btnOk, {260, 410, 87, 24}, "btnOk");
  ExpectAt(*form->btnCancel, {354, 410, 87, 24}, "btnCancel");
  ExpectAt(*form->PageControl1, {10, 75, 433, 321}, "PageControl1");
  EXPECT_EQ(form->PageControl1->TabWidth, 100);
  // The first tab, the image list, must be the one shown when the dialog opens.
  EXPECT_EQ(form->PageControl1->ActivePageIndex(), 0);
  EXPECT_EQ(form->TabSheet1->Caption, "Image List");
  EXPECT_EQ(form->TabSheet2->Caption, "Settings");
  EXPECT_EQ(form->TabSheet3->Caption, "Help");
  EXPECT_TRUE(form->btnOk->Default);
  EXPECT_TRUE(form->btnCancel->Cancel);

  // Page controls, in the page's coordinates.
  const TRect page = form->PageControl1->PageRect();
  // One control expected on a tab sheet, with bounds relative to the sheet's client area.
  struct OnPage {
    const TControl* Control;
    Bounds At;
    const char* Name;
  };
  // Controls from all three sheets share one list because every sheet of the page control uses the
  // same PageRect, so one offset serves them all.
  const OnPage placed[] = {
      {form->ListBox1.get(), {8, 8, 313, 257}, "ListBox1"},
      {form->btnDefault.get(), {328, 8, 87, 25}, "btnDefault"},
      {form->btnUp.get(), {328, 104, 87, 25}, "btnUp"},
      {form->btnDown.get(), {328, 136, 87, 25}, "btnDown"},
      {form->btnAdd.get(), {328, 208, 87, 25}, "btnAdd"},
      {form->btnRemove.get(), {328, 240, 87, 25}, "btnRemove"},
      {form->chkUpdate.get(), {16, 22, 145, 17}, "chkUpdate"},
      {form->spnUpdate.get(), {162, 19, 57, 22}, "spnUpdate"},
      {form->cmbStretch.get(), {108, 56, 145, 21}, "cmbStretch"},
      {form->cmbDisplayOrder.get(), {108, 92, 145, 21}, "cmbDisplayOrder"},
      {form->spnSpeed.get(), {108, 128, 57, 22}, "spnSpeed"},
      {form->chkShowQuindleInfo.get(), {16, 163, 244, 17}, "chkShowQuindleInfo"},
      {form->Label6.get(), {48, 229, 313, 19}, "Label6"},
      {form->Memo1.get(), {8, 12, 409, 278}, "Memo1"},
  };
  for (const OnPage& p : placed) {
    // For a spin edit the expected height is raised to what its font needs; with a design height
    // of 22 and a MinimumHeight of 24, the check expects 24.
    int height = p.At.Height;
    // A spin edit grows to the least height its font needs.
    if (auto* spin = dynamic_cast<const TQSpinEdit*>(p.Control))
      height = std::max(height, spin->MinimumHeight());
    // Design coordinates are shifted by the page's top-left corner; with a page starting at
    // (4,24), ListBox1 at (8,8) is expected at (12,32).
    ExpectAt(*p.Control, {page.Left + p.At.Left, page.Top + p.At.Top, p.At.Width, height}, p.Name);
  }
  // Labels that grow to their text keep their place.
  EXPECT_EQ(form->LinkLabel1->Left(), page.Left + 8);
  // Only the position is pinned exactly; the width is a lower bound because the label sizes itself
  // to its caption and font.
  EXPECT_EQ(form->LinkLabel1->Top(), page.Top + 272);
  EXPECT_GE(form->LinkLabel1->Width(), 131);

  EXPECT_EQ(form->Label1->Caption(), "Vorlune Screen Saver");
  EXPECT_EQ(form->Label2->Caption(), "by Quindle");
  EXPECT_EQ(form->btnDefault->Caption(), "Default...");
  EXPECT_EQ(form->btnDefault->Hint(), "Reset the list of images to the default");
  EXPECT_EQ(form->btnUp->Caption(), "Move Up");
  // Move Up and Move Down are otherwise matching buttons that carry opposite signs in Tag.
  EXPECT_EQ(form->btnUp->Tag, -1);
  EXPECT_EQ(form->btnDown->Tag, 1);
  EXPECT_EQ(form->btnAdd->Hint(), "Add an image to the display list");
  EXPECT_EQ(form->btnRemove->Hint(), "Remove the selected image from the display list");
  EXPECT_EQ(form->LinkLabel1->Caption(), "Get more Panoramic photos");
  // The link label in the built form is expected to have no link target.
  EXPECT_EQ(form->LinkLabel1->Link(), "");
  EXPECT_EQ(form->chkUpdate->Caption(), "Change the image every");
  EXPECT_EQ(form->chkShowQuindleInfo->Caption(), "Show Quindle info and progress on startup");
  EXPECT_EQ(form->cmbStretch->Items(),
            (std::vector<String>{"No Stretching", "Fast Stretching", "Quality Stretching"}));
  EXPECT_EQ(form->cmbDisplayOrder->Items(), (std::vector<String>{"Random", "In Sequence"}));
  EXPECT_EQ(form->spnSpeed->MinValue, 1);
  EXPECT_EQ(form->spnSpeed->MaxValue, 1000);
  EXPECT_EQ(form->spnUpdate->MaxValue, 10000);
  // Only the 28-character heading and one whole key line are pinned, so the rest of the help text
  // can change without breaking the test.
  EXPECT_EQ(form->Memo1->Text().substr(0, 28), "QUINDLE VORLUNE SCREEN SAVER");
  EXPECT_NE(form->Memo1->Text().find("\nC       Change to another image from your image list\n"),
            String::npos);
  // These indexes point into ImageList1, which must hold 8 images for them to be in range.
  EXPECT_EQ(form->btnOk->ImageIndex(), 1);
  EXPECT_EQ(form->btnCancel->ImageIndex(), 2);
  EXPECT_EQ(form->ImageList1.Count(), 8);
}

}  // namespace
}  // namespace qv
