#include "BaseProperties.h"

#include "Controls.h"
#include "DescriptionRegistry.h"
#include "Form.h"

using namespace DescriptionValues;

namespace {

void SetFontStyle(TControl& c, const Value& v) {
    TFont f = c.Font();
    f.Bold = !AsSet(v, {"fsBold"}, "a set of font styles").empty();
    c.SetFont(f);
}

// The kinds of value an ignored setting is checked for.
void Integer(const Value& v) { AsInt(v); }
void Boolean(const Value& v) { AsBool(v); }
void Charset(const Value& v) { AsEnum<int>(v, {{"DEFAULT_CHARSET", 1}}); }
void Anchors(const Value& v) { AsSet(v, {"akLeft", "akTop", "akRight", "akBottom"}, "a set of anchors"); }
// The glyph is always drawn above the caption.
void GlyphAboveCaption(const Value& v) { AsEnum<int>(v, {{"blGlyphTop", 0}}); }

struct IgnoredSetting {
    const char* className;
    const char* property;
    void (*check)(const Value&);
};

// Stored by the form designer, of no effect here: the layout is in pixels whatever the
// screen's density, text is UTF-8 whatever the character set, controls are not re-anchored
// (the window's controls do not move when it is resized), there is no keyboard focus order,
// and a picture is always drawn whole from its top left corner.
constexpr IgnoredSetting kIgnored[] = {
    {"TControl", "Font.Charset", Charset},
    {"TControl", "Anchors", Anchors},
    {"TForm", "PixelsPerInch", Integer},
    {"TForm", "TextHeight", Integer},
    {"TForm", "OldCreateOrder", Boolean},
    {"TImage", "Center", Boolean},
    {"TImage", "Proportional", Boolean},
    {"TImage", "Transparent", Boolean},
    {"TImage", "AutoSize", Boolean},
    {"TToolBar", "TabOrder", Integer},
    {"TSpeedButton", "Layout", GlyphAboveCaption},
    {"TSpeedButton", "Margin", Integer},
    {"TSpeedButton", "NumGlyphs", Integer},
};

}  // namespace

void RegisterBaseClasses(TDescriptionRegistry& r) {
    r.RegisterClass("TComponent", "");
    r.RegisterProperty<TComponent>("TComponent", "Name", [](TComponent& c, const Value& v) { c.SetName(AsText(v)); });

    r.RegisterClass("TControl", "TComponent");
    auto control = [&r](const char* property, std::function<void(TControl&, const Value&)> set) {
        r.RegisterProperty<TControl>("TControl", property, std::move(set));
    };
    control("Left", [](TControl& c, const Value& v) { c.SetLeft(AsInt(v)); });
    control("Top", [](TControl& c, const Value& v) { c.SetTop(AsInt(v)); });
    control("Width", [](TControl& c, const Value& v) { c.SetWidth(AsInt(v)); });
    control("Height", [](TControl& c, const Value& v) { c.SetHeight(AsInt(v)); });
    control("Visible", [](TControl& c, const Value& v) { c.SetVisible(AsBool(v)); });
    control("Enabled", [](TControl& c, const Value& v) { c.SetEnabled(AsBool(v)); });
    control("Caption", [](TControl& c, const Value& v) { c.SetCaption(AsText(v)); });
    control("Color", [](TControl& c, const Value& v) { c.SetColor(AsColor(v)); });
    control("ParentColor", [](TControl& c, const Value& v) { c.SetParentColor(AsBool(v)); });
    control("ParentFont", [](TControl& c, const Value& v) { c.SetParentFont(AsBool(v)); });
    // The face is the desktop's whatever the name says; a font stated at all is the
    // control's own, no longer its parent's.
    control("Font.Name", [](TControl& c, const Value& v) {
        AsText(v);
        c.SetFont(c.Font());
    });
    control("Font.Height", [](TControl& c, const Value& v) {
        TFont f = c.Font();
        f.Height = AsInt(v);
        c.SetFont(f);
    });
    control("Font.Color", [](TControl& c, const Value& v) {
        TFont f = c.Font();
        f.Color = AsColor(v);
        c.SetFont(f);
    });
    control("Font.Style", SetFontStyle);
    control("Cursor", [](TControl& c, const Value& v) {
        c.SetCursor(AsEnum<TCursor>(
            v,
            {{"crDefault", TCursor::crDefault}, {"crArrow", TCursor::crArrow}, {"crHandPoint", TCursor::crHandPoint}}));
    });
    control("Align", [](TControl& c, const Value& v) {
        c.SetAlign(AsEnum<TAlign>(v, {{"alNone", TAlign::alNone}, {"alTop", TAlign::alTop}}));
    });
    r.RegisterEvent<TControl>("TControl", "OnClick", &TControl::OnClick);

    r.RegisterClass("TGraphicControl", "TControl");
    r.RegisterClass("TWinControl", "TControl");
    r.RegisterClass("TForm", "TWinControl");
    r.RegisterProperty<TForm>("TForm", "AutoScroll", [](TForm& f, const Value& v) { f.SetAutoScroll(AsBool(v)); });
}

void RegisterIgnoredSettings(TDescriptionRegistry& r) {
    for (const IgnoredSetting& s : kIgnored) r.RegisterIgnored(s.className, s.property, s.check);
}
