// The configuration dialog of configure mode.
//
// For now a minimal dialog: its caption and the OK and Cancel buttons, both
// of which close it. The full dialog (the photo list, the five settings and
// their saving) comes with its own work later; it replaces this form under
// the same name.
#pragma once
#include <memory>

#include "platform/ui/Controls.h"

namespace qv {

class TConfigureForm : public TForm {
 public:
  TConfigureForm();
  ~TConfigureForm() override;

  std::unique_ptr<TLabel> Label1;
  std::unique_ptr<TButton> btnOk;
  std::unique_ptr<TButton> btnCancel;

  void FormCreate(TObject* sender);
  void btnOkClick(TObject* sender);
  void btnCancelClick(TObject* sender);
};

}  // namespace qv
