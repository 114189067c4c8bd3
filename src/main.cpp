// Classroom Map: lays out the computers of one computer classroom on a seating map.
#include "Application.h"
#include "Unit1.h"

int main() {
    try {
        SetProgramIdentity(kClassroomMapIdentity);
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const Exception& E) {
        Application->ShowException(E);
    } catch (...) {
        // Something that is not one of our errors: shown as an error without text.
        try {
            throw Exception("");
        } catch (const Exception& E) {
            Application->ShowException(E);
        }
    }
    return 0;
}
