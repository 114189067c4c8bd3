// The window description as text: the parser that turns it into a tree of objects and
// their settings, before anything is created. It knows no classes and no properties, and
// needs nothing of the window system, so it can be tried on any text (it is fuzzed).
//
//   object Form1: TForm1           an object: its name and class
//     Left = 208                   a setting: property = value, on one line
//     object Image1: TImage        a child object, created after the settings above it
//     end
//   end
//
// Blank lines and lines starting with // are skipped; lines may end in CR LF.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// One value as written: an integer (up to 12 digits, optional minus), an identifier,
// 'quoted text' ('' for an apostrophe) or a set [a, b] of identifiers.
struct DescriptionValue {
    enum class Kind { Integer, Ident, Text, Set };
    Kind Type = Kind::Integer;
    long long Integer = 0;
    std::string Text;                // the identifier, or the quoted text without its quotes
    std::vector<std::string> Items;  // members of a set
};

// "Property = value" on line Line (counted from 1).
struct DescriptionSetting {
    std::string Property;
    DescriptionValue Value;
    int Line = 0;
};

struct DescriptionObject {
    std::string Name;
    std::string ClassName;
    int Line = 0;     // of its 'object Name: Class' line
    int EndLine = 0;  // of its 'end' line; 0 while the text stopped before it
    std::vector<DescriptionSetting> Settings;
    // The child objects; each one's SettingsBefore counts the settings of this object
    // written above it, so settings and children can be applied in the order written.
    std::vector<DescriptionObject> Children;
    std::size_t SettingsBefore = 0;
};

// A text parsed as far as it is well formed. Failure is the first fault, already worded as
// an EDescriptionError message ("<source> line <n>: <what>"); Root then holds everything
// read before it, and each object left open by it has EndLine 0. A reader that applies the
// tree in order and raises Failure where the tree stops reports faults in the order of
// the text.
struct ParsedDescription {
    std::optional<DescriptionObject> Root;
    std::optional<std::string> Failure;
    int FailureLine = 0;
};

// The deepest nesting of objects a description may have; anything deeper is refused
// rather than risk the stack of the parser and of the reader that applies the tree.
inline constexpr int kMaxDescriptionDepth = 256;

ParsedDescription ParseDescriptionPrefix(const std::string& text, const std::string& sourceName);

// The whole tree, or EDescriptionError at the first fault.
DescriptionObject ParseDescription(const std::string& text, const std::string& sourceName);

// An EDescriptionError message for a fault at `line` of the source.
std::string DescriptionErrorText(const std::string& sourceName, int line, const std::string& what);
