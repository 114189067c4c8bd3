// The window description reader: builds a form's controls from a stored text layout.
//
//   object Form1: TForm1
//     Left = 208
//     Font.Name = 'MS Sans Serif'
//     object ToolBar1: TToolBar
//       Color = clScrollBar
//       object SpeedButton1: TSpeedButton
//         Caption = '新增'
//         Glyph = 'glyph1.bmp'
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
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Component.h"
#include "DescriptionParser.h"
#include "Graphics.h"
#include "Types.h"

class TForm;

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
    const std::map<std::string, TNotifyEvent>& Handlers() const { return FHandlers; }

private:
    std::map<std::string, std::function<bool(TComponent*)>> FFields;
    std::map<std::string, TNotifyEvent> FHandlers;
};

// The values a setting may take, read for a property's setter. Each throws BadValue, saying
// what the property takes, for a value of another kind; the reader adds the line.
namespace DescriptionValues {

using Value = DescriptionValue;

struct BadValue {
    std::string expected;  // "an integer", "True or False", ...
};

int AsInt(const Value& v);
bool AsBool(const Value& v);
const std::string& AsText(const Value& v);
// A colour by its name (clBtnFace, clWhite, ...) or as a number.
TColor AsColor(const Value& v);
// A set [a, b] whose members are all among `names`; `expected` words the refusal.
const std::vector<std::string>& AsSet(const Value& v, std::initializer_list<const char*> names,
                                      const std::string& expected);
// A picture the program carries, named by its file ('map.jpg'), with its double-size drawing.
std::unique_ptr<TGraphic> AsPicture(const Value& v);

// One of `names`, an identifier.
template <class E>
E AsEnum(const Value& v, const std::map<std::string, E>& names) {
    if (v.Type == Value::Kind::Ident)
        if (auto it = names.find(v.Text); it != names.end()) return it->second;
    std::string expected;
    for (auto& [name, e] : names) expected += (expected.empty() ? "" : ", ") + name;
    throw BadValue{"one of " + expected};
}

}  // namespace DescriptionValues

// The classes a description may name and the properties it may set on them. Each class
// registers itself and its own properties in its own source file; a property is looked
// up on the class and then on its parents. The reader only looks names up.
class TDescriptionRegistry {
public:
    using Factory = std::function<TComponent*(TComponent* owner)>;
    using Setter = std::function<void(TComponent&, const DescriptionValue&, const TPublished&)>;

    // `parent` is empty for the root of the classes; a class without a factory can be
    // given settings (as a base, or as the form the description is read into) but is not
    // created by name.
    void RegisterClass(const std::string& name, const std::string& parent, Factory create = {});
    template <class T>
    void RegisterClass(const std::string& name, const std::string& parent) {
        RegisterClass(name, parent, [](TComponent* owner) -> TComponent* { return new T(owner); });
    }
    void RegisterProperty(const std::string& className, const std::string& property, Setter set);
    template <class T>
    void RegisterProperty(const std::string& className, const std::string& property,
                          std::function<void(T&, const DescriptionValue&)> set) {
        RegisterProperty(className, property, [set](TComponent& c, const DescriptionValue& v, const TPublished&) {
            set(dynamic_cast<T&>(c), v);
        });
    }
    // An event bound to the handler of the form that the value names.
    template <class T>
    void RegisterEvent(const std::string& className, const std::string& property, TNotifyEvent T::*event) {
        RegisterProperty(className, property, [event](TComponent& c, const DescriptionValue& v, const TPublished& p) {
            dynamic_cast<T&>(c).*event = Handler(v, p);
        });
    }
    // A setting a description may state that changes nothing in this toolkit: its value is
    // checked, then let be.
    void RegisterIgnored(const std::string& className, const std::string& property,
                         void (*check)(const DescriptionValue&));

    // nullptr for a class not registered or not created by name.
    const Factory* FindFactory(const std::string& className) const;
    // nullptr when neither the class nor a parent of it has the property.
    const Setter* FindProperty(const std::string& className, const std::string& property) const;

private:
    static TNotifyEvent Handler(const DescriptionValue& v, const TPublished& published);

    struct ClassInfo {
        std::string parent;
        Factory create;
        std::map<std::string, Setter> properties;
    };
    std::map<std::string, ClassInfo> FClasses;
};

// Every class the toolkit lets a description name, registered once, at first use.
const TDescriptionRegistry& DescriptionRegistry();

// The registrations, one in the source file of each class (called by DescriptionRegistry
// only: an explicit call keeps each file linked in from the static toolkit library and
// runs it before the first read, where a static registrar would be dropped or late).
void RegisterBaseClasses(TDescriptionRegistry& r);      // TComponent, TControl, TGraphicControl, TWinControl, TForm
void RegisterIgnoredSettings(TDescriptionRegistry& r);  // stated by descriptions, acted on by no class
void RegisterImage(TDescriptionRegistry& r);
void RegisterLabel(TDescriptionRegistry& r);
void RegisterPanel(TDescriptionRegistry& r);
void RegisterToolBar(TDescriptionRegistry& r);
void RegisterSpeedButton(TDescriptionRegistry& r);

// Reads the description `text` (named `sourceName` in messages) into `form`, whose
// class must be the description's root class `formClassName`.
void ReadDescriptionText(TForm& form, const std::string& formClassName, const std::string& text,
                         const std::string& sourceName, const TPublished& published);

// The same, from a description file carried inside the program.
void ReadDescription(TForm& form, const std::string& formClassName, const std::string& resourceName,
                     const TPublished& published);
