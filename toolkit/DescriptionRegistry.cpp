/*
 * Turns parsed description values into typed ones and keeps the table that maps class names to
 * factories and property setters. Registration fills FClasses; afterwards a lookup finds a factory
 * by class name, or a setter by walking from the class up through its parents. A setter then gets
 * its argument through the As... readers or Handler, which throw BadValue with the wording of what
 * was expected.
 */
#include "DescriptionRegistry.h"

#include <climits>

#include "Picture.h"

namespace DescriptionValues {

int AsInt(const Value& v) {
    // The parser lets through up to 12 digits, so 3000000000 arrives as a valid Integer and must
    // be refused here before the cast narrows it.
    if (v.Type != Value::Kind::Integer || v.Integer < INT_MIN || v.Integer > INT_MAX) throw BadValue{"an integer"};
    return static_cast<int>(v.Integer);
}

bool AsBool(const Value& v) {
    if (v.Type == Value::Kind::Ident && v.Text == "True") return true;
    if (v.Type == Value::Kind::Ident && v.Text == "False") return false;
    throw BadValue{"True or False"};
}

// The reference points into v, so it lasts only as long as the value does.
const std::string& AsText(const Value& v) {
    if (v.Type != Value::Kind::Text) throw BadValue{"quoted text"};
    return v.Text;
}

TColor AsColor(const Value& v) {
    static const std::map<std::string, TColor> colors = {{"clScrollBar", clScrollBar},
                                                         {"clWindow", clWindow},
                                                         {"clWindowText", clWindowText},
                                                         {"clBtnFace", clBtnFace},
                                                         {"clBtnShadow", clBtnShadow},
                                                         {"clBtnText", clBtnText},
                                                         {"clBtnHighlight", clBtnHighlight},
                                                         {"cl3DDkShadow", cl3DDkShadow},
                                                         {"cl3DLight", cl3DLight},
                                                         {"clBlack", clBlack},
                                                         {"clWhite", clWhite}};
    // Numbers go through AsInt and share its range limit; anything else, quoted text included,
    // falls to AsEnum, whose refusal lists the colour names.
    if (v.Type == Value::Kind::Integer) return static_cast<TColor>(AsInt(v));
    return AsEnum(v, colors);
}

const std::vector<std::string>& AsSet(const Value& v, std::initializer_list<const char*> names,
                                      const std::string& expected) {
    if (v.Type != Value::Kind::Set) throw BadValue{expected};
    // An empty set passes, and duplicates stay in the returned list in the order written.
    for (const std::string& item : v.Items) {
        bool known = false;
        for (const char* name : names) known = known || item == name;
        if (!known) throw BadValue{expected};
    }
    return v.Items;
}

std::unique_ptr<TGraphic> AsPicture(const Value& v) {
    const std::string& name = AsText(v);
    if (!IsPictureFileName(name)) throw BadValue{"a .jpg or .bmp picture"};
    return ReadCarriedPicture(name);
}

}  // namespace DescriptionValues

using namespace DescriptionValues;

void TDescriptionRegistry::RegisterClass(const std::string& name, const std::string& parent, Factory create) {
    // Reuses an entry that RegisterProperty may have made already, so properties registered before
    // their class are kept.
    ClassInfo& info = FClasses[name];
    info.parent = parent;
    info.create = std::move(create);
}

void TDescriptionRegistry::RegisterProperty(const std::string& className, const std::string& property, Setter set) {
    FClasses[className].properties[property] = std::move(set);
}

void TDescriptionRegistry::RegisterIgnored(const std::string& className, const std::string& property,
                                           void (*check)(const DescriptionValue&)) {
    // Only the check's exception matters: a bad value still raises BadValue, while a good one
    // leaves the component untouched.
    RegisterProperty(className, property,
                     [check](TComponent&, const DescriptionValue& v, const THandlers&) { check(v); });
}

TNotifyEvent TDescriptionRegistry::Handler(const DescriptionValue& v, const THandlers& handlers) {
    if (v.Type != Value::Kind::Ident) throw BadValue{"a handler name"};
    auto it = handlers.find(v.Text);
    if (it == handlers.end()) throw BadValue{"a handler of the form, not '" + v.Text + "'"};
    return it->second;
}

const TDescriptionRegistry::Factory* TDescriptionRegistry::FindFactory(const std::string& className) const {
    auto it = FClasses.find(className);
    // An entry without a factory may be a base class or one known only by its properties, so it
    // counts as not creatable.
    if (it == FClasses.end() || !it->second.create) return nullptr;
    return &it->second.create;
}

const TDescriptionRegistry::Setter* TDescriptionRegistry::FindProperty(const std::string& className,
                                                                       const std::string& property) const {
    // The nearest class wins, so a property registered on a class hides its parent's. The walk
    // ends at an empty parent name or at a class with no entry.
    for (std::string cls = className; !cls.empty();) {
        auto it = FClasses.find(cls);
        if (it == FClasses.end()) return nullptr;
        if (auto p = it->second.properties.find(property); p != it->second.properties.end()) return &p->second;
        cls = it->second.parent;
    }
    return nullptr;
}
