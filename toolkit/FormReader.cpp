#include "FormReader.h"

#include <cctype>
#include <memory>
#include <vector>

#include "Backend.h"
#include "DescriptionParser.h"
#include "Exceptions.h"
#include "Image.h"
#include "Label.h"
#include "Panel.h"
#include "SpeedButton.h"
#include "ToolBar.h"

namespace {

using Value = DescriptionValue;

// Thrown by setters for a value they cannot take; the reader adds the line.
struct BadValue {
    std::string what;
};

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

template <class E>
E AsEnum(const Value& v, const std::map<std::string, E>& names) {
    if (v.Type == Value::Kind::Ident)
        if (auto it = names.find(v.Text); it != names.end()) return it->second;
    std::string expected;
    for (auto& [name, e] : names) expected += (expected.empty() ? "" : ", ") + name;
    throw BadValue{"one of " + expected};
}

TColor AsColor(const Value& v) {
    static const std::map<std::string, TColor> colors = {
        {"clScrollBar", clScrollBar}, {"clWindow", clWindow},         {"clWindowText", clWindowText},
        {"clBtnFace", clBtnFace},     {"clBtnShadow", clBtnShadow},   {"clBtnText", clBtnText},
        {"clBtnHighlight", clBtnHighlight}, {"cl3DDkShadow", cl3DDkShadow}, {"cl3DLight", cl3DLight},
        {"clBlack", clBlack},         {"clWhite", clWhite}};
    if (v.Type == Value::Kind::Integer) return static_cast<TColor>(AsInt(v));
    return AsEnum(v, colors);
}

std::unique_ptr<TGraphic> AsPicture(const Value& v) {
    const std::string& name = AsText(v);
    auto dot = name.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".jpg" || ext == ".jpeg") {
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->LoadFromBytes(Backend::ReadResource(name));
        AttachCarriedDouble(*jpeg, name);
        return jpeg;
    }
    if (ext == ".bmp") {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromBytes(Backend::ReadResource(name));
        AttachCarriedDouble(*bitmap, name);
        return bitmap;
    }
    throw BadValue{"a .jpg or .bmp picture"};
}

using Setter = std::function<void(TComponent*, const Value&, const TPublished&)>;

struct ClassInfo {
    std::string parent;
    std::function<TComponent*(TComponent* owner)> create;  // empty: cannot be created by name
    std::map<std::string, Setter> properties;
};

template <class T>
Setter For(std::function<void(T&, const Value&)> set) {
    return [set](TComponent* c, const Value& v, const TPublished&) { set(*static_cast<T*>(c), v); };
}

// Settings that a description may state but that change nothing in this toolkit.
template <class T>
Setter Accepted(std::function<void(const Value&)> check) {
    return [check](TComponent*, const Value& v, const TPublished&) { check(v); };
}

Setter Event(TNotifyEvent TControl::*event) {
    return [event](TComponent* c, const Value& v, const TPublished& published) {
        if (v.Type != Value::Kind::Ident) throw BadValue{"a handler name"};
        auto it = published.Handlers().find(v.Text);
        if (it == published.Handlers().end()) throw BadValue{"a handler of the form, not '" + v.Text + "'"};
        static_cast<TControl*>(c)->*event = it->second;
    };
}

std::map<std::string, ClassInfo> MakeRegistry() {
    std::map<std::string, ClassInfo> r;
    const std::map<std::string, bool> anchors = {{"akLeft", true}, {"akTop", true}, {"akRight", true}, {"akBottom", true}};
    r["TComponent"].properties = {
        {"Name", For<TComponent>([](TComponent& c, const Value& v) { c.SetName(AsText(v)); })},
    };
    r["TControl"] = {"TComponent", {}, {
        {"Left", For<TControl>([](TControl& c, const Value& v) { c.SetLeft(AsInt(v)); })},
        {"Top", For<TControl>([](TControl& c, const Value& v) { c.SetTop(AsInt(v)); })},
        {"Width", For<TControl>([](TControl& c, const Value& v) { c.SetWidth(AsInt(v)); })},
        {"Height", For<TControl>([](TControl& c, const Value& v) { c.SetHeight(AsInt(v)); })},
        {"Visible", For<TControl>([](TControl& c, const Value& v) { c.SetVisible(AsBool(v)); })},
        {"Enabled", For<TControl>([](TControl& c, const Value& v) { c.SetEnabled(AsBool(v)); })},
        {"Caption", For<TControl>([](TControl& c, const Value& v) { c.SetCaption(AsText(v)); })},
        {"Color", For<TControl>([](TControl& c, const Value& v) { c.SetColor(AsColor(v)); })},
        {"ParentColor", For<TControl>([](TControl& c, const Value& v) { c.SetParentColor(AsBool(v)); })},
        {"ParentFont", For<TControl>([](TControl& c, const Value& v) { c.SetParentFont(AsBool(v)); })},
        {"Font.Name", For<TControl>([](TControl& c, const Value& v) { TFont f = c.Font(); f.Name = AsText(v); c.SetFont(f); })},
        {"Font.Height", For<TControl>([](TControl& c, const Value& v) { TFont f = c.Font(); f.Height = AsInt(v); c.SetFont(f); })},
        {"Font.Color", For<TControl>([](TControl& c, const Value& v) { TFont f = c.Font(); f.Color = AsColor(v); c.SetFont(f); })},
        {"Font.Style", For<TControl>([](TControl& c, const Value& v) {
             if (v.Type != Value::Kind::Set) throw BadValue{"a set of font styles"};
             TFont f = c.Font();
             f.Bold = false;
             for (auto& s : v.Items) {
                 if (s == "fsBold") f.Bold = true;
                 else throw BadValue{"a set of font styles"};
             }
             c.SetFont(f);
         })},
        {"Font.Charset", Accepted<TControl>([](const Value& v) { AsEnum<int>(v, {{"DEFAULT_CHARSET", 1}}); })},
        {"Cursor", For<TControl>([](TControl& c, const Value& v) {
             c.SetCursor(AsEnum<TCursor>(v, {{"crDefault", TCursor::crDefault}, {"crArrow", TCursor::crArrow},
                                             {"crHandPoint", TCursor::crHandPoint}}));
         })},
        {"Anchors", Accepted<TControl>([anchors](const Value& v) {
             if (v.Type != Value::Kind::Set) throw BadValue{"a set of anchors"};
             for (auto& a : v.Items)
                 if (!anchors.count(a)) throw BadValue{"a set of anchors"};
         })},
        {"Align", For<TControl>([](TControl& c, const Value& v) {
             c.SetAlign(AsEnum<TAlign>(v, {{"alNone", TAlign::alNone}, {"alTop", TAlign::alTop}}));
         })},
        {"OnClick", Event(&TControl::OnClick)},
    }};
    r["TGraphicControl"] = {"TControl", {}, {}};
    r["TWinControl"] = {"TControl", {}, {}};
    r["TForm"] = {"TWinControl", {}, {
        {"AutoScroll", For<TForm>([](TForm& f, const Value& v) { f.SetAutoScroll(AsBool(v)); })},
        {"PixelsPerInch", For<TForm>([](TForm& f, const Value& v) { f.PixelsPerInch = AsInt(v); })},
        {"TextHeight", For<TForm>([](TForm& f, const Value& v) { f.TextHeight = AsInt(v); })},
        {"OldCreateOrder", For<TForm>([](TForm& f, const Value& v) { f.OldCreateOrder = AsBool(v); })},
    }};
    r["TImage"] = {"TGraphicControl", [](TComponent* o) { return new TImage(o); }, {
        {"Picture", For<TImage>([](TImage& i, const Value& v) { i.Picture()->Assign(AsPicture(v)); })},
        {"Stretch", For<TImage>([](TImage& i, const Value& v) { i.SetStretch(AsBool(v)); })},
        {"Center", For<TImage>([](TImage& i, const Value& v) { i.Center = AsBool(v); })},
        {"Proportional", For<TImage>([](TImage& i, const Value& v) { i.Proportional = AsBool(v); })},
        {"Transparent", For<TImage>([](TImage& i, const Value& v) { i.Transparent = AsBool(v); })},
        {"AutoSize", For<TImage>([](TImage& i, const Value& v) { i.AutoSize = AsBool(v); })},
    }};
    r["TLabel"] = {"TGraphicControl", [](TComponent* o) { return new TLabel(o); }, {
        {"AutoSize", For<TLabel>([](TLabel& l, const Value& v) { l.SetAutoSize(AsBool(v)); })},
        {"Transparent", For<TLabel>([](TLabel& l, const Value& v) { l.SetTransparent(AsBool(v)); })},
    }};
    const std::map<std::string, TBevelCut> bevels = {
        {"bvNone", TBevelCut::bvNone}, {"bvLowered", TBevelCut::bvLowered}, {"bvRaised", TBevelCut::bvRaised}};
    r["TPanel"] = {"TWinControl", [](TComponent* o) { return new TPanel(o); }, {
        {"BevelInner", For<TPanel>([bevels](TPanel& p, const Value& v) { p.BevelInner = AsEnum(v, bevels); p.Invalidate(); })},
        {"BevelOuter", For<TPanel>([bevels](TPanel& p, const Value& v) { p.BevelOuter = AsEnum(v, bevels); p.Invalidate(); })},
        {"BevelWidth", For<TPanel>([](TPanel& p, const Value& v) { p.BevelWidth = AsInt(v); p.Invalidate(); })},
        {"BorderWidth", For<TPanel>([](TPanel& p, const Value& v) { p.BorderWidth = AsInt(v); p.Invalidate(); })},
    }};
    r["TToolBar"] = {"TWinControl", [](TComponent* o) { return new TToolBar(o); }, {
        {"ButtonHeight", For<TToolBar>([](TToolBar& t, const Value& v) { t.SetButtonHeight(AsInt(v)); })},
        {"TabOrder", For<TToolBar>([](TToolBar& t, const Value& v) { t.TabOrder = AsInt(v); })},
        {"EdgeBorders", For<TToolBar>([](TToolBar& t, const Value& v) {
             if (v.Type != Value::Kind::Set) throw BadValue{"a set of edges"};
             t.EdgeTop = false;
             for (auto& e : v.Items) {
                 if (e == "ebTop") t.EdgeTop = true;
                 else throw BadValue{"a set of edges ([ebTop] or [])"};
             }
         })},
    }};
    r["TSpeedButton"] = {"TGraphicControl", [](TComponent* o) { return new TSpeedButton(o); }, {
        {"Glyph", For<TSpeedButton>([](TSpeedButton& b, const Value& v) {
             const std::unique_ptr<TGraphic> glyph = AsPicture(v);
             b.SetGlyph(glyph->Image(), [name = AsText(v)] {
                 const std::unique_ptr<TGraphic> doubled = ReadCarriedDouble(name);
                 return doubled ? doubled->Image() : Pixels{};
             });
         })},
        {"Layout", For<TSpeedButton>([](TSpeedButton& b, const Value& v) {
             b.Layout = AsEnum<TButtonLayout>(v, {{"blGlyphTop", TButtonLayout::blGlyphTop}});
         })},
        {"Margin", For<TSpeedButton>([](TSpeedButton& b, const Value& v) { b.Margin = AsInt(v); })},
        {"Spacing", For<TSpeedButton>([](TSpeedButton& b, const Value& v) { b.Spacing = AsInt(v); })},
        {"Flat", For<TSpeedButton>([](TSpeedButton& b, const Value& v) { b.Flat = AsBool(v); })},
        {"NumGlyphs", For<TSpeedButton>([](TSpeedButton& b, const Value& v) { b.NumGlyphs = AsInt(v); })},
    }};
    return r;
}

const std::map<std::string, ClassInfo>& Registry() {
    static const std::map<std::string, ClassInfo> registry = MakeRegistry();
    return registry;
}

const Setter* FindProperty(const std::string& className, const std::string& property) {
    for (std::string cls = className; !cls.empty();) {
        auto it = Registry().find(cls);
        if (it == Registry().end()) return nullptr;
        if (auto p = it->second.properties.find(property); p != it->second.properties.end()) return &p->second;
        cls = it->second.parent;
    }
    return nullptr;
}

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
        struct LoadingScope {
            TForm& form;
            // NOTE: the form's own flag is cleared last. Cleared first, g++ 12.2 at -O2 and
            // above drops that store on the path taken when reading fails.
            ~LoadingScope() {
                for (TComponent* c : form.Components()) c->SetLoading(false);
                form.SetLoading(false);
            }
        } loading{FForm};
        FForm.SetLoading(true);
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
        const Setter* setter = FindProperty(cls, setting.Property);
        if (!setter) Fail(setting.Line, "unknown property '" + setting.Property + "' of class " + cls);
        try {
            (*setter)(component, setting.Value, FPublished);
        } catch (const BadValue& bad) {
            Fail(setting.Line, "property '" + setting.Property + "' of class " + cls + " takes " + bad.what);
        } catch (const Exception& e) {
            Fail(setting.Line, e.Message);
        }
    }

    void ApplyChild(TComponent* container, const DescriptionObject& object) {
        const std::string& cls = object.ClassName;
        auto info = Registry().find(cls);
        if (info == Registry().end() || !info->second.create) Fail(object.Line, "unknown class " + cls);
        auto* parent = dynamic_cast<TWinControl*>(container);
        if (!parent) Fail(object.Line, "a " + cls + " cannot be placed on a control that holds no children");
        TComponent* child = info->second.create(&FForm);
        child->SetLoading(true);
        auto* control = static_cast<TControl*>(child);
        control->SetParent(parent);
        try {
            child->SetName(object.Name);
        } catch (const Exception& e) {
            Fail(object.Line, e.Message);
        }
        ApplyBody(child, cls, object);
        if (auto field = FPublished.Fields().find(object.Name); field != FPublished.Fields().end())
            if (!field->second(child)) Fail(object.EndLine, "the form's member " + object.Name + " is not of class " + cls);
    }

    TForm& FForm;
    std::string FFormClass;
    std::string FSource;
    const TPublished& FPublished;
    const ParsedDescription* FParsed = nullptr;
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
