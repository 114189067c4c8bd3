// What a screen reader is told of the controls the program draws itself.
#include "Backend.h"

namespace Backend {

// Windows' screen readers are not yet given the drawn controls (no IAccessible answers
// WM_GETOBJECT for them): they see the main window and the system's own dialogs only.
void ControlChanged(TAccessibleView&, TControlChange) {}

}  // namespace Backend
