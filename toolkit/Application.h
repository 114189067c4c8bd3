// The application object: its title and icon, the main form, the event loop, and the
// error boundary with its error display.
#pragma once

#include <exception>
#include <functional>
#include <new>
#include <string>

#include "Component.h"
#include "Exceptions.h"
#include "Pixels.h"

class TForm;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // The executable's file name without its directory, cut before its first ".",
    // every character after the first in lower case.
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& t);
    // The program's icon (transparent where the picture is not), carried in the program.
    const Pixels& Icon();

    void Initialize();

    // Creates a form owned by the application. The first form becomes the main form.
    // `Reference` holds the new form from before its constructor runs, on purpose: a form's
    // constructor may reach its own form through its global (Form1). It is set back to
    // nullptr when the constructor fails.
    template <class TFormClass>
    void CreateForm(TFormClass*& Reference) {
        void* storage = ::operator new(sizeof(TFormClass));
        Reference = static_cast<TFormClass*>(storage);
        TFormClass* form = nullptr;
        try {
            form = new (storage) TFormClass(this);
        } catch (...) {
            Reference = nullptr;
            ::operator delete(storage);
            throw;
        }
        Reference = form;
        FormCreated(form);
    }

    TForm* MainForm() const { return FMainForm; }
    // Shows the main form and runs the event loop until the main form is closed.
    void Run();
    void Terminate();
    void ProcessMessages();

    // The error boundary: runs `f`, and hands any error that escapes it to
    // HandleException. Every entry from the window system runs inside one.
    void Protect(const std::function<void()>& f) noexcept;
    // Ends any mouse capture, drops an EAbort silently, shows anything else.
    void HandleException(std::exception_ptr error) noexcept;
    // The error display: a modal box with the stop icon and one OK button.
    void ShowException(const Exception& E);

    // Called by a form's destructor.
    void FormDestroyed(TForm* form);

private:
    void FormCreated(TForm* form);

    std::string FTitle;
    Pixels FIcon;
    bool FIconLoaded = false;
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
};

// The one application object of the program. It exists before main runs.
extern TApplication* Application;

// Turns any thrown object into the Exception the error display shows: an Exception
// as it is, a standard exception by its text, anything else with an empty message.
Exception AsException(std::exception_ptr error);
