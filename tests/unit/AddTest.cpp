// The Add command: its three prompts, the computer a finished add puts on the classroom
// map, and that a failed add shows its error and leaves nothing of itself behind.
#include <QImage>
#include <climits>
#include <optional>

#include "Application.h"
#include "ProgramFixture.h"

namespace classroom_test {

using test_support::PrintTo;
namespace {

class AddTest : public ProgramTest {};

TEST_F(AddTest, PromptsAskForTheNameThenXThenYWithTheirDefaultsSelected) {
    const DialogLog log = Add({Ok("PC01"), Ok("10"), Ok("90")});

    struct Expected {
        const char* caption;
        const char* prompt;
        const char* defaultText;
    };
    // The comparison is exact, so the four blanks that end each prompt are part of what is
    // expected. Both coordinates offer 75.
    const Expected expected[] = {
        {"新增", "輸入電腦名稱    ", ""},
        {"X", "輸入電腦image X座標    ", "75"},
        {"Y", "輸入電腦image Y座標    ", "75"},
    };
    // This stops the test on a wrong count, since the loop below indexes the log by the expected
    // rows.
    ASSERT_EQ(log.prompts.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("prompt " + std::to_string(i + 1));
        EXPECT_EQ(log.prompts[i].caption, expected[i].caption);
        EXPECT_EQ(log.prompts[i].prompt, expected[i].prompt);
        EXPECT_EQ(log.prompts[i].defaultText, expected[i].defaultText);
        // The name prompt has an empty default, which the modal driver reports as wholly selected,
        // so one check fits all three prompts.
        EXPECT_TRUE(log.prompts[i].allSelected);
    }
    EXPECT_TRUE(log.errors.empty());
    EXPECT_TRUE(log.problems.empty());
    EXPECT_EQ(log.answersLeft, 0u);
}

// --- The table of add flows ------------------------------------------------------------------

enum class IconFileKind { Sample, Missing, ZeroBytes, NotABitmap, Truncated };

// One row of the table. An empty error marks an add that must finish, and then the computer and
// its place are checked; otherwise the add must fail with that message and those fields are not
// read.
struct AddRow {
    const char* name = "";
    std::vector<Answer> answers;
    std::size_t promptsOpened = 3;
    // Failing adds: the message, without the full stop the error display adds.
    std::string error;
    // Finished adds: the new computer.
    std::string computer;
    int left = 0;
    int top = 0;
    // Kept apart from top instead of being worked out as top + 32, because that sum would overflow
    // an int in the row with the largest Y.
    int labelTop = 0;
    IconFileKind file = IconFileKind::Sample;
    // Adds made first; each must finish.
    std::vector<std::vector<Answer>> before;
    // A failed add must not keep its name: a later add may use it.
    std::optional<std::string> reuse;

    // Returns a changed copy, as After and Reusing do, so the calls can be chained on a temporary
    // inside the table.
    AddRow WithFile(IconFileKind kind) const {
        AddRow row = *this;
        row.file = kind;
        return row;
    }
    AddRow After(std::vector<Answer> earlier) const {
        AddRow row = *this;
        // Earlier adds are kept in the order of the calls and are run in that order before the add
        // under test.
        row.before.push_back(std::move(earlier));
        return row;
    }
    AddRow Reusing(std::string name) const {
        AddRow row = *this;
        row.reuse = std::move(name);
        return row;
    }
};

// Leaves the error empty and the number of prompts at three, since a finished add opens them all,
// even when some are cancelled.
AddRow Finishes(const char* name, std::vector<Answer> answers, std::string computer, int left, int top, int labelTop) {
    AddRow row;
    row.name = name;
    row.answers = std::move(answers);
    row.computer = std::move(computer);
    row.left = left;
    row.top = top;
    row.labelTop = labelTop;
    return row;
}

// The error is given without its final full stop, which CheckFailed adds. The number of prompts
// tells how far the add got before it failed.
AddRow Fails(const char* name, std::vector<Answer> answers, std::size_t promptsOpened, std::string error) {
    AddRow row;
    row.name = name;
    row.answers = std::move(answers);
    row.promptsOpened = promptsOpened;
    row.error = std::move(error);
    return row;
}

class AddFlow : public ProgramTest, public testing::WithParamInterface<AddRow> {
protected:
    // Puts the icon file into the state the row asks for. The damaged kinds start from the good
    // sample, so each has just one thing wrong with it.
    void InstallIconFile(IconFileKind kind) {
        Bytes sample = SampleIcon();
        switch (kind) {
        case IconFileKind::Sample: WriteIconFile(sample); break;
        case IconFileKind::Missing: RemoveIconFile(); break;
        case IconFileKind::ZeroBytes: WriteIconFile({}); break;
        case IconFileKind::NotABitmap:
            // A bitmap file begins with the letters BM; changing the first one spoils the
            // signature and leaves the rest as it was.
            sample[0] = 'X';
            WriteIconFile(sample);
            break;
        case IconFileKind::Truncated:
            sample.resize(sample.size() - 5);  // the last pixel row ends early
            WriteIconFile(sample);
            break;
        }
    }

    // An ASSERT here ends only this helper; the test goes on to its checks of dragging and mouse
    // capture.
    void CheckFinished(const AddRow& row, const DialogLog& log, const std::vector<const TComponent*>& before) {
        EXPECT_TRUE(log.errors.empty()) << (log.errors.empty() ? "" : log.errors[0].text);
        // Exactly two new components, the icon and then its label, after all that was there.
        const std::vector<const TComponent*> after = ComponentIdentities();
        ASSERT_EQ(after.size(), before.size() + 2);
        // Compares addresses, so the earlier components must be the same objects in the same
        // order. The size check above guarantees that the second range is long enough.
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
        // The new components come after the old ones, so the old count is the index of the icon
        // and the next index is its label.
        auto* icon = dynamic_cast<TImage*>(Form1->Components()[before.size()]);
        auto* label = dynamic_cast<TLabel*>(Form1->Components()[before.size() + 1]);
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(label, nullptr);

        EXPECT_EQ(icon->Name(), row.computer);
        EXPECT_EQ(icon->Parent(), Form1);
        EXPECT_TRUE(icon->Visible());
        EXPECT_EQ(icon->BoundsRect(), RectOf(row.left, row.top, 32, 32));
        EXPECT_TRUE(icon->Stretch());
        EXPECT_TRUE(icon->OnMouseDown);
        EXPECT_TRUE(icon->OnMouseMove);
        EXPECT_TRUE(icon->OnMouseUp);
        // A zero-byte file is not an error: the add finishes with an empty picture, so there are
        // no pixels to compare.
        if (row.file == IconFileKind::ZeroBytes) {
            EXPECT_TRUE(icon->Picture()->Empty());
        } else {
            ASSERT_NE(icon->Picture()->Graphic(), nullptr);
            const Pixels& image = icon->Picture()->Graphic()->Image();
            ASSERT_EQ(image.Width, kSampleIconWidth);
            ASSERT_EQ(image.Height, kSampleIconHeight);
            for (int y = 0; y < kSampleIconHeight; ++y)
                for (int x = 0; x < kSampleIconWidth; ++x) EXPECT_EQ(image.At(x, y), SampleIconPixel(x, y));
        }

        // The label's name comes from the computer's, so a computer without a name gets a label
        // called "Label". That is why a second nameless add fails: its label needs the same name.
        EXPECT_EQ(label->Name(), row.computer + "Label");
        EXPECT_EQ(label->Caption(), row.computer);
        EXPECT_EQ(label->Parent(), Form1);
        EXPECT_TRUE(label->Visible());
        EXPECT_EQ(label->Left(), row.left);
        // Normally 32 below the icon's top, the icon's height: an icon at 200 has its label at
        // 232. For a top of 2147483647 the label stays at that same value.
        EXPECT_EQ(label->Top(), row.labelTop);
        EXPECT_TRUE(label->AutoSize());
        EXPECT_FALSE(label->Transparent());
        EXPECT_GT(label->Height(), 0);

        // The new computer is in front of everything else on the map.
        const auto& drawn = Form1->DrawnControls();
        ASSERT_GE(drawn.size(), 2u);
        EXPECT_EQ(drawn[drawn.size() - 2], icon);
        EXPECT_EQ(drawn.back(), label);
    }

    // Compares the form with its state before the add in three ways: the descriptions, the
    // addresses, which would show a component replaced by one that reads the same, and the drawing
    // order.
    void CheckFailed(const AddRow& row, const DialogLog& log, const std::vector<std::string>& before,
                     const std::vector<const TComponent*>& beforeIds, const std::vector<TControl*>& beforeDrawn) {
        ASSERT_EQ(log.errors.size(), 1u);
        const ErrorSeen& error = log.errors[0];
        EXPECT_EQ(error.text, row.error + ".");
        EXPECT_EQ(error.caption, Application->Title());
        EXPECT_TRUE(error.critical);
        // Taken back before the error display showed, and still gone after it.
        EXPECT_EQ(error.components, before);
        EXPECT_EQ(DescribeComponents(), before);
        EXPECT_EQ(ComponentIdentities(), beforeIds);
        EXPECT_EQ(Form1->DrawnControls(), beforeDrawn);

        if (row.reuse) {
            // The row may have removed or damaged the icon file, so the good one is put back
            // first; otherwise the second add would fail for the file and say nothing about the
            // name.
            WriteIconFile(SampleIcon());
            const Computer again = AddComputer(*row.reuse, 5, 100);
            ASSERT_NE(again.icon, nullptr);
            EXPECT_EQ(again.icon->BoundsRect(), RectOf(5, 100, 32, 32));
        }
    }
};

TEST_P(AddFlow, EndsAsExpected) {
    const AddRow& row = GetParam();
    // Earlier adds run before the row's icon file is installed and before the state is recorded,
    // so a damaged file cannot spoil them and their computers count as already there.
    for (const auto& earlier : row.before) {
        const DialogLog log = Add(earlier);
        ASSERT_TRUE(log.errors.empty()) << "an earlier add failed: " << log.errors[0].text;
    }
    InstallIconFile(row.file);
    const std::vector<std::string> before = DescribeComponents();
    const std::vector<const TComponent*> beforeIds = ComponentIdentities();
    const std::vector<TControl*> beforeDrawn = Form1->DrawnControls();

    const DialogLog log = Add(row.answers);

    EXPECT_EQ(log.prompts.size(), row.promptsOpened);
    // The min keeps the unsigned subtraction from wrapping if a row has fewer answers than
    // prompts: 2 answers and 3 prompts give 0.
    EXPECT_EQ(log.answersLeft, row.answers.size() - std::min(row.answers.size(), row.promptsOpened));
    EXPECT_TRUE(log.problems.empty()) << log.problems[0];
    if (row.error.empty())
        CheckFinished(row, log, beforeIds);
    else
        CheckFailed(row, log, before, beforeIds, beforeDrawn);
    // Whether the add finished or failed, no drag may be under way and no control may hold the
    // mouse.
    EXPECT_FALSE(Dragging);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetCaptureControl(), nullptr);
}

// Cancel and Esc give the prompt's default and do not stop the add, so Esc three times gives a
// nameless computer at 75, 75 with its label at 75 + 32 = 107. Names are compared without regard
// to case, and the message repeats the name as typed: pc01 clashes with PC01. In the row for a
// taken label name, the earlier PCLabel is a computer, and the new PC needs that name for its
// label. The bad Y ends in the letter O, not a zero.
INSTANTIATE_TEST_SUITE_P(
    AddFlows, AddFlow,
    testing::Values(
        // Finished adds.
        Finishes("valid_add", {Ok("PC01"), Ok("120"), Ok("200")}, "PC01", 120, 200, 232),
        Finishes("cancel_on_name_gives_a_computer_without_name", {kCancel, Ok("30"), Ok("140")}, "", 30, 140, 172),
        Finishes("cancel_on_x_gives_the_default", {Ok("PC01"), kCancel, Ok("140")}, "PC01", 75, 140, 172),
        Finishes("cancel_on_y_gives_the_default", {Ok("PC01"), Ok("30"), kCancel}, "PC01", 30, 75, 107),
        Finishes("esc_on_every_prompt", {kEsc, kEsc, kEsc}, "", 75, 75, 107),
        Finishes("typed_then_cancelled_gives_the_defaults",
                 {{"PC09", Reply::Cancel}, {"300", Reply::Cancel}, {"140", Reply::Esc}}, "", 75, 75, 107),
        Finishes("name_of_the_form_itself", {Ok("Form1"), Ok("10"), Ok("100")}, "Form1", 10, 100, 132),
        Finishes("zero_byte_icon_file_gives_an_empty_picture", {Ok("PC01"), Ok("10"), Ok("100")}, "PC01", 10, 100, 132)
            .WithFile(IconFileKind::ZeroBytes),
        Finishes("largest_y_label_top_saturates", {Ok("PC01"), Ok("0"), Ok("2147483647")}, "PC01", 0, INT_MAX, INT_MAX),
        // Refused names: the X prompt never opens.
        Fails("blank_name", {Ok(" ")}, 1, "'' '' is not a valid component name"),
        Fails("chinese_name", {Ok("電腦")}, 1, "''電腦'' is not a valid component name"),
        Fails("digit_first", {Ok("1PC")}, 1, "''1PC'' is not a valid component name"),
        Fails("duplicate_in_other_case", {Ok("pc01")}, 1, "A component named pc01 already exists")
            .After({Ok("PC01"), Ok("40"), Ok("120")}),
        Fails("name_of_the_map", {Ok("image1")}, 1, "A component named image1 already exists"),
        Fails("name_of_a_toolbar_button", {Ok("SPEEDBUTTON3")}, 1, "A component named SPEEDBUTTON3 already exists"),
        // Refused coordinates: X is converted before the Y prompt opens.
        Fails("bad_x", {Ok("PC01"), Ok("7a")}, 2, "'7a' is not a valid integer value").Reusing("PC01"),
        Fails("bad_y", {Ok("PC01"), Ok("10"), Ok("1O")}, 3, "'1O' is not a valid integer value").Reusing("PC01"),
        Fails("ok_on_an_emptied_x", {Ok("PC01"), Ok("")}, 2, "'' is not a valid integer value").Reusing("PC01"),
        // The icon file.
        Fails("missing_icon_file", {Ok("PC01"), Ok("10"), Ok("100")}, 3, "Cannot open file D:/Project/icon/AddPc.bmp")
            .WithFile(IconFileKind::Missing)
            .Reusing("PC01"),
        Fails("icon_file_not_a_bitmap", {Ok("PC01"), Ok("10"), Ok("100")}, 3, "Bitmap image is not valid")
            .WithFile(IconFileKind::NotABitmap)
            .Reusing("PC01"),
        Fails("icon_file_cut_short", {Ok("PC01"), Ok("10"), Ok("100")}, 3, "Stream read error")
            .WithFile(IconFileKind::Truncated)
            .Reusing("PC01"),
        // The label's name is taken: the add fails after everything else is done.
        Fails("label_name_taken_by_a_computer", {Ok("PC"), Ok("10"), Ok("100")}, 3,
              "A component named PCLabel already exists")
            .After({Ok("PCLabel"), Ok("200"), Ok("300")}),
        Fails("second_computer_without_name", {kCancel, Ok("20"), Ok("200")}, 3,
              "A component named Label already exists")
            .After({kCancel, Ok("10"), Ok("100")})),
    RowName<AddRow>);

// --- Coordinates: what the number conversion makes of typed answers ----------------------------

struct CoordinateRow {
    const char* name;
    // Typed into both the X and the Y prompt, so one row tests both conversions.
    const char* text;
    int value;
};

class AddCoordinates : public ProgramTest, public testing::WithParamInterface<CoordinateRow> {};

TEST_P(AddCoordinates, PlaceTheComputer) {
    const CoordinateRow& row = GetParam();
    // The name is the same in every row; only the text of the coordinates varies.
    const DialogLog log = Add({Ok("PC01"), Ok(row.text), Ok(row.text)});
    ASSERT_TRUE(log.errors.empty()) << log.errors[0].text;
    const Computer c = Find("PC01");
    ASSERT_NE(c.icon, nullptr);
    ASSERT_NE(c.label, nullptr);
    EXPECT_EQ(c.icon->Left(), row.value);
    EXPECT_EQ(c.icon->Top(), row.value);
    EXPECT_EQ(c.label->Left(), row.value);
    // Plain addition is enough here because the values are small: -1 puts the label at 31 and 100
    // puts it at 132.
    EXPECT_EQ(c.label->Top(), row.value + 32);
}

// A dollar sign or 0x starts a hexadecimal number: $4B is 4 * 16 + 11 = 75 and 0x64 is 6 * 16 + 4
// = 100. Eight hexadecimal digits fill all 32 bits, so $FFFFFFFF is read as the signed value -1
// and is not refused as too large.
INSTANTIATE_TEST_SUITE_P(AddAnswers, AddCoordinates,
                         testing::Values(CoordinateRow{"leading_blanks", "   75", 75},
                                         CoordinateRow{"dollar_hex", "$4B", 75},
                                         CoordinateRow{"zero_x_hex", "0x64", 100},
                                         CoordinateRow{"negative", "-20", -20},
                                         CoordinateRow{"hex_all_ones_is_minus_one", "$FFFFFFFF", -1}),
                         RowName<CoordinateRow>);

// --- What the user sees ----------------------------------------------------------------------

// The 3 x 2 sample is stretched over the 32 x 32 icon: each of its pixels covers a block of
// about 11 x 16 screen pixels.
TEST_F(AddTest, AddedComputerIsDrawnStretchedOverItsIcon) {
    const Computer c = AddComputer("PC01", 300, 200);
    ASSERT_NE(c.icon, nullptr);
    const QImage screen = Host()->grab().toImage();
    for (int y = 0; y < kSampleIconHeight; ++y) {
        for (int x = 0; x < kSampleIconWidth; ++x) {
            // Picks a point near the middle of each block, away from the edges where rounding
            // decides the colour. Across, x = 0, 1, 2 gives 5, 15 and 26; down, y = 0, 1 gives 8
            // and 24.
            const QPoint centre = At(c.icon, x * 32 / 3 + 5, y * 16 + 8);
            const QColor seen = screen.pixelColor(centre);
            const QColor wanted = QColor::fromRgb(SampleIconPixel(x, y));
            // Both colours go through QColor, whose rgb() is opaque, so alpha bits cannot make
            // equal colours differ. The match is exact, with no tolerance.
            EXPECT_EQ(seen.rgb(), wanted.rgb()) << "sample pixel " << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace classroom_test
