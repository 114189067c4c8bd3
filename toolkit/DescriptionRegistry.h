// What a window description's names stand for: the registry of the classes it may create
// and of the properties it may set, and the readers of the values those settings take. A
// widget includes this to register itself; the reader only looks names up in it.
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
#include "Graphic.h"
#include "Types.h"

// The handlers of the form being read, by name: what an event setting binds.
using THandlers = std::map<std::string, TNotifyEvent>;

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
    using Setter = std::function<void(TComponent&, const DescriptionValue&, const THandlers&)>;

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
        RegisterProperty(className, property, [set](TComponent& c, const DescriptionValue& v, const THandlers&) {
            set(dynamic_cast<T&>(c), v);
        });
    }
    // An event bound to the handler of the form that the value names.
    template <class T>
    void RegisterEvent(const std::string& className, const std::string& property, TNotifyEvent T::*event) {
        RegisterProperty(className, property, [event](TComponent& c, const DescriptionValue& v, const THandlers& h) {
            dynamic_cast<T&>(c).*event = Handler(v, h);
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
    static TNotifyEvent Handler(const DescriptionValue& v, const THandlers& handlers);

    struct ClassInfo {
        std::string parent;
        Factory create;
        std::map<std::string, Setter> properties;
    };
    std::map<std::string, ClassInfo> FClasses;
};

// Every class the toolkit lets a description name, registered once, at first use (the one
// list of registrations is Registrations.cpp).
const TDescriptionRegistry& DescriptionRegistry();
