// The configuration dialog of configure mode: the photo list and the five
// settings, edited in controls and saved only by OK.
#pragma once
#include <memory>

#include "controls/LinkLabel.h"
#include "controls/QSpin.h"
#include "controls/scBitBtn.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "saver/Settings.h"

namespace qv {

// The dialog's controls are public members, created and laid out by the constructor and owned
// through unique_ptr; the handlers below are wired to their events there, and FormCreate fills
// them from the settings.
class TConfigureForm : public TForm {
 public:
  TConfigureForm();
  ~TConfigureForm() override;

  // The 16 x 16 size given here is replaced in the constructor by one scaled to the desktop.
  TImageList ImageList1{16, 16};
  std::unique_ptr<TLabel> Label1, Label2;
  std::unique_ptr<TsitBitBtn> btnOk, btnCancel;
  std::unique_ptr<TPageControl> PageControl1;
  // These point to the pages that PageControl1->AddPage returns, and stay null until the
  // constructor has run.
  TTabSheet* TabSheet1 = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TTabSheet* TabSheet3 = nullptr;
  std::unique_ptr<TListBox> ListBox1;
  // btnUp and btnDown carry Tags of -1 and +1, which btnUpClick adds to the selected index.
  std::unique_ptr<TsitBitBtn> btnDefault, btnUp, btnDown, btnAdd, btnRemove;
  std::unique_ptr<TLinkLabel> LinkLabel1;
  std::unique_ptr<TCheckBox> chkUpdate;
  std::unique_ptr<TQSpinEdit> spnUpdate;
  std::unique_ptr<TLabel> Label4, Label7;
  std::unique_ptr<TComboBox> cmbStretch;
  std::unique_ptr<TLabel> Label8;
  std::unique_ptr<TComboBox> cmbDisplayOrder;
  std::unique_ptr<TLabel> Label3;
  std::unique_ptr<TQSpinEdit> spnSpeed;
  std::unique_ptr<TCheckBox> chkShowQuindleInfo;
  std::unique_ptr<TLabel> Label5, Label6;
  std::unique_ptr<TMemo> Memo1;
  std::unique_ptr<TOpenImageEnDialog> OpenImageEnDialog1;

  void FormCreate(TObject* sender);
  void FormDestroy(TObject* sender);
  void btnOkClick(TObject* sender);
  void btnCancelClick(TObject* sender);
  void chkUpdateClick(TObject* sender);
  void cmbDisplayOrderChange(TObject* sender);
  void btnDefaultClick(TObject* sender);
  void btnAddClick(TObject* sender);
  void btnRemoveClick(TObject* sender);
  // This handles both move buttons; the sender's Tag gives the direction.
  void btnUpClick(TObject* sender);
  void ListBox1DblClick(TObject* sender);
  void ListBox1DrawItem(TObject* control, int index, TRect rect, TOwnerDrawState state);
  void Label6Click(TObject* sender);
  void LinkLabel1Click(TObject* sender);

 private:
  void OpenWebPage(const String& address);
  // This is created in FormCreate and reset in FormDestroy; the handlers assume that it exists.
  std::unique_ptr<TSettings> FSettings;
};

}  // namespace qv
