// The toolkit's one set of byte classes, used instead of <cctype>, which depends on the
// locale and is undefined for the negative chars that UTF-8 bytes above 0x7F become.
// A header of its own, so that a file that needs only these (the description parser, fuzzed
// on its own, or a backend) does not bring in the rest of the text rules.
#pragma once

constexpr bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
