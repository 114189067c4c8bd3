#include "SysUtils.h"

#include "Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// The value of a hexadecimal digit in either case, or -1.
int HexDigitValue(char c) {
    if (IsAsciiDigit(c)) return c - '0';
    const char lower = AsciiLower(c);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

[[noreturn]] void ThrowNotAnInteger(const std::string& s) {
    throw EConvertError("'" + s + "' is not a valid integer value");
}

// Reads one or more digits of the given base up to the end of the text. Returns false when
// there are none, when anything else follows, or when the value passes the limit. The limit
// is checked after every digit, so however many digits come, the accumulator never exceeds
// limit * 16 + 15, far inside 64 bits.
bool ReadDigits(std::string_view digits, unsigned base, std::uint64_t limit, std::uint64_t& value) {
    if (digits.empty()) return false;
    value = 0;
    for (char c : digits) {
        const int d = base == 16 ? HexDigitValue(c) : (IsAsciiDigit(c) ? c - '0' : -1);
        if (d < 0) return false;
        value = value * base + static_cast<unsigned>(d);
        if (value > limit) return false;
    }
    return true;
}

// Length of the hexadecimal prefix at the start of the text: 1 for "$", "x", "X";
// 2 for "0x", "0X"; 0 for none.
std::size_t HexPrefixLength(std::string_view t) {
    if (!t.empty() && (t[0] == '$' || t[0] == 'x' || t[0] == 'X')) return 1;
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return 2;
    return 0;
}

// The bytes of the text's first character: a whole UTF-8 sequence, or one byte where the
// text does not start with one.
std::size_t Utf8SequenceLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    if (length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

}  // namespace

int StrToInt(const std::string& s) {
    std::string_view t(s);
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);

    // A sign belongs to the decimal form only, so "-$4B" and "+0x4B" fail below: after
    // the sign only digits may come.
    if (const std::size_t prefix = HexPrefixLength(t); prefix > 0) {
        std::uint64_t value = 0;
        if (!ReadDigits(t.substr(prefix), 16, 0xFFFFFFFFu, value)) ThrowNotAnInteger(s);
        // Two's complement: the conversion to a narrower signed type is modular since C++20.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t magnitude = 0;
    if (!ReadDigits(t, 10, limit, magnitude)) ThrowNotAnInteger(s);
    const auto value = static_cast<std::int64_t>(magnitude);
    return static_cast<int>(negative ? -value : value);
}

std::string ErrorDisplayText(const std::string& message) {
    if (message.empty()) return message;
    const auto last = static_cast<unsigned char>(message.back());
    // A last byte of 0x80 or more is part of a multi-byte character, which counts as high.
    if (last <= 0x2E) return message;
    return message + ".";
}

std::string ApplicationTitleFromPath(const std::string& executablePath,
                                     const std::function<std::string(const std::string&)>& lowerCase) {
    const std::size_t slash = executablePath.rfind('/');
    std::string title = slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
    title = title.substr(0, title.find('.'));
    const std::size_t first = Utf8SequenceLength(title);
    return title.substr(0, first) + lowerCase(title.substr(first));
}

bool IsValidIdent(const std::string& s) {
    if (s.empty() || !(IsAsciiLetter(s.front()) || s.front() == '_')) return false;
    for (char c : s) {
        if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_')) return false;
    }
    return true;
}

bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}
