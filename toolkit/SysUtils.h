// The toolkit's text rules: number conversion for the coordinate prompts, the error
// display's full stop, the application title and the component-name checks.
// Text is UTF-8 throughout; every rule here works on bytes and classifies only ASCII ones.
#pragma once

#include <functional>
#include <string>

#include "AsciiText.h"  // the byte classes every rule here uses

// Converts the whole text to an int, or throws EConvertError with the message
// "'<text>' is not a valid integer value", quoting the text exactly as given.
// Accepted: any number of leading spaces, then either
//   - decimal: an optional "-" or "+", then digits, in -2147483648..2147483647, or
//   - hexadecimal: "$", "x", "X", "0x" or "0X", then hex digits, no sign, up to FFFFFFFF,
//     read as 32-bit two's complement ("$FFFFFFFF" is -1).
// Leading zeros are allowed in both forms; nothing may follow the last digit, not even a blank.
int StrToInt(const std::string& s);

// The text the error display shows for a message: the message with a full stop appended,
// unless it is empty or ends in a single-byte character 0x00..0x2E (control characters,
// blank, ! " # $ % & ' ( ) * + , - and the full stop itself). A multi-byte UTF-8 character
// at the end counts as above 0x2E and gets the full stop.
std::string ErrorDisplayText(const std::string& message);

// The default application title: the executable's file name (after the last '/'), cut
// before its first ".", with every character after the first turned to lower case by
// `lowerCase` (the window system's Unicode mapping of UTF-8 text). A name that starts
// with "." (or a path ending in '/') gives an empty title.
std::string ApplicationTitleFromPath(const std::string& executablePath,
                                     const std::function<std::string(const std::string&)>& lowerCase);

// True for a component name that is an identifier: an ASCII letter or "_" first, then only
// ASCII letters, digits and "_". The empty text is not an identifier.
bool IsValidIdent(const std::string& s);

// Equality with ASCII letters compared without regard to case; other bytes must match exactly.
bool SameText(const std::string& a, const std::string& b);
