// Where "D:/Project/icon/AddPc.bmp" is found: the user's data folder first, then each of the
// system's data folders in order, the first place that holds anything is read at every add,
// and a broken file of the user's gives its error instead of the system's copy being shown.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DriveFiles.h"
#include "ProgramFixture.h"

namespace classroom_test {

using test_support::PrintTo;
namespace {

namespace fs = std::filesystem;

constexpr const char* kIconName = "D:/Project/icon/AddPc.bmp";
// This is the tail each data folder gets for kIconName: the drive letter becomes a lower-case
// folder of its own and the rest of the name keeps its case. So a data folder of /data gives
// /data/classroom-map/drives/d/Project/icon/AddPc.bmp.
constexpr const char* kInDrive = "/classroom-map/drives/d/Project/icon/AddPc.bmp";

// Sets (or, for nullopt, unsets) environment variables, and puts them back as they were
// when it goes out of scope.
class Environment {
public:
    explicit Environment(const std::map<std::string, std::optional<std::string>>& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            // The text is copied into a std::string before Set runs, because the pointer from
            // getenv may stop being valid once the variable is changed. nullopt records a variable
            // that was not set, which is a different state from one set to an empty value.
            FSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
            Set(name, value);
        }
    }
    ~Environment() {
        // A variable that was unset before is unset again rather than left empty, since Set treats
        // nullopt and "" differently.
        for (const auto& [name, value] : FSaved) Set(name, value);
    }
    // A copy would put the old values back a second time, at the end of its own life, so the guard
    // can be neither copied nor assigned.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    static void Set(const std::string& name, const std::optional<std::string>& value) {
        // An empty string still counts as a value and is set as such; the rows for empty variables
        // depend on that. The final 1 makes setenv replace a value that is already there.
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> FSaved;
};

using Env = std::map<std::string, std::optional<std::string>>;

// --- The places looked at, in order ------------------------------------------------------------

struct PlacesRow {
    const char* name;
    Env env;
    std::string fileName;
    // The whole list is compared, so a missing, extra or misplaced entry fails the row.
    std::vector<std::string> places;
};

// These rows compare paths only, so the folders they name need not exist on the machine.
class DrivePlaces : public testing::TestWithParam<PlacesRow> {};

TEST_P(DrivePlaces, AreTheUsersFolderThenTheSystemsInOrder) {
    const PlacesRow& row = GetParam();
    // All three variables start out unset, so a row states just the ones it is about and the
    // settings of whoever runs the tests cannot change the result.
    Env env = {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {"XDG_DATA_DIRS", std::nullopt}};
    // Assigning through the index replaces the nullopt default; an insert would keep the default
    // and lose the row's value.
    for (const auto& [name, value] : row.env) env[name] = value;
    // The environment has to be in place before DriveFileCandidates is called, and it lasts until
    // the end of the test body.
    const Environment scoped(env);
    EXPECT_EQ(DriveFileCandidates(row.fileName), row.places);
}

// The folder under each data folder is the one the program's identity names.
TEST(DrivePlacesFolder, IsTheProgramsOwnName) {
    const Environment scoped(
        {{"HOME", std::nullopt}, {"XDG_DATA_HOME", "/home/u/data"}, {"XDG_DATA_DIRS", "/usr/share"}});
    // The identity is not covered by the Environment guard, so it is set back by hand. The list is
    // taken while the other name is in force and compared after the usual identity has returned.
    SetProgramIdentity({"another-program", ""});
    const std::vector<std::string> places = DriveFileCandidates("D:/x.bmp");
    SetProgramIdentity(kClassroomMapIdentity);
    EXPECT_EQ(places, (std::vector<std::string>{"/home/u/data/another-program/drives/d/x.bmp",
                                                "/usr/share/another-program/drives/d/x.bmp"}));
}

// The folders come in by value and are extended in place, so their order is kept. inDrive begins
// with a slash, so the folders are written without a trailing one: "/a" becomes
// "/a/classroom-map/drives/d/Project/icon/AddPc.bmp".
std::vector<std::string> Under(std::vector<std::string> folders, const char* inDrive = kInDrive) {
    for (std::string& f : folders) f += inDrive;
    return folders;
}

// Only entries starting with a slash count. "share::/a/:./b:~/c:/b" splits into share, an empty
// entry, /a/, ./b, ~/c and /b, which leaves /a and /b; the tilde is not expanded. When nothing
// absolute is left, as with "share:b", the two default system folders are expected instead. A file
// name counts as a drive path only with a slash or backslash right after the colon, so
// "D:AddPc.bmp" comes back unchanged as the single candidate.
INSTANTIATE_TEST_SUITE_P(
    Environments, DrivePlaces,
    testing::Values(
        PlacesRow{"defaults_under_home",
                  {{"HOME", "/home/ann"}},
                  kIconName,
                  Under({"/home/ann/.local/share", "/usr/local/share", "/usr/share"})},
        PlacesRow{"both_variables_set",
                  {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/data"}, {"XDG_DATA_DIRS", "/a:/b"}},
                  kIconName,
                  Under({"/data", "/a", "/b"})},
        PlacesRow{"empty_values_mean_the_defaults",
                  {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", ""}, {"XDG_DATA_DIRS", ""}},
                  kIconName,
                  Under({"/home/ann/.local/share", "/usr/local/share", "/usr/share"})},
        PlacesRow{"relative_data_home_is_ignored",
                  {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "data"}},
                  kIconName,
                  Under({"/home/ann/.local/share", "/usr/local/share", "/usr/share"})},
        PlacesRow{"relative_and_empty_entries_are_left_out",
                  {{"HOME", "/home/ann"}, {"XDG_DATA_DIRS", "share::/a/:./b:~/c:/b"}},
                  kIconName,
                  Under({"/home/ann/.local/share", "/a", "/b"})},
        PlacesRow{"only_relative_entries_mean_the_defaults",
                  {{"HOME", "/home/ann"}, {"XDG_DATA_DIRS", "share:b"}},
                  kIconName,
                  Under({"/home/ann/.local/share", "/usr/local/share", "/usr/share"})},
        PlacesRow{"trailing_slashes_are_dropped",
                  {{"XDG_DATA_HOME", "/data//"}, {"XDG_DATA_DIRS", "/a/"}},
                  kIconName,
                  Under({"/data", "/a"})},
        PlacesRow{"no_home_gives_no_users_place", {}, kIconName, Under({"/usr/local/share", "/usr/share"})},
        PlacesRow{"relative_home_gives_no_users_place",
                  {{"HOME", "home/ann"}},
                  kIconName,
                  Under({"/usr/local/share", "/usr/share"})},
        PlacesRow{"backslashes_and_lower_case_drive",
                  {{"XDG_DATA_HOME", "/data"}, {"XDG_DATA_DIRS", "/a"}},
                  "d:\\Project\\icon\\AddPc.bmp",
                  Under({"/data", "/a"})},
        PlacesRow{"another_drive_has_its_own_folder",
                  {{"XDG_DATA_HOME", "/data"}, {"XDG_DATA_DIRS", "/a"}},
                  "C:/Pictures/x.BMP",
                  Under({"/data", "/a"}, "/classroom-map/drives/c/Pictures/x.BMP")},
        PlacesRow{
            "a_name_without_a_drive_stands_for_itself", {{"HOME", "/home/ann"}}, "icon/AddPc.bmp", {"icon/AddPc.bmp"}},
        PlacesRow{"an_absolute_name_stands_for_itself", {{"HOME", "/home/ann"}}, "/tmp/AddPc.bmp", {"/tmp/AddPc.bmp"}},
        PlacesRow{"a_drive_without_a_slash_is_no_drive_path", {{"HOME", "/home/ann"}}, "D:AddPc.bmp", {"D:AddPc.bmp"}}),
    RowName<PlacesRow>);

// --- Which file an add reads -------------------------------------------------------------------

// What lies at one place where the icon may be.
enum class Lying { Nothing, Red, Green, Blue, Directory, DanglingLink };

// The values are ARGB with full alpha, as the loaded picture is expected to report them. Write
// drops the alpha byte, because a 24-bit bitmap has no room for it, and Colour compares all 32
// bits.
constexpr std::uint32_t kRed = 0xFFD02010, kGreen = 0xFF10C040, kBlue = 0xFF2040E0;

struct ReadRow {
    const char* name;
    // The variables, their folders named as Resolve reads them.
    Env env;
    // A folder that is not listed is never created, so its place is missing altogether, not just
    // empty.
    std::map<std::string, Lying> places;  // folder under the root -> what lies in its drives folder
    std::optional<std::uint32_t> shown;   // the icon's colour, or nothing for the error display
};

// A test first lays out files with Put, then sets the variables through Variables, then adds with
// AddAndSee. The fixture itself must not call GetParam, because a plain TEST_F uses it too and has
// no row.
class IconFileLookup : public ProgramTest, public testing::WithParamInterface<ReadRow> {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // mkdtemp writes the unique name over the six X characters, so it needs a writable buffer,
        // and the string holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "classroom-places-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        FRoot = pattern;
        // The old directory is remembered before the change below, so that TearDown can return to
        // it.
        FOldDirectory = fs::current_path();
        // Relative values would name folders here; the lookup must not follow them.
        fs::current_path(FRoot);
    }
    void TearDown() override {
        // The process leaves the temporary folder before that folder is deleted, and later tests
        // start from the directory they would have had.
        fs::current_path(FOldDirectory);
        // With an error code passed in, a failed clean-up is not thrown as an exception, and the
        // base class still gets its TearDown.
        std::error_code ignored;
        fs::remove_all(FRoot, ignored);
        ProgramTest::TearDown();
    }

    // A folder list of the row: each entry names a folder under the root, or with a leading
    // '=' stands as it is written (a relative folder).
    std::string Resolve(const std::string& value) const {
        // For example "=sys1:sys2" becomes "sys1:" followed by the absolute path of sys2 under
        // FRoot. The colons are put back, so the result can go straight into a variable.
        std::string out;
        std::size_t start = 0;
        for (;;) {
            const std::size_t colon = value.find(':', start);
            // For the last entry colon is npos, and npos minus start is at least as long as what
            // remains, so substr simply takes the rest of the string.
            const std::string entry = value.substr(start, colon - start);
            out += entry.starts_with('=') ? entry.substr(1) : (FRoot / entry).string();
            if (colon == std::string::npos) return out;
            out += ':';
            start = colon + 1;
        }
    }

    void Put(const std::string& folder, Lying what) {
        // The folder and kInDrive are joined as text first. kInDrive starts with a slash, and
        // appending it to FRoot as a path of its own would discard the root.
        const fs::path place = FRoot / (folder + kInDrive);
        fs::create_directories(place.parent_path());
        std::error_code ignored;
        // Whatever an earlier Put left is cleared first, so one kind of thing can replace another,
        // such as a directory taking the place of a file. A link is removed itself, not followed,
        // and a place that is already empty is no error.
        fs::remove_all(place, ignored);
        switch (what) {
        // The parent folders stay behind, so this case is an existing drives folder without the
        // icon in it.
        case Lying::Nothing: break;
        case Lying::Red: Write(place, kRed); break;
        case Lying::Green: Write(place, kGreen); break;
        case Lying::Blue: Write(place, kBlue); break;
        case Lying::Directory: fs::create_directory(place); break;
        // gone.bmp is never created, so the link itself exists while opening it fails.
        case Lying::DanglingLink: fs::create_symlink(FRoot / "gone.bmp", place); break;
        }
    }

    // One pixel is enough, since AddAndSee looks only at the pixel at (0, 0). The ASSERT needs a
    // void function and ends just this helper: the failure is recorded, but the caller carries on.
    static void Write(const fs::path& place, std::uint32_t argb) {
        const Bytes bytes = Bitmap24(1, 1, [&](int, int) { return argb & 0xFFFFFF; });
        std::ofstream out(place, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    // XDG_DATA_DIRS falls back to a folder under the root that no test creates. Leaving it unset
    // would bring in /usr/local/share and /usr/share, where the machine might hold an icon of its
    // own.
    Env Variables(const Env& given) const {
        // Every row decides all three; the fixture's own settings never leak in.
        Env env = {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {"XDG_DATA_DIRS", Resolve("none")}};
        // A nullopt in the row stays unset; other values go through Resolve, HOME included, so
        // "home" becomes an absolute folder under the root.
        for (const auto& [name, value] : given) env[name] = value ? std::optional(Resolve(*value)) : std::nullopt;
        return env;
    }

    // Adds a computer and says what the add showed: the icon's colour, or the error text.
    std::string AddAndSee(const std::string& name) {
        // The count is taken before the add, so a failed one can be shown to have left the list as
        // long as it was.
        const std::size_t before = Computers().size();
        const DialogLog log = Add({Ok(name), Ok("10"), Ok("100")});
        // The checks here are EXPECTs because an ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(log.problems.empty());
        if (!log.errors.empty()) {
            EXPECT_EQ(Computers().size(), before) << "a failed add left a computer behind";
            return log.errors[0].text;
        }
        const Computer c = Find(name);
        // A missing icon or graphic is reported as text, so the test fails on the comparison
        // instead of following a null pointer.
        if (!c.icon || !c.icon->Picture()->Graphic()) return "no picture";
        return Colour(c.icon->Picture()->Graphic()->Image().At(0, 0));
    }

    // Colours are compared by name so that a failure reads as words. A pixel that differs in any
    // byte, alpha included, is "another colour".
    static std::string Colour(std::uint32_t argb) {
        switch (argb) {
        case kRed: return "red";
        case kGreen: return "green";
        case kBlue: return "blue";
        default: return "another colour";
        }
    }

    fs::path FRoot;
    fs::path FOldDirectory;
};

// The message gives the name the program asked for, not the place that was tried, and it is the
// same for a directory, a dangling link and no file at all.
const std::string kCannotOpen = "Cannot open file D:/Project/icon/AddPc.bmp.";

TEST_P(IconFileLookup, ReadsTheFirstPlaceThatHoldsAnything) {
    const ReadRow& row = GetParam();
    // Put works under FRoot directly and does not depend on the variables, so the files can be
    // laid out before the environment changes.
    for (const auto& [folder, what] : row.places) Put(folder, what);
    const Environment scoped(Variables(row.env));
    EXPECT_EQ(AddAndSee("PC01"), row.shown ? Colour(*row.shown) : kCannotOpen);
}

// In the rows with '=', the current directory is FRoot, so a relative "user" or "sys1" would
// really reach the bitmap lying there. Seeing the other folder's colour proves that the entry was
// skipped. The directory and dangling link rows also put a good green file in sys1, so an error
// there shows that the search stopped at the user's place.
INSTANTIATE_TEST_SUITE_P(
    Places, IconFileLookup,
    testing::Values(ReadRow{"only_the_users_file",
                            {{"XDG_DATA_HOME", "user"}, {"XDG_DATA_DIRS", "sys1"}},
                            {{"user", Lying::Red}},
                            kRed},
                    ReadRow{"only_a_system_file",
                            {{"XDG_DATA_HOME", "user"}, {"XDG_DATA_DIRS", "sys1"}},
                            {{"sys1", Lying::Green}},
                            kGreen},
                    ReadRow{"both_and_the_users_file_wins",
                            {{"XDG_DATA_HOME", "user"}, {"XDG_DATA_DIRS", "sys1"}},
                            {{"user", Lying::Red}, {"sys1", Lying::Green}},
                            kRed},
                    ReadRow{"the_first_system_folder_wins",
                            {{"XDG_DATA_HOME", "user"}, {"XDG_DATA_DIRS", "sys1:sys2"}},
                            {{"sys1", Lying::Green}, {"sys2", Lying::Blue}},
                            kGreen},
                    ReadRow{"a_later_system_folder_when_the_first_has_none",
                            {{"XDG_DATA_HOME", "user"}, {"XDG_DATA_DIRS", "sys1:sys2"}},
                            {{"sys2", Lying::Blue}},
                            kBlue},
                    ReadRow{"a_directory_at_the_users_place_is_not_passed_over",
                            {{"XDG_DATA_HOME", "user"}, {"XDG_DATA_DIRS", "sys1"}},
                            {{"user", Lying::Directory}, {"sys1", Lying::Green}},
                            std::nullopt},
                    ReadRow{"a_dangling_link_at_the_users_place_is_not_passed_over",
                            {{"XDG_DATA_HOME", "user"}, {"XDG_DATA_DIRS", "sys1"}},
                            {{"user", Lying::DanglingLink}, {"sys1", Lying::Green}},
                            std::nullopt},
                    ReadRow{
                        "none_anywhere", {{"XDG_DATA_HOME", "user"}, {"XDG_DATA_DIRS", "sys1:sys2"}}, {}, std::nullopt},
                    ReadRow{"without_data_home_the_users_folder_is_under_home",
                            {{"HOME", "home"}, {"XDG_DATA_DIRS", "sys1"}},
                            {{"home/.local/share", Lying::Red}, {"sys1", Lying::Green}},
                            kRed},
                    ReadRow{"a_relative_data_home_is_ignored",
                            {{"HOME", "home"}, {"XDG_DATA_HOME", "=user"}, {"XDG_DATA_DIRS", "sys1"}},
                            {{"user", Lying::Red}, {"sys1", Lying::Green}},
                            kGreen},
                    ReadRow{"relative_system_folders_are_ignored",
                            {{"XDG_DATA_HOME", "user"}, {"XDG_DATA_DIRS", "=sys1:sys2"}},
                            {{"sys1", Lying::Green}, {"sys2", Lying::Blue}},
                            kBlue}),
    RowName<ReadRow>);

// The lookup is made at every add: a file the user puts in place (or takes away) between two
// adds decides what the next one shows.
TEST_F(IconFileLookup, IsMadeAgainAtEveryAdd) {
    // The variables stay the same through all four adds; only the files change. Each add uses a
    // new name because the computers added earlier are still there.
    const Environment scoped(Variables({{"XDG_DATA_HOME", "user"}, {"XDG_DATA_DIRS", "sys1"}}));
    Put("sys1", Lying::Green);
    EXPECT_EQ(AddAndSee("PC01"), "green");
    Put("user", Lying::Red);
    EXPECT_EQ(AddAndSee("PC02"), "red");
    // The directory replaces the red file and hides the green one in sys1, which is still in
    // place.
    Put("user", Lying::Directory);
    EXPECT_EQ(AddAndSee("PC03"), kCannotOpen);
    // With the user's place empty again the search goes on to sys1, so the error of the add before
    // leaves no lasting effect.
    Put("user", Lying::Nothing);
    EXPECT_EQ(AddAndSee("PC04"), "green");
}

}  // namespace
}  // namespace classroom_test
