// The title X11 shows for a window without a caption.
#pragma once

class QWidget;

// Takes the name Qt gave a top-level window with an empty title off its native window, so
// that the title bar shows none. Does nothing on other window systems.
void ClearNativeTitle(QWidget& window);
