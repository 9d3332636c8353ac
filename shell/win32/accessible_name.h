// A control's name as a screen reader reads it, for a control with no label
// beside it to take one from (the system names a field after the static
// text before it, and the form has none).
#pragma once

#include <windows.h>

#include <string>

namespace varnholm::win32 {

// From now until the control is destroyed, its accessible object is the
// system's own with `name` as its name; everything else stays the system's.
// False, with the control left as it was, when it cannot be done.
bool SetAccessibleName(HWND control, std::wstring name);

}  // namespace varnholm::win32
