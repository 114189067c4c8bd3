// The toolkit's text rules: the number conversion behind the X and Y prompts, the error
// display's full stop, the application title and the comparison of names. The identifier
// rule is tabled with the component names it guards (ComponentTest).
#include "SysUtils.h"

#include "Backend.h"
#include "Exceptions.h"
#include "RowName.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <thread>
#include <utility>

namespace {

using test_support::PrintTo;

using test_support::RowName;

// Builds the text that a refused answer must produce. The answer goes between the quotes
// untrimmed, so blanks, tabs and NUL bytes stay in it and an empty answer leaves two quotes side
// by side.
std::string NotAnIntegerMessage(const std::string& text) { return "'" + text + "' is not a valid integer value"; }

// --- StrToInt: accepted answers --------------------------------------------------------------

struct StrToIntValidRow {
    // Serves RowName, the name generator handed to the instantiation. gtest takes only names that
    // are unique within an instantiation and made of letters, digits and underscores, so a new row
    // needs a name of that kind and not its text.
    const char* name;
    std::string text;
    int value;
};

// TestWithParam supplies GetParam, and the instantiation below turns each row into a test of its
// own, so one failing row does not hide the results of the others.
class StrToIntValid : public testing::TestWithParam<StrToIntValidRow> {};

TEST_P(StrToIntValid, ConvertsTheWholeText) {
    const auto& row = GetParam();
    // Nothing here catches an exception: a row that StrToInt refuses throws out of the test, and
    // gtest reports the row as failed.
    EXPECT_EQ(StrToInt(row.text), row.value) << "text: \"" << row.text << "\"";
}

// Blanks may lead, then comes either a signed decimal or an unsigned hex number with prefix $, x
// or 0x. Hex digits fill 32 bits read as two's complement, so $7FFFFFFF is INT_MAX, $80000000 is
// INT_MIN and $FFFFFFFF is -1. Leading zeros do not count towards the width: $00000000FF has ten
// digits and is still 255. The smallest decimal has the magnitude 2147483648, one more than
// INT_MAX, so a conversion that built a positive int first and negated it afterwards would
// overflow on that row.
INSTANTIATE_TEST_SUITE_P(
    Answers, StrToIntValid,
    testing::Values(StrToIntValidRow{"three_leading_blanks", "   75", 75}, StrToIntValidRow{"plus_sign", "+75", 75},
                    StrToIntValidRow{"leading_zeros", "0075", 75},
                    StrToIntValidRow{"many_leading_zeros", "000000000000075", 75},
                    StrToIntValidRow{"dollar_hex", "$4B", 75}, StrToIntValidRow{"lower_x_lower_digits", "x4b", 75},
                    StrToIntValidRow{"upper_x", "X4B", 75}, StrToIntValidRow{"zero_upper_x", "0X4B", 75},
                    StrToIntValidRow{"zero_lower_x_mixed_digits", "0x4b", 75}, StrToIntValidRow{"negative", "-20", -20},
                    StrToIntValidRow{"hex_all_ones_is_minus_one", "$FFFFFFFF", -1},
                    StrToIntValidRow{"hex_all_ones_lower_case", "0xffffffff", -1},
                    StrToIntValidRow{"hex_sign_bit_is_smallest", "$80000000", INT_MIN},
                    StrToIntValidRow{"hex_largest_positive", "$7FFFFFFF", INT_MAX},
                    StrToIntValidRow{"hex_leading_zeros", "$00000000FF", 255},
                    StrToIntValidRow{"hex_many_leading_zeros", "0x00000000000000000000000001", 1},
                    StrToIntValidRow{"hex_leading_zeros_then_all_ones", "x0000FFFFFFFF", -1},
                    StrToIntValidRow{"hex_single_digit", "$a", 10}, StrToIntValidRow{"hex_zero", "x0", 0},
                    StrToIntValidRow{"zero_x_zero", "0x0", 0}, StrToIntValidRow{"smallest", "-2147483648", INT_MIN},
                    StrToIntValidRow{"smallest_with_leading_zeros", "-0000002147483648", INT_MIN},
                    StrToIntValidRow{"largest", "2147483647", INT_MAX},
                    StrToIntValidRow{"largest_with_plus", "+2147483647", INT_MAX},
                    StrToIntValidRow{"zero_alone", "0", 0}, StrToIntValidRow{"minus_zero", "-0", 0},
                    StrToIntValidRow{"plus_zero", "+0", 0}, StrToIntValidRow{"blanks_then_minus", " -75", -75},
                    StrToIntValidRow{"blanks_then_hex", "  $4B", 75},
                    StrToIntValidRow{"blanks_then_zero_x", "  0x4B", 75}),
    RowName<StrToIntValidRow>);

// --- StrToInt: refused answers ---------------------------------------------------------------

struct StrToIntFailingRow {
    const char* name;
    // A std::string and not a C string, because two of the rows hold NUL bytes, at which a C
    // string would end and turn "75" followed by a NUL into the valid answer 75.
    std::string text;
};

class StrToIntFailing : public testing::TestWithParam<StrToIntFailingRow> {};

TEST_P(StrToIntFailing, ThrowsConvertErrorQuotingTheText) {
    const auto& row = GetParam();
    // Any other exception type escapes the catch and fails the test.
    try {
        // The value is kept only for the failure report: a text that converts shows what it was
        // taken for.
        const int value = StrToInt(row.text);
        ADD_FAILURE() << "text \"" << row.text << "\" converted to " << value;
    } catch (const EConvertError& e) {
        // The whole strings are compared, NUL bytes included, so a message cut short at the NUL of
        // the embedded_nul row would not match.
        EXPECT_EQ(e.Message, NotAnIntegerMessage(row.text));
    }
}

// A sign and a hex prefix exclude each other in either order, and the prefix must come first, so
// 00x4B fails where 0x4B passes. Only the space counts as a leading blank, not a tab or a no-break
// space, and nothing may follow the digits. Decimal stops at INT_MAX, so 2147483648 is refused
// although $80000000, with the same bits, is accepted. $0100000000 fails because nine digits
// remain once its leading zero is dropped. Some literals are split in two because an escape would
// otherwise swallow the digits after it: \0 followed by 5 would be read as one octal character.
INSTANTIATE_TEST_SUITE_P(
    Answers, StrToIntFailing,
    testing::Values(StrToIntFailingRow{"empty", ""}, StrToIntFailingRow{"only_blanks", "   "},
                    StrToIntFailingRow{"blank_at_end", "75 "}, StrToIntFailingRow{"blank_after_minus", "- 75"},
                    StrToIntFailingRow{"blank_after_plus", "+ 75"}, StrToIntFailingRow{"blank_inside", "7 5"},
                    StrToIntFailingRow{"blank_after_dollar", "$ 4B"}, StrToIntFailingRow{"minus_before_dollar", "-$4B"},
                    StrToIntFailingRow{"plus_before_dollar", "+$1"}, StrToIntFailingRow{"minus_before_zero_x", "-0x4B"},
                    StrToIntFailingRow{"sign_after_zero_x", "0x-1"}, StrToIntFailingRow{"sign_after_dollar", "$+1"},
                    StrToIntFailingRow{"decimal_point", "7.5"}, StrToIntFailingRow{"exponent", "1e3"},
                    StrToIntFailingRow{"zero_x_alone", "0x"}, StrToIntFailingRow{"dollar_alone", "$"},
                    StrToIntFailingRow{"x_alone", "x"}, StrToIntFailingRow{"minus_alone", "-"},
                    StrToIntFailingRow{"plus_alone", "+"}, StrToIntFailingRow{"two_signs", "+-5"},
                    StrToIntFailingRow{"two_prefixes", "$x4B"}, StrToIntFailingRow{"zeros_before_hex_prefix", "00x4B"},
                    StrToIntFailingRow{"hex_digits_without_prefix", "4B"}, StrToIntFailingRow{"hex_suffix", "4Bh"},
                    StrToIntFailingRow{"not_a_hex_digit", "$4G"}, StrToIntFailingRow{"letters", "abc"},
                    StrToIntFailingRow{"one_above_largest", "2147483648"},
                    StrToIntFailingRow{"one_below_smallest", "-2147483649"},
                    StrToIntFailingRow{"past_64_bits", "99999999999999999999999"},
                    StrToIntFailingRow{"negative_past_64_bits", "-99999999999999999999999"},
                    StrToIntFailingRow{"hex_nine_digits", "$100000000"},
                    StrToIntFailingRow{"hex_nine_digits_after_zero", "$0100000000"},
                    StrToIntFailingRow{"hex_past_64_bits", "0xFFFFFFFFFFFFFFFFFFFFFFFF"},
                    StrToIntFailingRow{"leading_tab", "\t75"}, StrToIntFailingRow{"trailing_tab", "75\t"},
                    StrToIntFailingRow{"trailing_newline", "75\n"},
                    StrToIntFailingRow{"leading_no_break_space",
                                       "\xC2\xA0"
                                       "75"},
                    StrToIntFailingRow{"full_width_digits", "\xEF\xBC\x97\xEF\xBC\x95"},
                    StrToIntFailingRow{"embedded_nul", std::string("7\0"
                                                                   "5",
                                                                   3)},
                    StrToIntFailingRow{"trailing_nul", std::string("75\0", 3)}),
    RowName<StrToIntFailingRow>);

// The rows above build the expected message from the same pattern; this pins the pattern
// itself to the text the error display must show.
TEST(StrToIntMessage, QuotesTheAnswerAsEntered) {
    // The last case pins that the message quotes the blanks on both sides, even though the leading
    // ones are skipped in converting. Its trailing blank is what makes the answer invalid.
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "'abc' is not a valid integer value"},
        {"", "'' is not a valid integer value"},
        {"  75 ", "'  75 ' is not a valid integer value"},
    };
    for (const auto& [text, message] : cases) {
        try {
            StrToInt(text);
            // ADD_FAILURE records the failure and returns, so the remaining cases still run. An
            // exception of another type would leave the loop and end the test.
            ADD_FAILURE() << "text \"" << text << "\" converted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message, message);
            // The same text must come out through the standard exception interface, for code that
            // catches the error as a std::exception and never sees Message.
            EXPECT_STREQ(e.what(), message.c_str());
        }
    }
}

// --- The error display's full stop -----------------------------------------------------------

struct FullStopRow {
    const char* name;
    // Held with its length, as is the expected text, so that the nul_byte row really ends in a NUL
    // and not in x.
    std::string message;
    std::string shown;
};

class ErrorDisplayFullStop : public testing::TestWithParam<FullStopRow> {};

TEST_P(ErrorDisplayFullStop, AppendsAFullStopOnlyAfterHighCharacters) {
    const auto& row = GetParam();
    EXPECT_EQ(ErrorDisplayText(row.message), row.shown);
}

// The last byte decides: above the full stop's own code, 0x2E, one is appended; at or below it the
// text stays as it is. So x- (0x2D) and x. (0x2E) are unchanged while x/ (0x2F) becomes x/. with
// the stop added. This is a comparison of codes and not a test for punctuation, which is why a
// colon gets a stop and an exclamation mark does not. An empty message has no last byte and stays
// empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorDisplayFullStop,
    testing::Values(FullStopRow{"ends_in_letter", "abc", "abc."}, FullStopRow{"ends_in_digit", "x5", "x5."},
                    FullStopRow{"conversion_message", "'abc' is not a valid integer value",
                                "'abc' is not a valid integer value."},
                    FullStopRow{"already_has_full_stop", "x.", "x."}, FullStopRow{"only_a_full_stop", ".", "."},
                    FullStopRow{"closing_parenthesis", "x)", "x)"}, FullStopRow{"blank", "x ", "x "},
                    FullStopRow{"comma", "x,", "x,"}, FullStopRow{"hyphen", "x-", "x-"},
                    FullStopRow{"exclamation_mark", "x!", "x!"}, FullStopRow{"apostrophe", "''x''", "''x''"},
                    FullStopRow{"newline", "x\n", "x\n"},
                    FullStopRow{"nul_byte", std::string("x\0", 2), std::string("x\0", 2)}, FullStopRow{"empty", "", ""},
                    FullStopRow{"slash_just_above", "x/", "x/."}, FullStopRow{"colon", "x:", "x:."},
                    FullStopRow{"delete_character", "x\x7F", "x\x7F."},
                    FullStopRow{"chinese_at_end", "\xE2\x80\xA6名稱", "\xE2\x80\xA6名稱."},
                    // The ellipsis' last byte is 0xA6; read as a signed char it would look "low".
                    FullStopRow{"ellipsis_at_end", "x\xE2\x80\xA6", "x\xE2\x80\xA6."}),
    RowName<FullStopRow>);

// --- The application title -------------------------------------------------------------------

struct TitleRow {
    const char* name;
    std::string path;
    std::string title;
};

class ApplicationTitle : public testing::TestWithParam<TitleRow> {};

TEST_P(ApplicationTitle, IsTheFileNameUpToItsFirstDot) {
    const auto& row = GetParam();
    // The lowering is passed in as a function, so the result depends on Backend::LowerCase as well
    // as on how the path is cut.
    EXPECT_EQ(ApplicationTitleFromPath(row.path, Backend::LowerCase), row.title);
}

// The directory goes first, then everything from the first dot, then all but the first character
// is lowered: /usr/bin/AB.CD.EXE gives AB.CD.EXE, then AB, then Ab. In the other order,
// /opt/my.app/Tool would be cut at the directory's dot. The first character is kept as it is,
// never capitalised, and may span several bytes, as \xC3\x84 does. The Greek row expects the
// ordinary small sigma at the end of the word and not the final form, so letters are lowered
// without regard to their place.
INSTANTIATE_TEST_SUITE_P(
    Paths, ApplicationTitle,
    testing::Values(TitleRow{"directories_and_two_dots", "/usr/bin/AB.CD.EXE", "Ab"},
                    TitleRow{"installed_name_unchanged", "classroom-map", "classroom-map"},
                    TitleRow{"capitals_lowered_after_first", "CLASSROOM-MAP", "Classroom-map"},
                    TitleRow{"installed_with_directory", "/opt/classroom/bin/classroom-map", "classroom-map"},
                    TitleRow{"relative_path", "./build/MAP", "Map"},
                    TitleRow{"dot_in_directory_only", "/opt/my.app/Tool", "Tool"},
                    TitleRow{"digits_kept", "X11VIEW.bin", "X11view"}, TitleRow{"hidden_file_is_empty", ".hidden", ""},
                    TitleRow{"hidden_file_in_directory", "/tmp/.Prog", ""}, TitleRow{"ends_in_slash", "x/", ""},
                    TitleRow{"empty_path", "", ""},
                    TitleRow{"non_ascii_first_character", "\xC3\x84RGER.EXE", "\xC3\x84rger"},
                    TitleRow{"chinese_name", "/usr/bin/教室MAP.exe", "教室map"},
                    TitleRow{"accented_capital_lowered", "A\xC3\x89X", "A\xC3\xA9x"},
                    TitleRow{"accented_first_character_kept",
                             "\xC3\x89"
                             "COLE.EXE",
                             "\xC3\x89"
                             "cole"},
                    TitleRow{"cyrillic_lowered", "/usr/bin/\xD0\x9A\xD0\x9B\xD0\x90\xD0\xA1\xD0\xA1",
                             "\xD0\x9A\xD0\xBB\xD0\xB0\xD1\x81\xD1\x81"},
                    TitleRow{"greek_lowered", "\xCE\xA7\xCE\x91\xCE\xA1\xCE\xA4\xCE\x97\xCE\xA3.bin",
                             "\xCE\xA7\xCE\xB1\xCF\x81\xCF\x84\xCE\xB7\xCF\x83"},
                    TitleRow{"fullwidth_letters_lowered", "X\xEF\xBC\xA1\xEF\xBC\xA2", "X\xEF\xBD\x81\xEF\xBD\x82"},
                    // A name that is not UTF-8 keeps its bytes; only ASCII letters are lowered.
                    TitleRow{"not_utf8_keeps_its_bytes", "AB\xFF\xC3Z", "Ab\xFF\xC3z"},
                    TitleRow{"not_utf8_first_byte_kept",
                             "\xFF"
                             "AB",
                             "\xFF"
                             "ab"},
                    // Only '/' separates directories on this system.
                    TitleRow{"backslash_is_not_a_separator", "C:\\DIR\\APP.EXE", "C:\\dir\\app"}),
    RowName<TitleRow>);

// A package build root where nothing was mounted has no /proc: the program still knows its
// file name there, and so its title (which names its window to a screen reader and captions
// its error display). Only a thread of the test loses /proc, in a view of the mounts of its
// own, since the test runs with /proc mounted where it can.
TEST(ApplicationTitle, IsTheFileNameEvenWithoutProc) {
    // The title as the program finds it normally (or, in a root without /proc, as it must).
    const std::string title = ApplicationTitleFromPath(Backend::ExecutablePath(), Backend::LowerCase);
    // Without this, two lookups that both failed would give two empty titles and the comparison at
    // the end would pass. Where /proc is absent from the start, this is the check that matters,
    // since both lookups then run under the same conditions.
    ASSERT_FALSE(title.empty());
    std::string path;
    bool withoutProc = false;
    // unshare changes the mount view of the calling thread alone, and that view goes away with the
    // thread, so nothing needs mounting again. An early return leaves withoutProc false, which
    // leads to the skip. The join makes the thread's writes to path and withoutProc visible here
    // without a lock.
    std::thread([&] {
        if (access("/proc/self/exe", F_OK) == 0) {
            // The /proc mounts are made private to the new view first, so that taking them
            // off there takes nothing off the machine's.
            if (unshare(CLONE_NEWNS) != 0) return;
            // A change of propagation needs no source, type or data, hence the null pointers.
            // MS_REC takes in whatever is mounted beneath /proc. The call fails if /proc is not a
            // mount point, and the test is then skipped.
            if (mount(nullptr, "/proc", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
            // MNT_DETACH takes the mount out of view at once even while it is in use; a plain
            // unmount would fail as busy.
            if (umount2("/proc", MNT_DETACH) != 0) return;
        }
        // Looks again instead of relying on the calls above, since another mount may lie under the
        // one removed.
        withoutProc = access("/proc/self/exe", F_OK) != 0;
        // Has to run in this thread: the others still see /proc.
        path = Backend::ExecutablePath();
    }).join();
    // Lacking the right to unmount is no fault of the program, and going on would compare two
    // lookups that both had /proc, a pass that proves nothing.
    if (!withoutProc) GTEST_SKIP() << "cannot take /proc away here (that needs root)";
    EXPECT_EQ(ApplicationTitleFromPath(path, Backend::LowerCase), title) << path;
}

struct SameTextRow {
    const char* name;
    std::string a;
    std::string b;
    bool same;
};

class ComponentNameSameText : public testing::TestWithParam<SameTextRow> {};

TEST_P(ComponentNameSameText, IgnoresOnlyAsciiCase) {
    const auto& row = GetParam();
    EXPECT_EQ(SameText(row.a, row.b), row.same);
    EXPECT_EQ(SameText(row.b, row.a), row.same) << "the comparison must be symmetric";
}

// The pairs @ and `, [ and {, _ and \x7F each differ by the bit 0x20, as A and a do, and lie just
// outside the letters or close to them. A comparison that set this bit in every byte would wrongly
// call them equal. The last row does the same inside a UTF-8 character, 0x89 against 0xA9: names
// keep these apart, while the application title lowers the one to the other.
INSTANTIATE_TEST_SUITE_P(Names, ComponentNameSameText,
                         testing::Values(SameTextRow{"identical", "Image1", "Image1", true},
                                         SameTextRow{"all_lower", "Image1", "image1", true},
                                         SameTextRow{"all_capitals", "SpeedButton3", "SPEEDBUTTON3", true},
                                         SameTextRow{"mixed_case", "iMaGe1", "ImAgE1", true},
                                         SameTextRow{"both_empty", "", "", true},
                                         SameTextRow{"one_empty", "", "a", false},
                                         SameTextRow{"prefix_only", "Image", "Image1", false},
                                         SameTextRow{"different_digit", "Image1", "Image2", false},
                                         SameTextRow{"label_suffix", "PC1", "pc1label", false},
                                         SameTextRow{"same_chinese", "電腦", "電腦", true},
                                         // Bytes that differ by 0x20 like a letter's cases but are not letters.
                                         SameTextRow{"at_sign_and_backquote", "@", "`", false},
                                         SameTextRow{"brackets_and_braces", "[x]", "{x}", false},
                                         SameTextRow{"underscore_and_delete", "_", "\x7F", false},
                                         SameTextRow{"non_ascii_case_kept", "\xC3\x89", "\xC3\xA9", false}),
                         RowName<SameTextRow>);

}  // namespace
