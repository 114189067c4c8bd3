// Whether the program's texts can be drawn with the fonts the system has.
#pragma once

// Whether any font the font system offers draws the program's texts: the Chinese captions
// and prompts, or the Latin of the dialogs and messages. Call once the QApplication exists.
bool SomeFontDrawsTheTexts();
