#include "FormReader.h"

#include <memory>
#include <vector>

#include "Backend.h"
#include "DescriptionParser.h"
#include "DescriptionRegistry.h"
#include "Exceptions.h"
#include "Form.h"

using DescriptionValues::BadValue;

namespace {

// The components a read has marked as loading, the form first; the marks go when the read
// ends, however it ends. The form owns every component marked, and outlives the read.
// NOTE: every mark, the form's included, is cleared by the one loop of the destructor: a
// clean-up that an exception runs stays one plain loop with no special case.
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
            (*setter)(*component, setting.Value, FPublished.Handlers());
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
