// The window description reader: builds a form's controls from a stored text layout.
//
//   object Form1: TForm1
//     Left = 208
//     Font.Name = 'MS Sans Serif'
//     object ToolBar1: TToolBar
//       Color = clScrollBar
//       object SpeedButton1: TSpeedButton
//         Caption = 'Open'
//         Glyph = 'open.bmp'
//         OnClick = SpeedButton1Click
//       end
//     end
//   end
//
// Values are integers, identifiers, 'quoted text' (UTF-8, '' for an apostrophe) or sets
// [a, b]. Classes and properties are looked up in registries; a picture value names a
// file carried inside the program. Anything that cannot be applied is an
// EDescriptionError naming the line.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "Component.h"
#include "DescriptionRegistry.h"
#include "Forward.h"
#include "Types.h"

// What a form class makes visible to its description: the members the reader fills
// with the controls it creates, and the handlers it binds by name.
class TPublished {
public:
    template <class T>
    void Field(const std::string& name, T*& member) {
        FFields[name] = [&member](TComponent* c) {
            member = dynamic_cast<T*>(c);
            return member != nullptr;
        };
    }
    void Handler(const std::string& name, TNotifyEvent handler) { FHandlers[name] = std::move(handler); }

    const std::map<std::string, std::function<bool(TComponent*)>>& Fields() const { return FFields; }
    const THandlers& Handlers() const { return FHandlers; }

private:
    std::map<std::string, std::function<bool(TComponent*)>> FFields;
    THandlers FHandlers;
};

// Reads the description `text` (named `sourceName` in messages) into `form`, whose
// class must be the description's root class `formClassName`.
void ReadDescriptionText(TForm& form, const std::string& formClassName, const std::string& text,
                         const std::string& sourceName, const TPublished& published);

// The same, from a description file carried inside the program.
void ReadDescription(TForm& form, const std::string& formClassName, const std::string& resourceName,
                     const TPublished& published);
