// Feeds arbitrary text to the window description parser, the first half of the reader that
// builds the main window. Besides crashes and undefined behaviour it checks what the reader
// relies on: a fault is an EDescriptionError naming a line of the text, the tree stops where
// the fault is, its lines follow the text's order, and a tree written back as text parses to
// the same tree.
#include "DescriptionParser.h"

#include "Exceptions.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string kSource = "Fuzz.form";

[[noreturn]] void Violation(const char* what)
{
    std::fprintf(stderr, "description-parser-fuzz: %s\n", what);
    std::abort();
}

void Check(bool holds, const char* what)
{
    if (!holds)
        Violation(what);
}

int LineCount(const std::string& text)
{
    int lines = 1;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

bool IsIdentifierText(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

void CheckValue(const DescriptionValue& v)
{
    switch (v.Type) {
    case DescriptionValue::Kind::Integer:
        Check(v.Integer > -1'000'000'000'000 && v.Integer < 1'000'000'000'000, "an integer of more than 12 digits");
        break;
    case DescriptionValue::Kind::Ident:
        Check(IsIdentifierText(v.Text), "an identifier value with other characters");
        break;
    case DescriptionValue::Kind::Text:
        break;
    case DescriptionValue::Kind::Set:
        for (const std::string& item : v.Items)
            Check(!item.empty() && item.find(',') == std::string::npos && item.front() != ' ' && item.back() != ' ',
                  "a set member that is empty, holds a comma or is not trimmed");
        break;
    }
}

// Walks the tree in the order of the text: every line is later than the one before it. An
// object the text stopped inside (EndLine 0) must be where the walk ends. Returns false when
// the walk ended inside an open object.
bool WalkInTextOrder(const DescriptionObject& object, int depth, int& last)
{
    Check(depth <= kMaxDescriptionDepth, "objects nested deeper than the limit");
    Check(!object.ClassName.empty(), "an object without a class");
    Check(object.Line > last, "an object's line is not after what came before it");
    last = object.Line;
    std::size_t next = 0;
    for (std::size_t i = 0; i < object.Children.size(); ++i) {
        const DescriptionObject& child = object.Children[i];
        Check(child.SettingsBefore >= next && child.SettingsBefore <= object.Settings.size(),
              "a child's count of settings before it is out of order");
        for (; next < child.SettingsBefore; ++next) {
            Check(object.Settings[next].Line > last, "a setting's line is not after what came before it");
            last = object.Settings[next].Line;
            CheckValue(object.Settings[next].Value);
        }
        if (!WalkInTextOrder(child, depth + 1, last)) {
            Check(i + 1 == object.Children.size() && next == object.Settings.size() && object.EndLine == 0,
                  "the tree goes on after an object the text stopped inside");
            return false;
        }
    }
    for (; next < object.Settings.size(); ++next) {
        Check(object.Settings[next].Line > last, "a setting's line is not after what came before it");
        last = object.Settings[next].Line;
        CheckValue(object.Settings[next].Value);
    }
    if (object.EndLine == 0)
        return false;
    Check(object.EndLine > last, "an 'end' line is not after its object's contents");
    last = object.EndLine;
    return true;
}

std::string ValueText(const DescriptionValue& v)
{
    switch (v.Type) {
    case DescriptionValue::Kind::Integer:
        return std::to_string(v.Integer);
    case DescriptionValue::Kind::Ident:
        return v.Text;
    case DescriptionValue::Kind::Text: {
        std::string out = "'";
        for (char c : v.Text)
            out += c == '\'' ? "''" : std::string(1, c);
        return out + "'";
    }
    case DescriptionValue::Kind::Set: {
        std::string out = "[";
        for (std::size_t i = 0; i < v.Items.size(); ++i)
            out += (i ? ", " : "") + v.Items[i];
        return out + "]";
    }
    }
    return {};
}

// The tree written back as a description, in a layout of our own.
void WriteBack(const DescriptionObject& object, std::string& out)
{
    // No blank before the '=': a property named "object" would make an object's line of it.
    auto setting = [&](const DescriptionSetting& s) { out += "  " + s.Property + "= " + ValueText(s.Value) + "\n"; };
    // A class name may end in a CR that was not at the end of its line; the blank after it
    // keeps it from being taken for a CR LF line end.
    out += "object " + object.Name + ": " + object.ClassName + " \n";
    std::size_t next = 0;
    for (const DescriptionObject& child : object.Children) {
        for (; next < child.SettingsBefore; ++next)
            setting(object.Settings[next]);
        WriteBack(child, out);
    }
    for (; next < object.Settings.size(); ++next)
        setting(object.Settings[next]);
    out += "end\n";
}

bool SameValue(const DescriptionValue& a, const DescriptionValue& b)
{
    return a.Type == b.Type && a.Integer == b.Integer && a.Text == b.Text && a.Items == b.Items;
}

bool SameTree(const DescriptionObject& a, const DescriptionObject& b)
{
    if (a.Name != b.Name || a.ClassName != b.ClassName || a.SettingsBefore != b.SettingsBefore ||
        a.Settings.size() != b.Settings.size() || a.Children.size() != b.Children.size())
        return false;
    for (std::size_t i = 0; i < a.Settings.size(); ++i)
        if (a.Settings[i].Property != b.Settings[i].Property || !SameValue(a.Settings[i].Value, b.Settings[i].Value))
            return false;
    for (std::size_t i = 0; i < a.Children.size(); ++i)
        if (!SameTree(a.Children[i], b.Children[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Anything thrown out of the parser escapes and stops the fuzzer.
    const ParsedDescription parsed = ParseDescriptionPrefix(text, kSource);

    int last = 0;
    const bool whole = parsed.Root && WalkInTextOrder(*parsed.Root, 1, last);
    if (!parsed.Failure)
        Check(whole, "a tree that stops early without a fault");
    if (parsed.Failure) {
        // After a whole root only more text can be at fault; inside one, the line it stopped at.
        Check(!whole || parsed.FailureLine > last, "a fault inside a whole tree");
        Check(parsed.FailureLine >= 1 && parsed.FailureLine <= LineCount(text), "a fault on a line the text has not");
        Check(parsed.FailureLine >= last, "a fault on a line before the tree's last");
        Check(parsed.Failure->rfind(kSource + " line " + std::to_string(parsed.FailureLine) + ": ", 0) == 0,
              "a fault whose message does not name the source and the line");
        try {
            ParseDescription(text, kSource);
            Violation("the whole-text parser accepted a text with a fault");
        } catch (const EDescriptionError& e) {
            Check(e.Message == *parsed.Failure, "the two parsers name different faults");
        }
        return 0;
    }

    // A whole tree reads back the same from our own writing of it.
    std::string written;
    WriteBack(*parsed.Root, written);
    const ParsedDescription again = ParseDescriptionPrefix(written, kSource);
    Check(!again.Failure && again.Root, "the tree written back does not parse");
    Check(SameTree(*parsed.Root, *again.Root), "the tree written back parses to another tree");
    Check(SameTree(*parsed.Root, ParseDescription(text, kSource)), "the two parsers give different trees");
    return 0;
}
