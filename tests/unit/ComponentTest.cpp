// The owner tree: component names (the add command names a computer and its label with
// what the user typed), finding components by name, and owners that take what they own
// with them without leaving a window pointing at a destroyed control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Component.h"
#include "Controls.h"
#include "Exceptions.h"
#include "Form.h"
#include "Label.h"
#include "Panel.h"
#include "SysUtils.h"
#include "ToolkitTest.h"

namespace {

using test_support::PrintTo;

using toolkit_test::RowName;
using toolkit_test::ToolkitTest;

// A component that writes down its destruction and its renames.
class Tracked : public TComponent {
public:
    // The log is borrowed and must outlive the component, whose destructor writes to it. A null
    // log turns the writing off, as in the test that only counts renames.
    Tracked(TComponent* owner, std::vector<std::string>* destroyed, std::string tag = {})
        : TComponent(owner), FDestroyed(destroyed), FTag(std::move(tag)) {}
    ~Tracked() override {
        if (FDestroyed) FDestroyed->push_back(FTag);
    }
    // Counts the name changes that took effect. Refused names and repeats of the current name are
    // not meant to raise it.
    int Renames = 0;

protected:
    void NameChanged(const std::string&, const std::string&) override { ++Renames; }

private:
    std::vector<std::string>* FDestroyed;
    std::string FTag;
};

// --- Name rules ------------------------------------------------------------------------------

// One table for the identifier rule: the text rule itself, and the component name it guards
// (the add command names a computer with what the user typed).
struct NameRow {
    const char* name;
    // A std::string and not a char pointer, so that a row can hold a NUL byte inside its text.
    std::string text;
    bool valid;  // an identifier
};

class Identifier : public testing::TestWithParam<NameRow> {};

TEST_P(Identifier, IsTheTextRule) {
    const NameRow& row = GetParam();
    EXPECT_EQ(IsValidIdent(row.text), row.valid) << "text: \"" << row.text << "\"";
}

// Runs the same rows through SetName, so the component can't drift from the text rule. The empty
// row is the one place where the two part: no identifier, yet accepted as a name.
TEST_P(Identifier, IsTheOnlyNameAComponentTakes) {
    const NameRow& row = GetParam();
    // The owner is declared before what it owns, here and in the tests below. Locals are destroyed
    // in reverse order, so the component leaves its owner first. The other way round, the owner
    // would delete an object that lives on the stack.
    TComponent owner(nullptr);
    TComponent component(&owner);
    // A valid name to start from, so that a failed rename can be told from one that cleared the
    // name.
    component.SetName("Before");
    // An empty name is no identifier, but it is how a component's name is cleared.
    if (row.valid || row.text.empty()) {
        EXPECT_NO_THROW(component.SetName(row.text));
        EXPECT_EQ(component.Name(), row.text);
    } else {
        // A try block and not EXPECT_THROW, because the message is checked as well. ADD_FAILURE is
        // reached only when SetName returns without throwing.
        try {
            component.SetName(row.text);
            ADD_FAILURE() << "no error for name \"" << row.text << "\"";
        } catch (const EComponentError& e) {
            // The message puts two single quotes on each side and the text between them unchanged:
            // it's comes out as ''it's'', with its own quote not doubled.
            EXPECT_EQ(e.Message, "''" + row.text + "'' is not a valid component name");
        }
        EXPECT_EQ(component.Name(), "Before") << "a failed rename keeps the old name";
    }
}

// The embedded_nul row gives its length, 4, by hand. Built from the literal alone, the string
// would end at the NUL and become "PC", which is a valid name. The accented rows spell out their
// UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Names, Identifier,
    testing::Values(
        NameRow{"letters_and_digits", "Computer12", true}, NameRow{"letter_then_digit", "Image1", true},
        NameRow{"single_letter", "x", true}, NameRow{"single_letter_a", "a", true},
        NameRow{"single_underscore", "_", true}, NameRow{"underscore_first", "_pc", true},
        NameRow{"underscore_first_then_digit", "_pc9", true}, NameRow{"underscores_inside", "Room_3_PC_1", true},
        NameRow{"underscore_inside", "PC_01", true}, NameRow{"all_letters_z", "zZ", true}, NameRow{"empty", "", false},
        NameRow{"digit_first", "1pc", false}, NameRow{"digit_first_capitals", "1PC", false},
        NameRow{"blank_inside", "pc 1", false}, NameRow{"leading_blank", " pc", false},
        NameRow{"trailing_blank", "pc ", false}, NameRow{"only_blank", " ", false}, NameRow{"hyphen", "pc-1", false},
        NameRow{"dot", "pc.1", false}, NameRow{"full_stop_last", "PC.", false}, NameRow{"dollar_first", "$PC", false},
        NameRow{"at_sign", "P@C", false}, NameRow{"backquote", "P`C", false}, NameRow{"brackets", "P[C]", false},
        NameRow{"quote_kept_as_typed", "it's", false}, NameRow{"chinese_characters", "電腦", false},
        NameRow{"chinese_after_letters", "PC電腦", false}, NameRow{"accented_letter", "\xC3\xA9", false},
        NameRow{"accented_letter_last", "caf\xC3\xA9", false}, NameRow{"embedded_nul", std::string("PC\0X", 4), false}),
    RowName<NameRow>);

struct DuplicateRow {
    const char* name;
    std::string existing;
    std::string newName;
};

class ComponentNameDuplicate : public testing::TestWithParam<DuplicateRow> {};

TEST_P(ComponentNameDuplicate, IsRefusedAmongTheOwnersComponents) {
    const DuplicateRow& row = GetParam();
    TComponent owner(nullptr);
    TComponent first(&owner);
    first.SetName(row.existing);
    TComponent second(&owner);
    // The second component has a name of its own before the clash, so a refusal must show as
    // "Second" kept, not as an empty name.
    second.SetName("Second");
    try {
        second.SetName(row.newName);
        ADD_FAILURE() << "no error for " << row.newName << " beside " << row.existing;
    } catch (const EComponentError& e) {
        // The message quotes the name asked for, not the one already there: with "pc1" present,
        // asking for "PC1" reports PC1.
        EXPECT_EQ(e.Message, "A component named " + row.newName + " already exists");
    }
    EXPECT_EQ(second.Name(), "Second");
    EXPECT_EQ(first.Name(), row.existing);
}

INSTANTIATE_TEST_SUITE_P(Names, ComponentNameDuplicate,
                         testing::Values(DuplicateRow{"same_spelling", "PC1", "PC1"},
                                         DuplicateRow{"all_upper", "pc1", "PC1"},
                                         DuplicateRow{"all_lower", "PC1", "pc1"},
                                         DuplicateRow{"mixed_case", "Room_a", "rOOM_A"},
                                         DuplicateRow{"label_of_a_computer", "PC1Label", "pc1label"}),
                         RowName<DuplicateRow>);

// Names are compared only among components with the same owner. The two unowned components have no
// such neighbours, so "PC1" and "pc1" may stand side by side.
TEST(ComponentNameUniqueness, HoldsOnlyAmongOneOwnersComponents) {
    TComponent ownerA(nullptr);
    TComponent ownerB(nullptr);
    TComponent inA(&ownerA);
    TComponent inB(&ownerB);
    TComponent unowned(nullptr);
    TComponent alsoUnowned(nullptr);
    inA.SetName("PC1");
    EXPECT_NO_THROW(inB.SetName("PC1"));
    EXPECT_NO_THROW(unowned.SetName("PC1"));
    EXPECT_NO_THROW(alsoUnowned.SetName("pc1"));
    // The owner's own name is not among its components.
    ownerA.SetName("Owner");
    TComponent child(&ownerA);
    // "owner" differs from the owner's own name only in case, so this would throw if the owner
    // were searched along with its components.
    EXPECT_NO_THROW(child.SetName("owner"));
}

TEST(ComponentNameUniqueness, NonLetterBytesAreComparedExactly) {
    TComponent owner(nullptr);
    TComponent a(&owner);
    TComponent b(&owner);
    a.SetName("PC_1");
    // The underscore counts as a character like the others: "PC_1" and "PC1" are two names. Only
    // the case of letters is ignored, which is why "pc_1" is refused on the next line.
    EXPECT_NO_THROW(b.SetName("PC1"));
    EXPECT_THROW(b.SetName("pc_1"), EComponentError);
    EXPECT_EQ(b.Name(), "PC1");
}

TEST(ComponentNameUniqueness, AComponentMayChangeTheCaseOfItsOwnName) {
    TComponent owner(nullptr);
    TComponent c(&owner);
    c.SetName("Computer");
    // The search for a duplicate has to leave out the component being renamed, or "COMPUTER" would
    // clash with its own old name "Computer".
    EXPECT_NO_THROW(c.SetName("COMPUTER"));
    EXPECT_EQ(c.Name(), "COMPUTER");
}

TEST(ComponentNameUniqueness, SettingTheSameNameAgainChangesNothing) {
    TComponent owner(nullptr);
    Tracked c(&owner, nullptr);
    c.SetName("PC1");
    ASSERT_EQ(c.Renames, 1);
    c.SetName("PC1");
    EXPECT_EQ(c.Renames, 1);
    // Clearing the name is a change and raises the count from 1 to 2. Clearing it again finds it
    // already empty and must not count.
    c.SetName("");
    c.SetName("");
    EXPECT_EQ(c.Renames, 2);
}

TEST(ComponentNameUniqueness, AnEmptyNameNeverCollides) {
    TComponent owner(nullptr);
    TComponent a(&owner);
    TComponent b(&owner);
    a.SetName("X");
    a.SetName("");
    // By now the first component has an empty name too, so two empty names stand under one owner
    // without a clash.
    EXPECT_NO_THROW(b.SetName(""));
    EXPECT_NO_THROW(b.SetName("X")) << "a cleared name is free again";
}

// --- FindComponent ---------------------------------------------------------------------------

TEST(FindComponent, FindsByNameIgnoringAsciiCase) {
    TComponent owner(nullptr);
    // Left without a name on purpose: it is the candidate that a search for the empty name could
    // wrongly return.
    TComponent unnamed(&owner);
    TComponent alpha(&owner);
    alpha.SetName("Alpha");
    TComponent beta(&owner);
    beta.SetName("Beta");
    // Owned by alpha and not by owner, so "Gamma" is found from alpha but not one level up.
    TComponent grandchild(&alpha);
    grandchild.SetName("Gamma");

    EXPECT_EQ(owner.FindComponent("Alpha"), &alpha);
    EXPECT_EQ(owner.FindComponent("ALPHA"), &alpha);
    EXPECT_EQ(owner.FindComponent("bEtA"), &beta);
    EXPECT_EQ(owner.FindComponent(""), nullptr) << "an unnamed component is not found by the empty name";
    EXPECT_EQ(owner.FindComponent("Gamma"), nullptr) << "only the owner's own components are searched";
    // A prefix and a name with a trailing blank both miss: the whole name has to match, with
    // nothing trimmed.
    EXPECT_EQ(owner.FindComponent("Alph"), nullptr);
    EXPECT_EQ(owner.FindComponent("Alpha "), nullptr);
    EXPECT_EQ(alpha.FindComponent("gamma"), &grandchild);
}

TEST(FindComponent, ForgetsADestroyedComponent) {
    TComponent owner(nullptr);
    // On the heap, because it is deleted while its owner lives on. The destructor must take it off
    // the owner's list, or the search below would read freed memory.
    auto* pc = new TComponent(&owner);
    pc->SetName("PC1");
    ASSERT_EQ(owner.FindComponent("PC1"), pc);
    delete pc;
    EXPECT_EQ(owner.FindComponent("PC1"), nullptr);
    EXPECT_EQ(owner.ComponentCount(), 0);
    TComponent again(&owner);
    EXPECT_NO_THROW(again.SetName("PC1")) << "the name of a destroyed component is free";
}

// --- Caption that follows the name ------------------------------------------------------------

TEST(ControlName, ACaptionThatShowsTheNameFollowsIt) {
    TComponent owner(nullptr);
    // The caption follows when it equals the old name at the moment of the rename. Here "" equals
    // "", then "Label1" equals "Label1". After SetCaption the caption "PC1" no longer equals the
    // name "PC1Label", so the next rename leaves it alone.
    TLabel label(&owner);
    ASSERT_EQ(label.Caption(), "");
    label.SetName("Label1");
    EXPECT_EQ(label.Caption(), "Label1") << "an empty caption equals the empty old name";
    label.SetName("PC1Label");
    EXPECT_EQ(label.Caption(), "PC1Label");
    label.SetCaption("PC1");
    label.SetName("PC2Label");
    EXPECT_EQ(label.Caption(), "PC1") << "a caption of its own is kept";
}

TEST(ControlName, AFailedRenameLeavesTheCaption) {
    TComponent owner(nullptr);
    TLabel taken(&owner);
    taken.SetName("Taken");
    TLabel label(&owner);
    label.SetName("Label1");
    // One refusal for a duplicate in another case, one for a leading digit. Both must come before
    // the caption is touched, since it equals the old name and would otherwise follow.
    EXPECT_THROW(label.SetName("taken"), EComponentError);
    EXPECT_THROW(label.SetName("1x"), EComponentError);
    EXPECT_EQ(label.Name(), "Label1");
    EXPECT_EQ(label.Caption(), "Label1");
}

// --- Owners destroy what they own ----------------------------------------------------------------

TEST(Ownership, ComponentsAreKeptInTheOrderTheyWereAdded) {
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    auto* c = new TComponent(&owner);
    EXPECT_EQ(owner.Components(), (std::vector<TComponent*>{a, b, c}));
    EXPECT_EQ(b->Owner(), &owner);
    // Removing from the middle must close the gap and keep the order of the rest, because
    // destruction works back through this order.
    delete b;
    EXPECT_EQ(owner.Components(), (std::vector<TComponent*>{a, c}));
}

TEST(Ownership, DestroyingAnOwnerDestroysEverythingItOwnsLastAddedFirst) {
    // Works out as follows: gone is deleted by hand, then owner writes itself down, then its list
    // is taken from the end: c, then b followed by its own b.1, then a.
    std::vector<std::string> destroyed;
    {
        auto* owner = new Tracked(nullptr, &destroyed, "owner");
        new Tracked(owner, &destroyed, "a");
        auto* b = new Tracked(owner, &destroyed, "b");
        new Tracked(b, &destroyed, "b.1");
        new Tracked(owner, &destroyed, "c");
        auto* gone = new Tracked(owner, &destroyed, "gone");
        delete gone;  // leaves its owner, which must not destroy it a second time
        delete owner;
    }
    // A subclass's destructor body runs before the base destroys what it owns, so each
    // owner is written down just before its own components.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"gone", "owner", "c", "b", "b.1", "a"}));
}

TEST(Ownership, DestroyComponentsEmptiesTheOwnerAndLetsItLive) {
    std::vector<std::string> destroyed;
    // Declared after the log, so the log is still there when this owner and the later "c" write to
    // it at the end of the test.
    Tracked owner(nullptr, &destroyed, "owner");
    new Tracked(&owner, &destroyed, "a");
    new Tracked(&owner, &destroyed, "b");
    owner.DestroyComponents();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(owner.ComponentCount(), 0);
    new Tracked(&owner, &destroyed, "c");
    EXPECT_EQ(owner.ComponentCount(), 1);
}

// Controls owned by one form may be shown in a window of another: the carried computer
// is owned by the main form but sits in the drag frame.
class OwnedElsewhere : public ToolkitTest {};

TEST_F(OwnedElsewhere, AControlDestroyedWithItsOwnerLeavesTheWindowItSatIn) {
    TForm host(nullptr);
    auto* frame = new TPanel(&host);
    frame->SetParent(&host);
    frame->SetBounds(0, 0, 100, 100);
    // The control case: a panel in the same frame whose owner stays alive, which must still be
    // listed after the other two have gone.
    auto* framedWindow = new TPanel(&host);
    framedWindow->SetParent(frame);
    framedWindow->SetBounds(50, 50, 20, 20);

    // This form owns the label and the panel, but both sit in a frame of the other form. Deleting
    // it has to take one off the frame's drawn list and the other off its windowed list.
    auto* owner = new TForm(nullptr);
    auto* icon = new TLabel(owner);
    icon->SetParent(frame);
    auto* innerPanel = new TPanel(owner);
    innerPanel->SetParent(frame);
    ASSERT_EQ(frame->ControlCount(), 3);

    delete owner;
    EXPECT_EQ(frame->DrawnControls().size(), 0u);
    EXPECT_EQ(frame->WindowedControls(), (std::vector<TWinControl*>{framedWindow}));
    // The frame still paints and routes without touching the destroyed controls.
    toolkit_test::PaintWithoutPixels(host, 120, 120);
    TPoint local;
    // The point (5, 5) lies outside framedWindow, which begins at (50, 50), so only the frame
    // itself is left to be hit.
    EXPECT_EQ(frame->ControlAtPos({5, 5}, local), frame);
}

TEST_F(OwnedElsewhere, AWindowDestroyedWithItsOwnerLetsGoOfChildrenOwnedElsewhere) {
    TForm keeper(nullptr);
    auto* carried = new TLabel(&keeper);
    carried->SetName("PC1");

    auto* other = new TForm(nullptr);
    auto* frame = new TPanel(other);
    frame->SetParent(other);
    carried->SetParent(frame);
    ASSERT_EQ(carried->Parent(), frame);

    // Deleting the form deletes the frame it owns. The label is owned by keeper, so the frame may
    // only clear its parent. A parent pointer left behind would be followed by the next SetParent.
    delete other;
    EXPECT_EQ(carried->Parent(), nullptr);
    EXPECT_EQ(keeper.FindComponent("PC1"), carried) << "still owned by its owner";
    // Giving it a parent again must not reach the destroyed frame.
    carried->SetParent(&keeper);
    EXPECT_EQ(keeper.DrawnControls(), (std::vector<TControl*>{carried}));
}

}  // namespace
