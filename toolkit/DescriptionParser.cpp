#include "DescriptionParser.h"

#include <utility>

#include "Exceptions.h"
#include "SysUtils.h"

namespace {

// Thrown inside the parser at the first fault; turned into ParsedDescription::Failure.
struct Fault {
    std::string what;
};

std::string Trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// The text's lines in turn: lines end at LF, a CR before it is dropped, and the text after
// the last LF is one more line (empty when the text ends with LF).
class LineCursor {
public:
    explicit LineCursor(const std::string& text) : FText(text) {}

    // Moves to the next line that is not blank and not a // comment; Line() counts every
    // line passed, so a fault at the end of the text names its last line.
    bool NextContentLine() {
        while (FStart <= FText.size()) {
            std::size_t end = FText.find('\n', FStart);
            if (end == std::string::npos) end = FText.size();
            std::string line = FText.substr(FStart, end - FStart);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            FStart = end + 1;
            ++FLine;
            FCurrent = Trim(line);
            if (!FCurrent.empty() && FCurrent.rfind("//", 0) != 0) return true;
        }
        return false;
    }

    const std::string& Current() const { return FCurrent; }
    int Line() const { return FLine; }

private:
    const std::string& FText;
    std::size_t FStart = 0;
    int FLine = 0;
    std::string FCurrent;
};

bool ParseObjectHeader(const std::string& line, DescriptionObject& object) {
    if (line.rfind("object ", 0) != 0) return false;
    std::string rest = Trim(line.substr(7));
    auto colon = rest.find(':');
    if (colon == std::string::npos) throw Fault{"expected 'object Name: Class'"};
    object.Name = Trim(rest.substr(0, colon));
    object.ClassName = Trim(rest.substr(colon + 1));
    if (object.ClassName.empty()) throw Fault{"expected 'object Name: Class'"};
    return true;
}

DescriptionValue ParseText(const std::string& s) {
    DescriptionValue v;
    v.Type = DescriptionValue::Kind::Text;
    std::size_t i = 1;
    for (;;) {
        if (i >= s.size()) throw Fault{"unterminated text"};
        if (s[i] == '\'') {
            if (i + 1 < s.size() && s[i + 1] == '\'') {
                v.Text += '\'';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        v.Text += s[i++];
    }
    if (i != s.size()) throw Fault{"text after the closing quote"};
    return v;
}

DescriptionValue ParseSet(const std::string& s) {
    DescriptionValue v;
    v.Type = DescriptionValue::Kind::Set;
    if (s.back() != ']') throw Fault{"unterminated set"};
    std::string inner = s.substr(1, s.size() - 2);
    std::size_t start = 0;
    while (start < inner.size()) {
        std::size_t comma = inner.find(',', start);
        if (comma == std::string::npos) comma = inner.size();
        std::string item = Trim(inner.substr(start, comma - start));
        if (item.empty()) throw Fault{"an empty member in a set"};
        v.Items.push_back(item);
        start = comma + 1;
    }
    return v;
}

DescriptionValue ParseInteger(const std::string& s) {
    DescriptionValue v;
    v.Type = DescriptionValue::Kind::Integer;
    std::size_t i = s[0] == '-' ? 1 : 0;
    // At most 12 digits: far beyond any int a setting takes, and std::stoll cannot overflow.
    if (i >= s.size() || s.size() - i > 12) throw Fault{"not a number: " + s};
    for (std::size_t j = i; j < s.size(); ++j)
        if (!IsAsciiDigit(s[j])) throw Fault{"not a number: " + s};
    v.Integer = std::stoll(s);
    return v;
}

DescriptionValue ParseValue(const std::string& s) {
    if (s.empty()) throw Fault{"a property without a value"};
    if (s[0] == '\'') return ParseText(s);
    if (s[0] == '[') return ParseSet(s);
    if (s[0] == '-' || IsAsciiDigit(s[0])) return ParseInteger(s);
    DescriptionValue v;
    v.Type = DescriptionValue::Kind::Ident;
    for (char c : s)
        if (!IsAsciiAlnum(c) && c != '_') throw Fault{"not a value: " + s};
    v.Text = s;
    return v;
}

// Reads the body of the root object: settings, child objects and 'end' lines, with the
// objects still open on a stack (innermost last), until the root's 'end'.
void ParseBody(LineCursor& lines, DescriptionObject& root) {
    std::vector<DescriptionObject*> open{&root};
    while (!open.empty()) {
        if (!lines.NextContentLine()) throw Fault{"missing 'end'"};
        DescriptionObject& current = *open.back();
        const std::string& line = lines.Current();
        if (line == "end") {
            current.EndLine = lines.Line();
            open.pop_back();
            continue;
        }
        DescriptionObject child;
        if (ParseObjectHeader(line, child)) {
            if (open.size() >= static_cast<std::size_t>(kMaxDescriptionDepth))
                throw Fault{"objects nested more than " + std::to_string(kMaxDescriptionDepth) + " deep"};
            child.Line = lines.Line();
            child.SettingsBefore = current.Settings.size();
            // The parent takes no other child while this one is open, so the pointer holds.
            current.Children.push_back(std::move(child));
            open.push_back(&current.Children.back());
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos) throw Fault{"expected 'Property = value', 'object' or 'end'"};
        DescriptionSetting setting;
        setting.Property = Trim(line.substr(0, eq));
        setting.Value = ParseValue(Trim(line.substr(eq + 1)));
        setting.Line = lines.Line();
        current.Settings.push_back(std::move(setting));
    }
}

}  // namespace

std::string DescriptionErrorText(const std::string& sourceName, int line, const std::string& what) {
    return sourceName + " line " + std::to_string(line) + ": " + what;
}

ParsedDescription ParseDescriptionPrefix(const std::string& text, const std::string& sourceName) {
    ParsedDescription parsed;
    LineCursor lines(text);
    try {
        if (!lines.NextContentLine()) throw Fault{"the description holds no object"};
        DescriptionObject root;
        if (!ParseObjectHeader(lines.Current(), root)) throw Fault{"expected 'object Name: Class'"};
        root.Line = lines.Line();
        parsed.Root = std::move(root);
        ParseBody(lines, *parsed.Root);
        if (lines.NextContentLine()) throw Fault{"text after the root object's end"};
    } catch (const Fault& fault) {
        parsed.Failure = DescriptionErrorText(sourceName, lines.Line(), fault.what);
        parsed.FailureLine = lines.Line();
    }
    return parsed;
}

DescriptionObject ParseDescription(const std::string& text, const std::string& sourceName) {
    ParsedDescription parsed = ParseDescriptionPrefix(text, sourceName);
    if (parsed.Failure) throw EDescriptionError(*parsed.Failure);
    return std::move(*parsed.Root);
}
