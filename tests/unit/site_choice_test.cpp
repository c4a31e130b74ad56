/*
 * Checks which of two site addresses the application opens with, and when a marker file called
 * at-kavetta-com is left in its configuration directory. One group calls app::choose_site on real
 * directories: a case's prepare function lays out the disk, then the test looks at the returned
 * address and at the marker. The other group calls site_choice with the disk's state already
 * reduced to two flags, so the decision is checked without any files. In both, a marker or a disk
 * without signs of use leads to the primary site, and signs of use without a marker lead to the
 * alternate. If the two addresses have the same text, the alternate object is returned and the
 * move is recorded all the same.
 */
#include "app/site.h"
#include "policy/site_choice.h"

#include "fake/case_name.h"
#include "fake/fake_platform.h"
#include "fake/temporary_directory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kavetta::policy {
namespace {

// True for a directory as much as for a file, which the marker_is_a_directory case depends on. A
// path below a missing parent counts as absent, because stat fails there.
bool exists(const std::string& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0;
}

void make_file(const std::string& path)
{
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before choose_site looks at the disk. The parent directory has to exist already, since a
    // stream creates none.
    std::ofstream(path) << "{}";
}

enum class Chosen { Primary, Alternate };

struct SiteChoiceCase {
    const char* name;
    // Prepares the disk below a fresh home; the configuration directory is home/config/id and the
    // website-data directory home/data/id.
    void (*prepare)(const fake::TemporaryDirectory& home, app::App& app);
    Chosen chosen;
    // The state of the disk after the call, whether the call wrote the marker or prepare had put
    // it there.
    bool marker_afterwards;

    // GoogleTest finds this through argument-dependent lookup and describes the parameter with it;
    // without it the raw bytes of the struct would be printed.
    friend void PrintTo(const SiteChoiceCase& c, std::ostream* os)
    {
        *os << "the " << (c.chosen == Chosen::Primary ? "primary" : "alternate") << " site, "
            << (c.marker_afterwards ? "with" : "without") << " a marker afterwards";
    }
};

void nothing(const fake::TemporaryDirectory&, app::App&)
{
}

// Each mkdir makes one level only, so the parent comes first. The directory paths in app must be
// set before this runs, because they are dereferenced here.
void window_state_only(const fake::TemporaryDirectory& home, app::App& app)
{
    ::mkdir((home / "config").c_str(), 0777);
    ::mkdir(app.dirs.config_dir->c_str(), 0777);
    make_file(*app.dirs.config_dir + "/.window-state.json");
}

// The directory stays empty: its existence alone is enough to count as earlier use.
void website_data_only(const fake::TemporaryDirectory& home, app::App& app)
{
    ::mkdir((home / "data").c_str(), 0777);
    ::mkdir(app.dirs.website_data_dir->c_str(), 0777);
}

// Either sign of use would by itself select the alternate, so the primary expected here shows that
// the marker outweighs both together.
void marker_with_every_sign_of_use(const fake::TemporaryDirectory& home, app::App& app)
{
    window_state_only(home, app);
    website_data_only(home, app);
    make_file(*app.dirs.config_dir + "/at-kavetta-com");
}

// The window state file would select the alternate if a directory were not accepted as a marker,
// so this case tells the two outcomes apart.
void marker_is_a_directory(const fake::TemporaryDirectory& home, app::App& app)
{
    window_state_only(home, app);
    ::mkdir((*app.dirs.config_dir + "/at-kavetta-com").c_str(), 0777);
}

// A plain file where the configuration directory's parent should be: nothing can be created below it.
void configuration_directory_cannot_be_created(const fake::TemporaryDirectory& home, app::App&)
{
    // Unlike a directory without write permission, a plain file in the way also stops a process
    // that runs as root.
    make_file(home / "config");
}

void no_configuration_directory(const fake::TemporaryDirectory&, app::App& app)
{
    app.dirs.config_dir.reset();
}

class SiteChoice : public testing::TestWithParam<SiteChoiceCase> { };

TEST_P(SiteChoice, FollowsWhatIsOnDisk)
{
    fake::TemporaryDirectory home;
    fake::FakePlatform platform;
    app::App& app = platform.app;
    // Both paths are set before prepare is called, since the prepare functions build their files
    // from them or clear them.
    app.dirs.config_dir = home / "config/org.example.staff";
    app.dirs.website_data_dir = home / "data/org.example.staff";
    GetParam().prepare(home, app);

    const base::Url& chosen = app::choose_site(app);
    EXPECT_EQ(chosen.href(),
              GetParam().chosen == Chosen::Primary ? app::primary_site().href() : app::alternate_site().href());
    // The optional is tested first, so the case that cleared the directory gives false here and is
    // never dereferenced.
    EXPECT_EQ(app.dirs.config_dir && exists(*app.dirs.config_dir + "/at-kavetta-com"), GetParam().marker_afterwards);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteChoice,
    testing::Values(
        SiteChoiceCase { "nothing_on_disk", nothing, Chosen::Primary, true },
        SiteChoiceCase { "window_state_file_only", window_state_only, Chosen::Alternate, false },
        SiteChoiceCase { "website_data_only", website_data_only, Chosen::Alternate, false },
        SiteChoiceCase { "marker_with_every_sign_of_use", marker_with_every_sign_of_use, Chosen::Primary, true },
        SiteChoiceCase { "marker_is_a_directory", marker_is_a_directory, Chosen::Primary, true },
        SiteChoiceCase { "configuration_directory_cannot_be_created", configuration_directory_cannot_be_created,
                         Chosen::Primary, false },
        SiteChoiceCase { "no_configuration_directory", no_configuration_directory, Chosen::Primary, false }),
    fake::CaseName {});

// Neither a nor a/b exists beforehand, so this passes only if all the missing parents are created
// too, not just the last level.
TEST(SiteChoice, NothingOnDiskCreatesAnEmptyMarkerAndItsDirectory)
{
    fake::TemporaryDirectory home;
    fake::FakePlatform platform;
    platform.app.dirs.config_dir = home / "a/b/org.example.staff";
    app::choose_site(platform.app);
    struct stat status { };
    // An assertion that ends the test, because the mode and size below mean nothing unless stat
    // has filled them in.
    ASSERT_EQ(::stat((*platform.app.dirs.config_dir + "/at-kavetta-com").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_size, 0);
}

// The website data counts as earlier use, which with two different addresses gives the alternate
// and no marker. Here the texts are equal, and the marker is expected although the alternate is
// returned.
TEST(SiteChoice, AlternateWithTheSameTextAsThePrimaryWritesTheMarker)
{
    fake::TemporaryDirectory home;
    fake::FakePlatform platform;
    platform.app.dirs.config_dir = home / "config";
    platform.app.dirs.website_data_dir = home / "data";
    ::mkdir(platform.app.dirs.website_data_dir->c_str(), 0777);
    auto same = base::Url::parse(app::primary_site().href());
    ASSERT_TRUE(same);
    const base::Url& chosen = app::choose_site(platform.app, app::primary_site(), *same);
    // Both addresses have the same text, so only object identity shows which was returned. The
    // result refers to the argument itself, so a caller must keep that argument alive while using
    // it.
    EXPECT_EQ(&chosen, &*same);
    EXPECT_TRUE(exists(home / "config/at-kavetta-com"));
}

// The first call answers with the primary but can leave no marker. The second call on the same app
// then finds website data and gives the alternate, which shows that the earlier answer is not
// remembered in memory.
TEST(SiteChoice, AMarkerThatCouldNotBeWrittenLeavesTheNextStartToDecideAfresh)
{
    fake::TemporaryDirectory home;
    fake::FakePlatform platform;
    app::App& app = platform.app;
    app.dirs.config_dir = home / "config/id";
    app.dirs.website_data_dir = home / "data";
    configuration_directory_cannot_be_created(home, app);
    EXPECT_EQ(app::choose_site(app).href(), app::primary_site().href());
    // The website data has appeared since; with no marker the next start goes to the alternate.
    ::mkdir(app.dirs.website_data_dir->c_str(), 0777);
    EXPECT_EQ(app::choose_site(app).href(), app::alternate_site().href());
}

struct ChoiceCase {
    const char* name;
    SiteTraces traces;
    Chosen chosen;
    // Expected to be true when the move is still to be noted, and false when a marker already
    // exists.
    bool record_move;

    friend void PrintTo(const ChoiceCase& c, std::ostream* os)
    {
        *os << (c.traces.moved_marker ? "a marker" : "no marker") << ", "
            << (c.traces.used_before ? "used before" : "never used");
    }
};

class SiteChoiceDecision : public testing::TestWithParam<ChoiceCase> { };

TEST_P(SiteChoiceDecision, FollowsTheMarkerAndTheSignsOfUse)
{
    const auto& c = GetParam();
    ChosenSite choice = site_choice(app::primary_site(), app::alternate_site(), c.traces);
    // Comparing pointers works because both accessors return a reference to the same object on
    // every call, and the decision hands back a reference rather than a copy.
    EXPECT_EQ(&choice.site, c.chosen == Chosen::Primary ? &app::primary_site() : &app::alternate_site());
    EXPECT_EQ(choice.record_move, c.record_move);
}

// Two flags give four combinations and all four are listed, so a change to the rule for different
// addresses shows up in one of these rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, SiteChoiceDecision,
    testing::Values(
        ChoiceCase { "nothing_on_disk", { .moved_marker = false, .used_before = false }, Chosen::Primary, true },
        ChoiceCase { "used_before", { .moved_marker = false, .used_before = true }, Chosen::Alternate, false },
        ChoiceCase { "marker_and_used_before", { .moved_marker = true, .used_before = true }, Chosen::Primary, false },
        ChoiceCase { "marker_alone", { .moved_marker = true, .used_before = false }, Chosen::Primary, false }),
    fake::CaseName {});

// The flags are those of the used_before row, which records nothing; the equal text alone turns
// record_move to true.
TEST(SiteChoiceDecision, AnAlternateWithTheSameTextAsThePrimaryRecordsTheMove)
{
    auto same = base::Url::parse(app::primary_site().href());
    ASSERT_TRUE(same);
    ChosenSite choice = site_choice(app::primary_site(), *same, { .moved_marker = false, .used_before = true });
    EXPECT_EQ(&choice.site, &*same);
    EXPECT_TRUE(choice.record_move);
}

} // namespace
} // namespace kavetta::policy
