// The main window of Classroom Map: the toolbar, the classroom map, and the computers
// placed on it and carried across it.
#pragma once

#include <cstdint>

#include "Form.h"
#include "Identity.h"
#include "Image.h"
#include "Panel.h"
#include "SpeedButton.h"
#include "ToolBar.h"

class TForm1 : public TForm {
public:  // filled from the window description
    TImage* Image1 = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;

    // The handlers: the Add command, and the press, release and move steps of a drag.
    void SpeedButton1Click(TObject* Sender);
    void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Image1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

public:
    // Where in the carried icon the press was, in the icon's own pixels.
    std::int32_t GrabX = 0;
    std::int32_t GrabY = 0;
    // The sunken frame a computer is carried in; hidden while nothing is carried.
    TPanel* DragPanel = nullptr;

    explicit TForm1(TComponent* Owner);

private:
    // The name label that belongs to a computer icon: the component named like the
    // icon followed by "Label".
    TControl* LabelOf(TControl* icon) const;
};

extern TForm1* Form1;

// True while a computer is being carried. Kept at unit level beside TForm1, on purpose:
// it is the program's own drag state, named as the program names it.
extern bool Dragging;

// Where the computer icon's picture is read from at every add: a drive path, found under
// the data folder named by the program's identity (kClassroomMapIdentity).
inline constexpr const char* kIconFile = "D:/Project/icon/AddPc.bmp";
