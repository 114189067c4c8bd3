#include "FormReader.h"

#include <cctype>
#include <memory>
#include <vector>

#include "Backend.h"
#include "Exceptions.h"
#include "Image.h"
#include "Label.h"
#include "Panel.h"
#include "SpeedButton.h"
#include "ToolBar.h"

namespace {

struct Value {
    enum class Kind { Integer, Ident, Text, Set } kind = Kind::Integer;
    long long integer = 0;
    std::string text;                // identifier or quoted text
    std::vector<std::string> items;  // members of a set
};

// Thrown by setters for a value they cannot take; the reader adds the line.
struct BadValue {
    std::string what;
};

int AsInt(const Value& v) {
    if (v.kind != Value::Kind::Integer || v.integer < INT_MIN || v.integer > INT_MAX) throw BadValue{"an integer"};
    return static_cast<int>(v.integer);
}

bool AsBool(const Value& v) {
    if (v.kind == Value::Kind::Ident && v.text == "True") return true;
    if (v.kind == Value::Kind::Ident && v.text == "False") return false;
    throw BadValue{"True or False"};
}

const std::string& AsText(const Value& v) {
    if (v.kind != Value::Kind::Text) throw BadValue{"quoted text"};
    return v.text;
}

template <class E>
E AsEnum(const Value& v, const std::map<std::string, E>& names) {
    if (v.kind == Value::Kind::Ident)
        if (auto it = names.find(v.text); it != names.end()) return it->second;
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
    if (v.kind == Value::Kind::Integer) return static_cast<TColor>(AsInt(v));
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
        return jpeg;
    }
    if (ext == ".bmp") {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromBytes(Backend::ReadResource(name));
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
        if (v.kind != Value::Kind::Ident) throw BadValue{"a handler name"};
        auto it = published.Handlers().find(v.text);
        if (it == published.Handlers().end()) throw BadValue{"a handler of the form, not '" + v.text + "'"};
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
             if (v.kind != Value::Kind::Set) throw BadValue{"a set of font styles"};
             TFont f = c.Font();
             f.Bold = false;
             for (auto& s : v.items) {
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
             if (v.kind != Value::Kind::Set) throw BadValue{"a set of anchors"};
             for (auto& a : v.items)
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
             if (v.kind != Value::Kind::Set) throw BadValue{"a set of edges"};
             t.EdgeTop = false;
             for (auto& e : v.items) {
                 if (e == "ebTop") t.EdgeTop = true;
                 else throw BadValue{"a set of edges ([ebTop] or [])"};
             }
         })},
    }};
    r["TSpeedButton"] = {"TGraphicControl", [](TComponent* o) { return new TSpeedButton(o); }, {
        {"Glyph", For<TSpeedButton>([](TSpeedButton& b, const Value& v) { b.SetGlyph(AsPicture(v)->Image()); })},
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

// A line-by-line reader of the description's text.
class Reader {
public:
    Reader(TForm& form, std::string formClass, const std::string& text, std::string source, const TPublished& published)
        : FForm(form), FFormClass(std::move(formClass)), FSource(std::move(source)), FPublished(published) {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            FLines.push_back(line);
            start = end + 1;
        }
    }

    void Read() {
        std::string name, cls;
        if (!NextObject(name, cls)) Fail("the description holds no object");
        if (cls != FFormClass) Fail("the root object is of class " + cls + ", not " + FFormClass);
        struct LoadingScope {
            TForm& form;
            ~LoadingScope() {
                form.SetLoading(false);
                for (TComponent* c : form.Components()) c->SetLoading(false);
            }
        } loading{FForm};
        FForm.SetLoading(true);
        try {
            FForm.SetName(name);
        } catch (const Exception& e) {
            Fail(e.Message);
        }
        ReadBody(&FForm, "TForm");
        while (NextContentLine()) Fail("text after the root object's end");
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw EDescriptionError(FSource + " line " + std::to_string(FLine) + ": " + what);
    }

    static std::string Trim(const std::string& s) {
        std::size_t a = s.find_first_not_of(" \t");
        if (a == std::string::npos) return {};
        std::size_t b = s.find_last_not_of(" \t");
        return s.substr(a, b - a + 1);
    }

    // Moves to the next line that is not blank and not a // comment.
    bool NextContentLine() {
        while (FNext < FLines.size()) {
            FLine = static_cast<int>(FNext) + 1;
            FCurrent = Trim(FLines[FNext++]);
            if (!FCurrent.empty() && FCurrent.rfind("//", 0) != 0) return true;
        }
        return false;
    }

    bool ParseObjectHeader(std::string& name, std::string& cls) const {
        if (FCurrent.rfind("object ", 0) != 0) return false;
        std::string rest = Trim(FCurrent.substr(7));
        auto colon = rest.find(':');
        if (colon == std::string::npos) Fail("expected 'object Name: Class'");
        name = Trim(rest.substr(0, colon));
        cls = Trim(rest.substr(colon + 1));
        if (cls.empty()) Fail("expected 'object Name: Class'");
        return true;
    }

    bool NextObject(std::string& name, std::string& cls) {
        if (!NextContentLine()) return false;
        if (!ParseObjectHeader(name, cls)) Fail("expected 'object Name: Class'");
        return true;
    }

    void ReadBody(TComponent* component, const std::string& cls) {
        for (;;) {
            if (!NextContentLine()) Fail("missing 'end'");
            if (FCurrent == "end") return;
            std::string childName, childClass;
            if (ParseObjectHeader(childName, childClass)) {
                ReadChild(component, childName, childClass);
                continue;
            }
            auto eq = FCurrent.find('=');
            if (eq == std::string::npos) Fail("expected 'Property = value', 'object' or 'end'");
            std::string property = Trim(FCurrent.substr(0, eq));
            Value value = ParseValue(Trim(FCurrent.substr(eq + 1)));
            const Setter* setter = FindProperty(cls, property);
            if (!setter) Fail("unknown property '" + property + "' of class " + cls);
            try {
                (*setter)(component, value, FPublished);
            } catch (const BadValue& bad) {
                Fail("property '" + property + "' of class " + cls + " takes " + bad.what);
            } catch (const Exception& e) {
                Fail(e.Message);
            }
        }
    }

    void ReadChild(TComponent* container, const std::string& name, const std::string& cls) {
        auto info = Registry().find(cls);
        if (info == Registry().end() || !info->second.create) Fail("unknown class " + cls);
        auto* parent = dynamic_cast<TWinControl*>(container);
        if (!parent) Fail("a " + cls + " cannot be placed on a control that holds no children");
        TComponent* child = info->second.create(&FForm);
        child->SetLoading(true);
        auto* control = static_cast<TControl*>(child);
        control->SetParent(parent);
        try {
            child->SetName(name);
        } catch (const Exception& e) {
            Fail(e.Message);
        }
        ReadBody(child, cls);
        if (auto field = FPublished.Fields().find(name); field != FPublished.Fields().end())
            if (!field->second(child)) Fail("the form's member " + name + " is not of class " + cls);
    }

    Value ParseValue(const std::string& s) const {
        Value v;
        if (s.empty()) Fail("a property without a value");
        if (s[0] == '\'') {
            v.kind = Value::Kind::Text;
            std::size_t i = 1;
            for (;;) {
                if (i >= s.size()) Fail("unterminated text");
                if (s[i] == '\'') {
                    if (i + 1 < s.size() && s[i + 1] == '\'') {
                        v.text += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v.text += s[i++];
            }
            if (i != s.size()) Fail("text after the closing quote");
            return v;
        }
        if (s[0] == '[') {
            v.kind = Value::Kind::Set;
            if (s.back() != ']') Fail("unterminated set");
            std::string inner = s.substr(1, s.size() - 2);
            std::size_t start = 0;
            while (start < inner.size()) {
                std::size_t comma = inner.find(',', start);
                if (comma == std::string::npos) comma = inner.size();
                std::string item = Trim(inner.substr(start, comma - start));
                if (item.empty()) Fail("an empty member in a set");
                v.items.push_back(item);
                start = comma + 1;
            }
            return v;
        }
        if (s[0] == '-' || std::isdigit(static_cast<unsigned char>(s[0]))) {
            v.kind = Value::Kind::Integer;
            std::size_t i = s[0] == '-' ? 1 : 0;
            if (i >= s.size() || s.size() - i > 12) Fail("not a number: " + s);
            for (std::size_t j = i; j < s.size(); ++j)
                if (!std::isdigit(static_cast<unsigned char>(s[j]))) Fail("not a number: " + s);
            v.integer = std::stoll(s);
            return v;
        }
        v.kind = Value::Kind::Ident;
        for (char c : s)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') Fail("not a value: " + s);
        v.text = s;
        return v;
    }

    TForm& FForm;
    std::string FFormClass;
    std::string FSource;
    const TPublished& FPublished;
    std::vector<std::string> FLines;
    std::size_t FNext = 0;
    int FLine = 0;
    std::string FCurrent;
};

}  // namespace

void ReadDescriptionText(TForm& form, const std::string& formClassName, const std::string& text,
                         const std::string& sourceName, const TPublished& published) {
    Reader(form, formClassName, text, sourceName, published).Read();
}

void ReadDescription(TForm& form, const std::string& formClassName, const std::string& resourceName,
                     const TPublished& published) {
    std::vector<std::uint8_t> bytes = Backend::ReadResource(resourceName);
    ReadDescriptionText(form, formClassName, std::string(bytes.begin(), bytes.end()), resourceName, published);
}
