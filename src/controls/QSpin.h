// TQSpinEdit: an integer entry field with arrow buttons inside its right
// edge, optional limits, a step and an optional word for the value 0.
#pragma once
#include <functional>
#include <memory>

#include "platform/ui/StdCtrls.h"

namespace qv {

// Asked for the new value when a step starts from ZeroText; may replace it.
using TNotifyGetDefaultValue = std::function<void(TObject* sender, std::int32_t& value)>;

class TQSpinEdit : public TCustomEdit {
 public:
  explicit TQSpinEdit(TForm* owner);
  ~TQSpinEdit() override;

  // Read from the text (ZeroText reads as 0, a text that is no number as
  // MinValue; never clamped); written clamped.
  std::int32_t Value() const;
  void Value(std::int32_t value);
  // MinValue = MaxValue: no limits at all.
  std::int32_t ClampValue(std::int32_t value) const;
  std::int32_t MinValue = 0;
  std::int32_t MaxValue = 0;
  std::int32_t Increment = 1;
  bool EditorEnabled = true;  // typing, pasting and cutting allowed
  String ZeroText;
  TNotifyGetDefaultValue OnGetDefaultValue;

  virtual bool CharAllowed(char key) const;
  virtual void StepUp(TObject* sender);
  virtual void StepDown(TObject* sender);

  // The least height that shows the font (the control grows to it).
  int MinimumHeight() const;
  void SetBounds(int left, int top, int width, int height) override;
  void Enabled(bool enabled) override;
  using TControl::Enabled;
  // The control that takes the focus when an arrow is clicked (the spin
  // edit itself unless set; nullptr = none).
  void FocusTarget(TControl* control) { FFocusTarget = control; }
  TUpDown& UpDown() { return *FUpDown; }

 protected:
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void KeyPressed(char& key) override;
  void DoExit() override;
  bool PasteAllowed() const override;
  bool CutAllowed() const override;

 private:
  void UpDownChanging(TObject* sender, bool& allowChange, int newValue, TUpDownDirection direction);
  void ResetUpDown();
  void UpdateTextArea();
  bool FResetting = false;
  std::unique_ptr<TUpDown> FUpDown;
  TControl* FFocusTarget = nullptr;
};

}  // namespace qv
