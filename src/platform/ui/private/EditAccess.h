// Private to the forms layer: the system's edit widgets reach the edit's
// protected handlers and gates through this.
#pragma once
#include <cstdint>

#include "platform/ui/StdCtrls.h"

namespace qv {

struct EditAccess {
  static void KeyDown(TCustomEdit& e, std::uint16_t& key, TShiftState s) { e.KeyDown(key, s); }
  static void KeyPressed(TCustomEdit& e, char& key) { e.KeyPressed(key); }
  static void Enter(TCustomEdit& e) { e.DoEnter(); }
  static void Exit(TCustomEdit& e) { e.DoExit(); }
  static bool PasteAllowed(const TCustomEdit& e) { return e.PasteAllowed(); }
  static bool CutAllowed(const TCustomEdit& e) { return e.CutAllowed(); }
};

}  // namespace qv
