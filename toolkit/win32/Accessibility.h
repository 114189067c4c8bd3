// What a screen reader learns of a form through MSAA: the host window's client area, and
// below it the toolkit's own controls, which are not windows of Windows and so are
// described here.
#pragma once

#include <windows.h>

#include "Backend.h"

// The answer to WM_GETOBJECT for the host window of `top`; 0 for an object this does not
// describe (the system answers for the window's frame).
LRESULT AnswerGetObject(TAccessibleView& top, WPARAM wParam, LPARAM lParam);
// `window` is the host window of `top`: changes of the controls in it are announced there.
void RegisterHostWindow(TAccessibleView& top, HWND window);
// The host window of `top` is going: nothing may reach it through its description.
void ForgetHostWindow(TAccessibleView& top);
