// Which font files the program's texts come from, told to the font system before Qt
// starts, instead of letting it search the whole system for them.
#pragma once

// Call before the QApplication is made. Gives fontconfig a configuration of its own that
// names only the folders of the program's two fonts (WenQuanYi Micro Hei for the Chinese
// captions, DejaVu for the dialogs' Latin text) where Debian installs them. Does nothing
// when those fonts are not there or when the user points fontconfig at a configuration
// of their own: fontconfig then searches as usual.
void PinFontFiles();

// Whether any font the font system offers draws the program's texts: the Chinese captions
// and prompts, or the Latin of the dialogs and messages. Call once the QApplication exists.
bool SomeFontDrawsTheTexts();
