// What the toolkit asks of the window system: the whole boundary between the core and a
// backend. The core calls only these; each backend (toolkit/qt/, toolkit/win32/) implements
// them and sees nothing of the core beyond this header and the plain ones it includes, all
// in this folder. Nothing here names a type of any window system.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AsciiText.h"  // the byte classes, for text that is not UTF-8
#include "Canvas.h"
#include "DriveFiles.h"  // implemented by the backend where files are found its own way (Windows)
#include "Exceptions.h"  // ReadResource's EFOpenError
#include "Host.h"
#include "Pixels.h"
#include "ProgramIdentity.h"  // read by the backend: the program's command and desktop entry
#include "Types.h"

struct TFont;

// What the backend asks of the core, handed over once, when the backend starts.
struct TCoreServices {
    // Runs one entry from the window system inside the program's error boundary, so that
    // nothing thrown crosses back into the window system.
    std::function<void(const std::function<void()>&)> Protect;
    // Ends the program as closing its main window does: asked from outside (the desktop
    // session ending, a signal).
    std::function<void()> EndRequested;
    // The main form's window, which the program's dialogs belong to; nullptr while there
    // is none.
    std::function<THostWindow*()> MainWindow;
};

namespace Backend {

// Connects to the window system. Called once, by the application's Initialize, before
// anything below that shows, measures or paints.
void Initialize(TCoreServices core);

// The window of a top-level control, which reports to `events`.
std::unique_ptr<THostWindow> CreateHostWindow(TAccessibleView& top, THostEvents& events);
int ScrollBarThickness();

// The event loop. RunLoop returns after QuitLoop; ProcessEvents handles what is pending.
void RunLoop();
void QuitLoop();
void ProcessEvents();
// Runs `task` once the current event has been handled (coalescing is the caller's).
void Post(std::function<void()> task);

// Modal dialogs, shown as plain text.
void ShowErrorBox(const std::string& caption, const std::string& text);
// Returns true for OK (value holds the typed text), false for Cancel, Esc or close.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);

TColor ResolveColor(TColor color);  // a system colour to its 0x00BBGGRR value
TSize TextExtent(const TFont& font, const std::string& text);

// Files carried inside the program; throws EFOpenError when there is none by that name.
std::vector<std::uint8_t> ReadResource(const std::string& name);
std::string ExecutablePath();
// UTF-8 text with every character mapped to lower case by Unicode's rules; text that is not
// UTF-8 has its ASCII letters lowered and every other byte kept.
std::string LowerCase(const std::string& text);

void SetApplicationIcon(const Pixels& icon);
void SetApplicationName(const std::string& name);

// What changed about a control, for the screen reader's view of the window.
enum class TControlChange { Parent, Shown, Hidden, Bounds, Text, Destroyed };
// Told by the controls after each change (before, for Destroyed). Shown and Hidden are its
// own visibility turned on and off.
void ControlChanged(TAccessibleView& control, TControlChange change);

}  // namespace Backend
