// Feeds arbitrary bytes to StrToInt, the conversion behind the X and Y prompts, whose
// answers are whatever the user typed. Besides finding crashes and undefined behaviour,
// it checks that every answer either converts to a value that reads back the same, or
// fails with exactly the message the error display will show.
#include "SysUtils.h"

#include "Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

[[noreturn]] void Violation(const char* what, const std::string& text)
{
    std::fprintf(stderr, "strtoint-fuzz: %s (input of %zu bytes)\n", what, text.size());
    std::abort();
}

// The value, or nothing when the conversion fails as it should. Anything but an
// EConvertError with the quoted message is a violation.
std::optional<int> Convert(const std::string& text)
{
    try {
        return StrToInt(text);
    } catch (const EConvertError& e) {
        if (e.Message != "'" + text + "' is not a valid integer value")
            Violation("EConvertError with a message that does not quote the text", text);
        return std::nullopt;
    } catch (...) {
        Violation("StrToInt threw something other than EConvertError", text);
    }
}

std::string HexText(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<unsigned>(value));
    return buffer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<int> value = Convert(text);

    // Leading blanks are skipped, so one more never changes the outcome.
    if (Convert(" " + text) != value)
        Violation("a leading blank changed the outcome", text);
    if (!value)
        return 0;

    // Nothing may follow the number, not even a blank.
    if (Convert(text + " "))
        Violation("a text with a trailing blank converted", text);
    // The value must read back the same from its decimal and its hexadecimal forms.
    if (Convert(std::to_string(*value)) != value)
        Violation("the decimal form of the result converts to another value", text);
    if (Convert(HexText(*value)) != value)
        Violation("the hexadecimal form of the result converts to another value", text);
    return 0;
}
