#include "platform/ui/HostSignals.h"

namespace qv {

// Windows' screen-saver host sends no signals: it ends a running saver with
// window messages (WM_CLOSE and the keys and mouse moves the show answers
// itself), and a preview by destroying the window it lent, which the
// preview watches with IsWindow. There is nothing to install.
void EndOnTerminationSignals() {}

}  // namespace qv
