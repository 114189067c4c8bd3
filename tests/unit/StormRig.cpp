#include "StormRig.h"

#include <QWidget>
#include <sstream>

#include "Capture.h"
#include "Panel.h"

namespace classroom_test {

namespace {

// A label belongs right under its icon, in the icon's column. Coordinates end at +-(2^31 - 1):
// a computer put within 32 pixels of the end has its label squeezed against it, and
// scrolling moves icon and label alike, each stopping at the end it meets. So where the
// coordinates run out the label may sit less than 32 pixels under its icon's top, never
// above it; within a billion pixels of the window it is exactly 32 under it.
bool LabelUnderIcon(const TControl* icon, const TControl* label) {
    constexpr int kFarOut = 1 << 30;
    if (label->Left() != icon->Left()) return false;
    const long long gap = static_cast<long long>(label->Top()) - icon->Top();
    const bool nearTheEnds = label->Top() > INT_MAX - kFarOut || icon->Top() < INT_MIN + kFarOut;
    return nearTheEnds ? gap >= 0 && gap <= icon->Height() : gap == icon->Height();
}

}  // namespace

std::string ComputersWhole(const std::vector<Computer>& computers, Qt::MouseButtons held, QWidget* host) {
    auto why = [](const auto&... parts) {
        std::ostringstream out;
        ((out << parts), ...);
        return out.str();
    };
    TPanel* frame = Form1->DragPanel;
    const Computer* carried = nullptr;
    for (const Computer& c : computers) {
        const std::string& name = c.icon->Name();
        if (!c.icon->Visible() || !c.label->Visible()) return why("computer ", name, " is hidden");
        if (c.icon->Width() != 32 || c.icon->Height() != 32) return why("computer ", name, " is not 32 x 32");
        if (c.icon->Parent() == frame) {
            if (carried) return why("two computers are carried: ", carried->icon->Name(), " and ", name);
            carried = &c;
            if (c.label->Parent() != frame) return why("computer ", name, " is carried without its label");
            if (c.icon->BoundsRect() != RectOf(2, 2, 32, 32) || c.label->Left() != 2 || c.label->Top() != 34)
                return why("computer ", name, " is out of place in the frame");
            if (GetCapture() != frame || GetCaptureControl() != c.icon)
                return why("computer ", name, " is carried without the capture");
            continue;
        }
        if (c.icon->Parent() != Form1 || c.label->Parent() != Form1)
            return why("computer ", name, " is neither on the window nor in the frame");
        if (!LabelUnderIcon(c.icon, c.label))
            return why("the label of ", name, " is at ", c.label->Left(), ",", c.label->Top(), ", its icon at ",
                       c.icon->Left(), ",", c.icon->Top());
    }
    if (Dragging) {
        if (!carried) return "a drag is in progress with no computer in the frame";
        if (!(held & Qt::LeftButton)) return "a drag is in progress with the left button up";
        if (!frame->Visible() || frame->ControlCount() != 2) return "the frame of the drag is hidden or holds more";
    } else {
        if (carried) return why("computer ", carried->icon->Name(), " is in the frame with no drag in progress");
        if (frame->Visible()) return "the frame shows with no drag in progress";
        if (frame->ControlCount() != 0) return "the frame holds controls with no drag in progress";
    }
    const bool holding = GetCapture() || GetCaptureControl();
    if (!held && holding) return "the mouse is held with every button up";
    if ((QWidget::mouseGrabber() == host) != holding)
        return why("the window grabs the pointer: ", QWidget::mouseGrabber() == host, ", the mouse is held: ", holding);
    return {};
}

}  // namespace classroom_test
