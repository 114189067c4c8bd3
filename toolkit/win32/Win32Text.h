// Text at the Windows API: the toolkit's UTF-8 turned to the UTF-16 every call takes, and the
// fonts the program's text is drawn in.
#pragma once

#include <windows.h>

#include <string>

#include "Font.h"

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);
// Text as a single line: every line break shown as a space.
std::wstring OneLine(const std::string& utf8);

// The GDI font for a toolkit font at the given density (dots per inch), kept for the
// program's life: the Traditional Chinese UI face where the system has it, then the older
// one, then the system's own.
HFONT FontFor(const TFont& font, int dpi);
// Whether a face the texts are drawn in has a glyph for them: false when no installed font does.
bool SomeFontDrawsTheTexts();
// The message font of dialogs at a density.
HFONT DialogFont(int dpi);
// Where the system keeps no other density: 96 dots per inch at 100 %.
constexpr int kBaseDpi = 96;
