#include "FormReader.h"

#include <climits>
#include <memory>
#include <vector>

#include "Backend.h"
#include "DescriptionParser.h"
#include "Exceptions.h"
#include "Form.h"

namespace DescriptionValues {

int AsInt(const Value& v) {
    if (v.Type != Value::Kind::Integer || v.Integer < INT_MIN || v.Integer > INT_MAX) throw BadValue{"an integer"};
    return static_cast<int>(v.Integer);
}

bool AsBool(const Value& v) {
    if (v.Type == Value::Kind::Ident && v.Text == "True") return true;
    if (v.Type == Value::Kind::Ident && v.Text == "False") return false;
    throw BadValue{"True or False"};
}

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
    if (v.Type == Value::Kind::Integer) return static_cast<TColor>(AsInt(v));
    return AsEnum(v, colors);
}

const std::vector<std::string>& AsSet(const Value& v, std::initializer_list<const char*> names,
                                      const std::string& expected) {
    if (v.Type != Value::Kind::Set) throw BadValue{expected};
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
    ClassInfo& info = FClasses[name];
    info.parent = parent;
    info.create = std::move(create);
}

void TDescriptionRegistry::RegisterProperty(const std::string& className, const std::string& property, Setter set) {
    FClasses[className].properties[property] = std::move(set);
}

void TDescriptionRegistry::RegisterIgnored(const std::string& className, const std::string& property,
                                           void (*check)(const DescriptionValue&)) {
    RegisterProperty(className, property,
                     [check](TComponent&, const DescriptionValue& v, const TPublished&) { check(v); });
}

TNotifyEvent TDescriptionRegistry::Handler(const DescriptionValue& v, const TPublished& published) {
    if (v.Type != Value::Kind::Ident) throw BadValue{"a handler name"};
    auto it = published.Handlers().find(v.Text);
    if (it == published.Handlers().end()) throw BadValue{"a handler of the form, not '" + v.Text + "'"};
    return it->second;
}

const TDescriptionRegistry::Factory* TDescriptionRegistry::FindFactory(const std::string& className) const {
    auto it = FClasses.find(className);
    if (it == FClasses.end() || !it->second.create) return nullptr;
    return &it->second.create;
}

const TDescriptionRegistry::Setter* TDescriptionRegistry::FindProperty(const std::string& className,
                                                                       const std::string& property) const {
    for (std::string cls = className; !cls.empty();) {
        auto it = FClasses.find(cls);
        if (it == FClasses.end()) return nullptr;
        if (auto p = it->second.properties.find(property); p != it->second.properties.end()) return &p->second;
        cls = it->second.parent;
    }
    return nullptr;
}

const TDescriptionRegistry& DescriptionRegistry() {
    static const TDescriptionRegistry registry = [] {
        TDescriptionRegistry r;
        RegisterBaseClasses(r);
        RegisterImage(r);
        RegisterLabel(r);
        RegisterPanel(r);
        RegisterToolBar(r);
        RegisterSpeedButton(r);
        RegisterIgnoredSettings(r);
        return r;
    }();
    return registry;
}

namespace {

// The components a read has marked as loading, the form first; the marks go when the read
// ends, however it ends. The form owns every component marked, and outlives the read.
// NOTE: one loop clears every mark. g++ 12.2 at -O3 drops a lone store made in a clean-up
// that an exception runs when a loop of stores follows it, which left the form loading
// after a failed read while the flags were cleared in two steps.
class LoadingMarks {
public:
    LoadingMarks() = default;
    LoadingMarks(const LoadingMarks&) = delete;
    LoadingMarks& operator=(const LoadingMarks&) = delete;
    ~LoadingMarks() {
        for (TComponent* c : FMarked) c->SetLoading(false);
    }
    void Mark(TComponent& c) {
        FMarked.push_back(&c);
        c.SetLoading(true);
    }

private:
    std::vector<TComponent*> FMarked;
};

// Applies a parsed description to the form, in the order of the text: each object's
// settings and children as written, the member it fills once its 'end' is read. A fault
// the parser met is raised where the tree stops, so faults come out in the order of the
// text whether the parser or a setter finds them.
class Reader {
public:
    Reader(TForm& form, std::string formClass, std::string source, const TPublished& published)
        : FForm(form), FFormClass(std::move(formClass)), FSource(std::move(source)), FPublished(published) {}

    void Read(const ParsedDescription& parsed) {
        FParsed = &parsed;
        if (!parsed.Root) RaiseParseFault();
        const DescriptionObject& root = *parsed.Root;
        if (root.ClassName != FFormClass)
            Fail(root.Line, "the root object is of class " + root.ClassName + ", not " + FFormClass);
        FLoading.Mark(FForm);
        try {
            FForm.SetName(root.Name);
        } catch (const Exception& e) {
            Fail(root.Line, e.Message);
        }
        ApplyBody(&FForm, "TForm", root);
        // The text after the root object's end.
        if (parsed.Failure) RaiseParseFault();
    }

private:
    [[noreturn]] void Fail(int line, const std::string& what) const {
        throw EDescriptionError(DescriptionErrorText(FSource, line, what));
    }

    [[noreturn]] void RaiseParseFault() const { throw EDescriptionError(*FParsed->Failure); }

    void ApplyBody(TComponent* component, const std::string& cls, const DescriptionObject& object) {
        std::size_t next = 0;
        for (const DescriptionObject& child : object.Children) {
            for (; next < child.SettingsBefore; ++next) ApplySetting(component, cls, object.Settings[next]);
            ApplyChild(component, child);
        }
        for (; next < object.Settings.size(); ++next) ApplySetting(component, cls, object.Settings[next]);
        // The text stopped inside this object: the parser's fault comes next.
        if (object.EndLine == 0) RaiseParseFault();
    }

    void ApplySetting(TComponent* component, const std::string& cls, const DescriptionSetting& setting) {
        const auto* setter = DescriptionRegistry().FindProperty(cls, setting.Property);
        if (!setter) Fail(setting.Line, "unknown property '" + setting.Property + "' of class " + cls);
        try {
            (*setter)(*component, setting.Value, FPublished);
        } catch (const BadValue& bad) {
            Fail(setting.Line, "property '" + setting.Property + "' of class " + cls + " takes " + bad.expected);
        } catch (const Exception& e) {
            Fail(setting.Line, e.Message);
        }
    }

    void ApplyChild(TComponent* container, const DescriptionObject& object) {
        const std::string& cls = object.ClassName;
        const auto* create = DescriptionRegistry().FindFactory(cls);
        if (!create) Fail(object.Line, "unknown class " + cls);
        auto* parent = dynamic_cast<TWinControl*>(container);
        if (!parent) Fail(object.Line, "a " + cls + " cannot be placed on a control that holds no children");
        TComponent* child = (*create)(&FForm);
        FLoading.Mark(*child);
        auto* control = static_cast<TControl*>(child);
        control->SetParent(parent);
        try {
            child->SetName(object.Name);
        } catch (const Exception& e) {
            Fail(object.Line, e.Message);
        }
        ApplyBody(child, cls, object);
        if (auto field = FPublished.Fields().find(object.Name); field != FPublished.Fields().end())
            if (!field->second(child))
                Fail(object.EndLine, "the form's member " + object.Name + " is not of class " + cls);
    }

    TForm& FForm;
    std::string FFormClass;
    std::string FSource;
    const TPublished& FPublished;
    const ParsedDescription* FParsed = nullptr;
    LoadingMarks FLoading;
};

}  // namespace

void ReadDescriptionText(TForm& form, const std::string& formClassName, const std::string& text,
                         const std::string& sourceName, const TPublished& published) {
    Reader(form, formClassName, sourceName, published).Read(ParseDescriptionPrefix(text, sourceName));
}

void ReadDescription(TForm& form, const std::string& formClassName, const std::string& resourceName,
                     const TPublished& published) {
    std::vector<std::uint8_t> bytes = Backend::ReadResource(resourceName);
    ReadDescriptionText(form, formClassName, std::string(bytes.begin(), bytes.end()), resourceName, published);
}
