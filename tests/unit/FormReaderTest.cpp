// The window description reader: the main window is built from a description like the
// ones here, and anything it cannot apply stops start-up with an error naming the line.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <set>
#include <string>

#include "Backend.h"
#include "DescriptionParser.h"
#include "Exceptions.h"
#include "Form.h"
#include "FormReader.h"
#include "Image.h"
#include "Label.h"
#include "Panel.h"
#include "SpeedButton.h"
#include "ToolBar.h"
#include "ToolkitTest.h"

namespace {

using test_support::PrintTo;

using toolkit_test::RowName;
using toolkit_test::ToolkitTest;
using toolkit_test::ToolkitTestWithParam;

// Lines joined with newlines: line n of the description is element n - 1.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    // The newline also follows the last element: {"a", "b"} gives "a\nb\n".
    for (const char* line : lines) text += std::string(line) + "\n";
    return text;
}

// The same without a newline after the last line, so that the text's last line is the
// last one listed (a fault found at the end of the text names the text's last line).
std::string LinesWithoutFinalNewline(std::initializer_list<const char*> lines) {
    std::string text = Lines(lines);
    text.pop_back();
    return text;
}

// Adds nothing to ToolkitTest; it gives the tests that read whole descriptions a suite name of
// their own.
class DescriptionReader : public ToolkitTest {};

// Reads one description that uses nested objects, each kind of value (number, text, True or False,
// a choice, a set, a colour) and a handler, then compares the built form with it piece by piece.
// The expected values further down are taken straight from this text, so a change to a line here
// needs the matching change there.
TEST_F(DescriptionReader, BuildsTheControlsInOrderWithTheirSettingsFieldsAndHandlers) {
    const std::string text = Lines({
        "object MainForm: TTestForm",             // 1
        "  Left = 10",                            // 2
        "  Caption = 'Room ''A'''",               // 3
        "  // the toolbar with its two buttons",  // 4
        "",                                       // 5
        "  object Bar: TToolBar",                 // 6
        "    ButtonHeight = 40",                  // 7
        "    EdgeBorders = []",                   // 8
        "    Color = clScrollBar",                // 9
        "    object Add: TSpeedButton",           // 10
        "      Width = 50",                       // 11
        "      Caption = '新增'",                 // 12
        "      Glyph = 'glyph1.bmp'",             // 13
        "      Cursor = crHandPoint",             // 14
        "      OnClick = AddClick",               // 15
        "    end",                                // 16
        "    object Remove: TSpeedButton",        // 17
        "      Caption = 'Remove'",               // 18
        "    end",                                // 19
        "  end",                                  // 20
        "  object Map: TImage",                   // 21
        "    Left = 5",                           // 22
        "    Top = -80",                          // 23
        "    Width = 64",                         // 24
        "    Height = 48",                        // 25
        "    Stretch = True",                     // 26
        "    Picture = 'map.jpg'",                // 27
        "  end",                                  // 28
        "  object Title: TLabel",                 // 29
        "    AutoSize = False",                   // 30
        "    Color = clWhite",                    // 31
        "    Font.Style = [fsBold]",              // 32
        "    Visible = False",                    // 33
        "  end",                                  // 34
        "  object Frame: TPanel",                 // 35
        "    BevelInner = bvLowered",             // 36
        "    BevelOuter = bvLowered",             // 37
        "  end",                                  // 38
        "end",                                    // 39
    });

    // The form is made empty by hand, since the reader fills an existing form and creates only the
    // objects inside it.
    TForm form(nullptr);
    TToolBar* bar = nullptr;
    TSpeedButton* add = nullptr;
    TImage* map = nullptr;
    TLabel* title = nullptr;
    // Published below under the name Missing, which no object in the text has. It has to come out
    // still null, without the reader treating the unmatched field as an error.
    TSpeedButton* notDescribed = nullptr;
    std::vector<TObject*> clicks;
    // TPublished is the link between names in the text and variables in the program. Field ties a
    // name to a pointer that the reader sets when it builds the object of that name, and Handler
    // ties a name to the function an OnClick line may ask for. Both have to be filled in before
    // the description is read.
    TPublished published;
    published.Field("Bar", bar);
    published.Field("Add", add);
    published.Field("Map", map);
    published.Field("Title", title);
    published.Field("Missing", notDescribed);
    published.Handler("AddClick", [&](TObject* sender) { clicks.push_back(sender); });
    // No line of the text names this handler. If the reader tied it to a button anyway, the clicks
    // near the end of the test would run it and record a failure.
    published.Handler("UnusedClick", [&](TObject*) { ADD_FAILURE() << "a handler bound by mistake"; });

    // The third argument is the text itself and the fourth is the name that error messages put
    // before the line number. The class name given here has to match the one on the text's first
    // line, or the reader refuses the description.
    ReadDescriptionText(form, "TTestForm", text, "test.form", published);

    EXPECT_EQ(form.Name(), "MainForm");
    // A doubled quote inside quoted text stands for one quote, so 'Room ''A''' reads as Room 'A';
    // the third quote at the end closes the text.
    EXPECT_EQ(form.Caption(), "Room 'A'");
    EXPECT_EQ(form.Left(), 10);

    // A container comes before its contents: Bar, then Add and Remove inside it, then Map. The two
    // buttons belong to the form's list although the toolbar is their parent, because owner and
    // parent are separate relations.
    std::vector<std::string> names;
    for (TComponent* c : form.Components()) names.push_back(c->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Bar", "Add", "Remove", "Map", "Title", "Frame"}))
        << "every control is owned by the form, in the order described";

    // The checks after this follow the pointers, so a field left unset has to end the test here.
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(add, nullptr);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(notDescribed, nullptr);
    // Remove and Frame were not published as fields, which is allowed, so they are looked up by
    // name. The casts also check that each was built as the class the text gives; a wrong class
    // would yield null and stop at the assertions.
    auto* remove = dynamic_cast<TSpeedButton*>(form.FindComponent("Remove"));
    auto* frame = dynamic_cast<TPanel*>(form.FindComponent("Frame"));
    ASSERT_NE(remove, nullptr);
    ASSERT_NE(frame, nullptr);

    EXPECT_EQ(bar->Parent(), &form);
    // The parent follows the nesting of the text: Bar sits directly in the form, and the two
    // buttons sit in Bar in the order they were described.
    EXPECT_EQ(bar->DrawnControls(), (std::vector<TControl*>{add, remove}));
    EXPECT_EQ(bar->ButtonHeight(), 40);
    // "EdgeBorders = []" is an empty set, which must turn the top edge off.
    EXPECT_FALSE(bar->EdgeTop());
    EXPECT_EQ(bar->Color(), clScrollBar);
    EXPECT_EQ(add->Caption(), "新增");
    EXPECT_EQ(add->Width(), 50);
    // The text gives Remove no Left. Add is 50 wide and starts the row, so the toolbar places
    // Remove at 50.
    EXPECT_EQ(remove->Left(), 50) << "the toolbar lines its buttons up";
    EXPECT_EQ(add->Cursor(), TCursor::crHandPoint);
    EXPECT_FALSE(add->Glyph()->Empty());
    // Remove states no Glyph, so its picture object exists but is empty. This shows that the glyph
    // read for Add did not reach its neighbour.
    EXPECT_TRUE(remove->Glyph()->Empty());

    EXPECT_EQ(map->Parent(), &form);
    // RectOf takes left, top, width and height, here the four numbers of the Map object. The -80
    // also shows that a negative number is read with its sign.
    EXPECT_EQ(map->BoundsRect(), RectOf(5, -80, 64, 48));
    EXPECT_TRUE(map->Stretch());
    EXPECT_FALSE(map->Picture()->Empty());

    EXPECT_EQ(title->Caption(), "") << "a control read from a description shows only the caption it states";
    EXPECT_EQ(add->Caption(), "新增");
    EXPECT_EQ(title->Color(), clWhite);
    EXPECT_TRUE(title->Font().Bold);
    EXPECT_FALSE(title->Visible());

    EXPECT_EQ(frame->BevelInner(), TBevelCut::bvLowered);
    EXPECT_EQ(frame->BevelOuter(), TBevelCut::bvLowered);

    // Both buttons are clicked, but only Add has an OnClick line. The list must therefore hold add
    // exactly once, which also proves that the handler receives the clicked control as its sender.
    add->Click();
    remove->Click();
    EXPECT_EQ(clicks, (std::vector<TObject*>{add}));

    // A control is marked as loading while its settings are read. The mark has to be gone from the
    // form and from its components once the reader returns.
    EXPECT_FALSE(form.Loading());
    for (TComponent* c : form.Components()) EXPECT_FALSE(c->Loading()) << c->Name() << " was left loading";
}

// Every class registers itself from its own source file. The program's own window
// description must find each class it creates and each setting it states.
TEST_F(DescriptionReader, KnowsEveryClassAndSettingOfTheProgramsWindow) {
    // The description is fetched the same way as other built-in resources, as raw bytes, and
    // turned into a string for the parser.
    const std::vector<std::uint8_t> bytes = Backend::ReadResource("Unit1.form");
    // The text is only parsed here and no control is built, so a missing class or setting can be
    // reported by name and the walk goes on to find the rest.
    const DescriptionObject root = ParseDescription(std::string(bytes.begin(), bytes.end()), "Unit1.form");
    const TDescriptionRegistry& registry = DescriptionRegistry();
    std::set<std::string> created;
    int settings = 0;
    // A std::function and not a plain auto lambda, because the body calls itself for nested
    // objects. It captures by reference, so the call inside reaches the finished object, and the
    // set and the counter collect results from the whole tree.
    std::function<void(const DescriptionObject&, const std::string&)> check = [&](const DescriptionObject& object,
                                                                                  const std::string& cls) {
        for (const DescriptionSetting& s : object.Settings) {
            // Settings are looked up under the class of the object they stand in, so a property
            // known for one class does not excuse its use in another.
            EXPECT_NE(registry.FindProperty(cls, s.Property), nullptr) << cls << "." << s.Property;
            ++settings;
        }
        for (const DescriptionObject& child : object.Children) {
            EXPECT_NE(registry.FindFactory(child.ClassName), nullptr) << child.ClassName;
            created.insert(child.ClassName);
            // The child's own class goes down with it. A button inside a toolbar is thus checked
            // against TSpeedButton and not against TToolBar.
            check(child, child.ClassName);
        }
    };
    check(root, "TForm");  // the form is read into, not created
    // The set keeps one entry per class however many objects use it. The comparison is exact, so a
    // description that starts using another class, or stops using one of these, needs this list
    // changed.
    EXPECT_EQ(created, (std::set<std::string>{"TImage", "TSpeedButton", "TToolBar"}));
    // Guards the loops above: with an empty or badly cut description they would visit nothing and
    // pass.
    EXPECT_GT(settings, 40);
}

// The name is the text looked up in the registry, and isOfClass tells whether the object made from
// it has the matching type.
struct ClassRow {
    const char* name;
    std::function<bool(TComponent*)> isOfClass;
};

class DescriptionClass : public ToolkitTestWithParam<ClassRow> {};

TEST_P(DescriptionClass, IsCreatedByItsName) {
    const ClassRow& row = GetParam();
    const TDescriptionRegistry::Factory* create = DescriptionRegistry().FindFactory(row.name);
    // FindFactory gives a null pointer for a name it does not know, so this has to stop the test
    // before the factory is called.
    ASSERT_NE(create, nullptr);
    TForm form(nullptr);
    // The form passed to the factory becomes the component's owner, which the last check confirms;
    // nothing here deletes the component.
    TComponent* made = (*create)(&form);
    EXPECT_TRUE(row.isOfClass(made));
    EXPECT_EQ(made->Owner(), &form);
}

// Turns a class into a plain function that fits ClassRow::isOfClass. A null pointer gives false,
// and an object of a class derived from T gives true.
template <class T>
bool Is(TComponent* c) {
    return dynamic_cast<T*>(c) != nullptr;
}

INSTANTIATE_TEST_SUITE_P(Classes, DescriptionClass,
                         testing::Values(ClassRow{"TImage", Is<TImage>}, ClassRow{"TLabel", Is<TLabel>},
                                         ClassRow{"TPanel", Is<TPanel>}, ClassRow{"TToolBar", Is<TToolBar>},
                                         ClassRow{"TSpeedButton", Is<TSpeedButton>}),
                         RowName<ClassRow>);

// What the form designer stores and this toolkit has no use for is read and let be, each
// setting still checked for its kind of value.
TEST_F(DescriptionReader, AcceptsStoredSettingsThatChangeNothing) {
    // The settings are spread over the form, a toolbar, a button and an image, because a stored
    // setting is accepted only for the classes that have it. An error row further down shows
    // Center refused on a label.
    const std::string text = Lines({
        "object MainForm: TTestForm",
        "  OldCreateOrder = False",
        "  PixelsPerInch = 96",
        "  TextHeight = 13",
        "  Font.Charset = DEFAULT_CHARSET",
        "  object Bar: TToolBar",
        "    TabOrder = 0",
        "    Anchors = [akLeft, akTop]",
        "    object Add: TSpeedButton",
        "      Layout = blGlyphTop",
        "      Margin = 2",
        "      NumGlyphs = 1",
        "    end",
        "  end",
        "  object Map: TImage",
        "    Center = True",
        "    Proportional = True",
        "    Transparent = True",
        "    AutoSize = True",
        "  end",
        "end",
    });
    TForm form(nullptr);
    // An empty TPublished is enough here: the text names no handler, and objects without a
    // matching field are built all the same.
    ReadDescriptionText(form, "TTestForm", text, "test.form", TPublished{});
    auto* map = dynamic_cast<TImage*>(form.FindComponent("Map"));
    ASSERT_NE(map, nullptr);
    // Map states no size and no picture. It has to keep the 105 x 105 a new image starts with; an
    // AutoSize that took effect could resize it to its empty picture.
    EXPECT_EQ(map->BoundsRect(), RectOf(0, 0, 105, 105)) << "an image keeps its size whatever AutoSize says";
    // Bar, Add and Map. Add counts although it lies inside Bar, since the form owns it.
    EXPECT_EQ(form.ComponentCount(), 3);
}

TEST_F(DescriptionReader, AMissingDescriptionCannotBeOpened) {
    TForm form(nullptr);
    try {
        // This call takes the name of a resource and not the text. A resource that is not there
        // gives EFOpenError with no line number, unlike EDescriptionError, as there is no text to
        // point into.
        ReadDescription(form, "TTestForm", "no-such.form", TPublished{});
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message, "Cannot open file no-such.form");
    }
}

// --- Errors ------------------------------------------------------------------------------------

struct ErrorRow {
    // Each row is one faulty description with the complete message expected for it, including the
    // file name and line.
    const char* name;
    std::string text;
    std::string message;
};

class DescriptionError : public ToolkitTestWithParam<ErrorRow> {};

TEST_P(DescriptionError, NamesTheLineAndTheProblem) {
    const ErrorRow& row = GetParam();
    TForm form(nullptr);
    // The description of one row makes Title a TLabel. The reader must notice that it does not fit
    // this TImage pointer and report it.
    TImage* title = nullptr;  // described as a label in one row
    TPublished published;
    published.Field("Title", title);
    published.Handler("AddClick", [](TObject*) {});
    try {
        ReadDescriptionText(form, "TTestForm", row.text, "test.form", published);
        ADD_FAILURE() << "no error";
    } catch (const EDescriptionError& e) {
        // The whole message is compared, so a changed wording or line number fails. An exception
        // of another type is not caught here and fails the test as well, which is why even a
        // missing picture has to arrive as an EDescriptionError.
        EXPECT_EQ(e.Message, row.message);
    }
    // What was built before the fault is a normal, finished part of the form.
    EXPECT_FALSE(form.Loading());
    // Most rows fail in the middle of an object, with its parents still open. The loading mark has
    // to be taken off those too as the error passes through.
    for (TComponent* c : form.Components()) EXPECT_FALSE(c->Loading()) << c->Name() << " was left loading";
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, DescriptionError,
    testing::Values(
        ErrorRow{"unknown_class", Lines({"object MainForm: TTestForm", "  object B: TButton", "  end", "end"}),
                 "test.form line 2: unknown class TButton"},
        ErrorRow{"a_base_class_cannot_be_created",
                 Lines({"object MainForm: TTestForm", "  object B: TGraphicControl", "  end", "end"}),
                 "test.form line 2: unknown class TGraphicControl"},
        ErrorRow{"unknown_property_of_the_form", Lines({"object MainForm: TTestForm", "  Colour = clWhite", "end"}),
                 "test.form line 2: unknown property 'Colour' of class TForm"},
        ErrorRow{"unknown_property_counts_blank_and_comment_lines",
                 Lines({"object MainForm: TTestForm", "", "  // the title", "  object L: TLabel", "    Stretch = True",
                        "  end", "end"}),
                 "test.form line 5: unknown property 'Stretch' of class TLabel"},
        ErrorRow{"text_where_a_number_belongs", Lines({"object MainForm: TTestForm", "  Left = '10'", "end"}),
                 "test.form line 2: property 'Left' of class TForm takes an integer"},
        ErrorRow{"number_beyond_the_integer_range", Lines({"object MainForm: TTestForm", "  Left = 2147483648", "end"}),
                 "test.form line 2: property 'Left' of class TForm takes an integer"},
        ErrorRow{"number_where_true_or_false_belongs", Lines({"object MainForm: TTestForm", "  AutoScroll = 1", "end"}),
                 "test.form line 2: property 'AutoScroll' of class TForm takes True or False"},
        ErrorRow{
            "unknown_member_of_a_choice",
            Lines({"object MainForm: TTestForm", "  object F: TPanel", "    BevelOuter = bvSunken", "  end", "end"}),
            "test.form line 3: property 'BevelOuter' of class TPanel takes one of bvLowered, bvNone, bvRaised"},
        ErrorRow{"stored_setting_with_a_value_of_the_wrong_kind",
                 Lines({"object MainForm: TTestForm", "  PixelsPerInch = True", "end"}),
                 "test.form line 2: property 'PixelsPerInch' of class TForm takes an integer"},
        ErrorRow{"glyph_layout_other_than_above_the_caption",
                 Lines({"object MainForm: TTestForm", "  object B: TSpeedButton", "    Layout = blGlyphLeft", "  end",
                        "end"}),
                 "test.form line 3: property 'Layout' of class TSpeedButton takes one of blGlyphTop"},
        ErrorRow{"stored_setting_of_another_class",
                 Lines({"object MainForm: TTestForm", "  object L: TLabel", "    Center = True", "  end", "end"}),
                 "test.form line 3: unknown property 'Center' of class TLabel"},
        ErrorRow{"unknown_handler",
                 Lines({"object MainForm: TTestForm", "  object B: TToolBar", "    object Add: TSpeedButton",
                        "      OnClick = RemoveClick", "    end", "  end", "end"}),
                 "test.form line 4: property 'OnClick' of class TSpeedButton takes a handler of the form, not "
                 "'RemoveClick'"},
        ErrorRow{
            "handler_given_as_text",
            Lines({"object MainForm: TTestForm", "  object L: TLabel", "    OnClick = 'AddClick'", "  end", "end"}),
            "test.form line 3: property 'OnClick' of class TLabel takes a handler name"},
        ErrorRow{"unterminated_text", Lines({"object MainForm: TTestForm", "  Caption = 'Room A", "end"}),
                 "test.form line 2: unterminated text"},
        ErrorRow{"text_ending_in_a_doubled_quote_is_unterminated",
                 Lines({"object MainForm: TTestForm", "  Caption = 'Room A''", "end"}),
                 "test.form line 2: unterminated text"},
        ErrorRow{"missing_end_of_the_root",
                 LinesWithoutFinalNewline({"object MainForm: TTestForm", "  object L: TLabel", "    Caption = 'x'",
                                           "  end"}),
                 "test.form line 4: missing 'end'"},
        ErrorRow{"missing_end_of_a_child",
                 LinesWithoutFinalNewline({"object MainForm: TTestForm", "  object L: TLabel", "    Caption = 'x'", "",
                                           "// done"}),
                 "test.form line 5: missing 'end'"},
        ErrorRow{"root_class_mismatch", Lines({"object MainForm: TOtherForm", "end"}),
                 "test.form line 1: the root object is of class TOtherForm, not TTestForm"},
        ErrorRow{"duplicate_child_name",
                 Lines({"object MainForm: TTestForm", "  object PC1: TLabel", "  end", "  object pc1: TLabel", "  end",
                        "end"}),
                 "test.form line 4: A component named pc1 already exists"},
        ErrorRow{"child_name_that_is_no_identifier",
                 Lines({"object MainForm: TTestForm", "  object 1PC: TLabel", "  end", "end"}),
                 "test.form line 2: ''1PC'' is not a valid component name"},
        ErrorRow{"child_inside_a_drawn_control",
                 Lines({"object MainForm: TTestForm", "  object L: TLabel", "    object Inner: TLabel", "    end",
                        "  end", "end"}),
                 "test.form line 3: a TLabel cannot be placed on a control that holds no children"},
        ErrorRow{
            "picture_not_in_the_resources",
            Lines({"object MainForm: TTestForm", "  object I: TImage", "    Picture = 'nothere.bmp'", "  end", "end"}),
            "test.form line 3: Cannot open file nothere.bmp"},
        ErrorRow{"glyph_not_in_the_resources",
                 Lines({"object MainForm: TTestForm", "  object B: TSpeedButton", "    Glyph = 'glyph9.bmp'", "  end",
                        "end"}),
                 "test.form line 3: Cannot open file glyph9.bmp"},
        ErrorRow{"picture_of_an_unknown_kind",
                 Lines({"object MainForm: TTestForm", "  object I: TImage", "    Picture = 'map.png'", "  end", "end"}),
                 "test.form line 3: property 'Picture' of class TImage takes a .jpg or .bmp picture"},
        ErrorRow{"member_of_another_class",
                 Lines({"object MainForm: TTestForm", "  object Title: TLabel", "  end", "end"}),
                 "test.form line 3: the form's member Title is not of class TLabel"},
        ErrorRow{"line_that_is_no_setting", Lines({"object MainForm: TTestForm", "  Left 10", "end"}),
                 "test.form line 2: expected 'Property = value', 'object' or 'end'"},
        ErrorRow{"object_without_a_class", Lines({"object MainForm: TTestForm", "  object L", "  end", "end"}),
                 "test.form line 2: expected 'object Name: Class'"},
        ErrorRow{"text_after_the_root_objects_end", Lines({"object MainForm: TTestForm", "end", "object L: TLabel"}),
                 "test.form line 3: text after the root object's end"},
        ErrorRow{"empty_description", "", "test.form line 1: the description holds no object"}),
    RowName<ErrorRow>);

}  // namespace
