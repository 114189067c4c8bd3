#include "Unit1.h"

#include <vector>

#include "Dialogs.h"
#include "FormReader.h"
#include "Label.h"
#include "SysUtils.h"

TForm1* Form1 = nullptr;
bool Dragging = false;

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
    TPublished published;
    published.Field("Image1", Image1);
    published.Field("ToolBar1", ToolBar1);
    published.Field("SpeedButton4", SpeedButton4);
    published.Field("SpeedButton3", SpeedButton3);
    published.Field("SpeedButton2", SpeedButton2);
    published.Field("SpeedButton1", SpeedButton1);
    published.Handler("SpeedButton1Click", [this](TObject* Sender) { SpeedButton1Click(Sender); });
    ReadDescription(*this, "TForm1", "Unit1.form", published);

    DragPanel = new TPanel(this);
    DragPanel->SetParent(Form1);
    DragPanel->SetBevelInner(TBevelCut::bvLowered);
    DragPanel->SetBevelOuter(TBevelCut::bvLowered);
    DragPanel->Hide();
}

TControl* TForm1::LabelOf(TControl* icon) const {
    return dynamic_cast<TControl*>(FindComponent(icon->Name() + "Label"));
}

namespace {
// Takes back what an unfinished add has put on the window: a failed add leaves no
// half-made computer behind (no invisible icon over the others, no name kept in use).
class UnfinishedAdd {
public:
    ~UnfinishedAdd() {
        for (auto it = FMade.rbegin(); it != FMade.rend(); ++it) delete *it;
    }
    template <class T>
    T* Made(T* control) {
        FMade.push_back(control);
        return control;
    }
    void Done() { FMade.clear(); }

private:
    std::vector<TControl*> FMade;
};
}  // namespace

void TForm1::SpeedButton1Click(TObject* /*Sender*/) {
    UnfinishedAdd add;

    const std::string name = InputBox("新增", "輸入電腦名稱    ", "");

    TImage* icon = add.Made(new TImage(this));
    icon->SetParent(this);
    icon->SetName(name);

    icon->SetLeft(StrToInt(InputBox("X", "輸入電腦image X座標    ", "75")));
    icon->SetTop(StrToInt(InputBox("Y", "輸入電腦image Y座標    ", "75")));

    icon->Picture()->LoadFromFile(kIconFile);
    icon->SetWidth(32);
    icon->SetHeight(32);
    icon->SetStretch(true);

    icon->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseUp(s, b, sh, x, y);
    };
    icon->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Image1MouseDown(s, b, sh, x, y);
    };
    icon->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { Image1MouseMove(s, sh, x, y); };

    TLabel* label = add.Made(new TLabel(this));
    label->SetParent(this);
    label->SetName(name + "Label");
    label->SetLeft(icon->Left());
    label->SetTop(SaturatingAdd(icon->Top(), icon->Height()));
    label->SetCaption(name);

    add.Done();
}

// Press: the computer goes into the drag frame, which shows where it stands.
void TForm1::Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState /*Shift*/, int X, int Y) {
    // Only the left button carries a computer: with any other there would be nothing
    // to carry it, and it would be left in the frame.
    if (Button != TMouseButton::mbLeft) return;
    auto* icon = static_cast<TControl*>(Sender);

    DragPanel->Show();
    GrabX = X;
    GrabY = Y;
    DragPanel->SetLeft(SaturatingAdd(icon->Left(), -2));
    DragPanel->SetTop(SaturatingAdd(icon->Top(), -2));
    DragPanel->SetHeight(SaturatingAdd(icon->Height(), 15));
    DragPanel->SetWidth(SaturatingAdd(icon->Width(), 4));
    // The capture goes to the frame before the icon moves in: the icon's hold on the
    // mouse follows it there.
    SetCapture(DragPanel);

    icon->SetParent(DragPanel);
    icon->SetLeft(2);
    icon->SetTop(2);

    if (TControl* label = LabelOf(icon)) {
        label->SetParent(DragPanel);
        label->SetLeft(2);
        label->SetTop(SaturatingAdd(icon->Height(), 2));
    }
    Dragging = true;
}

// Move: the frame follows the pointer while the left button is down, keeping the grab
// point under it.
void TForm1::Image1MouseMove(TObject* /*Sender*/, TShiftState Shift, int X, int Y) {
    if (!Shift.Contains(ssLeft)) return;
    // Left and top in one step: the frame is repainted at its old and its new place
    // only, not also at the corner it would pass through between the two.
    const int left = SaturatingAdd(DragPanel->Left(), static_cast<long long>(X) - GrabX);
    const int top = SaturatingAdd(DragPanel->Top(), static_cast<long long>(Y) - GrabY);
    DragPanel->SetBounds(left, top, DragPanel->Width(), DragPanel->Height());
}

// Release: the computer is put down on the map where it was seen in the frame, in front
// of every other computer.
void TForm1::Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {
    if (Button != TMouseButton::mbLeft) return;
    if (!Dragging) return;
    Dragging = false;
    ReleaseCapture();
    DragPanel->SetVisible(false);

    auto* icon = static_cast<TControl*>(Sender);
    icon->SetLeft(SaturatingAdd(DragPanel->Left(), 2));
    icon->SetTop(SaturatingAdd(DragPanel->Top(), 2));
    icon->SetParent(this);

    if (TControl* label = LabelOf(icon)) {
        label->SetParent(this);
        label->SetLeft(icon->Left());
        label->SetTop(SaturatingAdd(icon->Top(), icon->Height()));
    }
}
