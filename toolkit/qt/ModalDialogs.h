// The program's dialogs (the prompts and the error display) shown modal to its main
// window, on every desktop.
#pragma once

#include <optional>

class QDialog;
class QWidget;

// Where a dialog of a shown main window appears.
enum class TDialogPlace {
    // A window of its own, transient for the main window: the window manager keeps it in
    // front of the main window and hands it the keyboard back after a click elsewhere.
    OwnWindow,
    // Inside the main window, over a veil that takes every click: where a program can
    // neither place its windows nor take the keyboard back from its main window, a dialog
    // of its own could open anywhere and lose the keyboard to a click on the main window.
    InsideOwner,
};

// NOTE: A test seam. The in-process tests run where dialogs get windows of their own; this
// shows the program's dialogs in the given place instead (nullopt: the window system's).
void OverrideDialogPlace(std::optional<TDialogPlace> place);

// Where a dialog shown as a window of its own opens.
enum class TDialogPosition { CentredOnScreen, CentredOnOwner };

// The window the program's dialogs belong to: the active window, else (a prompt has just
// closed) the main window; nullptr when neither shows.
QWidget* DialogOwner();

// Shows the dialog modal to the whole program, as a dialog of DialogOwner() in the place
// the window system calls for, and returns its result once it is closed. The window that
// was active before gets the keyboard back.
int RunDialog(QDialog& dialog, TDialogPosition position);
