// The modal prompt.
#pragma once

#include <string>

// Asks for one line of text in a modal box: the caption, the prompt above an edit box
// that starts with `Default` (all of it selected, at most 255 characters), and OK and
// Cancel. OK or Enter gives the text exactly as typed; Cancel, Esc or closing the box
// give `Default`.
std::string InputBox(const std::string& ACaption, const std::string& APrompt, const std::string& Default);
