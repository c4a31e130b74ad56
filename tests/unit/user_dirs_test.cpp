/*
 * Checks how the application's directories are worked out from the environment and the user
 * database. The resolver receives both sources as callables, and here they answer from the case's
 * own fields, so the real environment of the test run plays no part. A non-empty HOME wins over
 * the user database, and an absolute base directory variable replaces the default below the home
 * for its own kind of directory. Where neither a home nor such a variable is available, the
 * directory is left absent instead of guessed.
 */
#include "platform/desktop/user_dirs.h"

#include "fake/case_name.h"

#include <gtest/gtest.h>
#include <map>

namespace kavetta::platform::desktop {
namespace {

struct UserDirsCase {
    const char* name;
    // A variable missing from this map is unset, while one mapped to empty text is set but empty;
    // the cases cover HOME in both states.
    std::map<std::string, std::string> environment;
    std::optional<std::string> user_database_home;
    // The rows are filled in by position, so this order of home, config, data, cache and state
    // must match them. All are the same type, and the compiler would not notice a swap.
    std::optional<std::string> home, config, data, cache, state;

    friend void PrintTo(const UserDirsCase& c, std::ostream* os)
    {
        *os << "environment " << testing::PrintToString(c.environment) << ", user database home "
            << testing::PrintToString(c.user_database_home);
    }
};

class UserDirectories : public testing::TestWithParam<UserDirsCase> { };

TEST_P(UserDirectories, ComeFromHomeAndTheBaseDirectories)
{
    const auto& test = GetParam();
    platform::UserDirs dirs = resolve_user_dirs(
        "org.example.staff",
        [&](const char* name) -> std::optional<std::string> {
            auto value = test.environment.find(name);
            // Unset is passed on as an empty optional and kept apart from an empty value, so it is
            // the resolver that has to treat the two alike.
            return value == test.environment.end() ? std::nullopt : std::optional(value->second);
        },
        [&] { return test.user_database_home; });
    // The home is compared exactly as it was given: /db/ keeps its trailing slash here, although
    // the directories built from it have a single slash at the join.
    EXPECT_EQ(dirs.home, test.home);
    EXPECT_EQ(dirs.config_dir, test.config);
    EXPECT_EQ(dirs.website_data_dir, test.data);
    EXPECT_EQ(dirs.cache_dir, test.cache);
    EXPECT_EQ(dirs.state_dir, test.state);
}

// The home_set row also offers /db, which must not show up in any result. In the row with relative
// values, XDG_CONFIG_HOME is c and XDG_DATA_HOME is empty; neither is absolute, so /h/.config and
// /h/.local/share are used. With only XDG_CONFIG_HOME set to /c and no home, the configuration
// directory is still found and the other three are absent, which shows that each directory is
// settled separately.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserDirectories,
    testing::Values(
        UserDirsCase { "home_set",
                       { { "HOME", "/home/ann" } },
                       "/db",
                       "/home/ann",
                       "/home/ann/.config/org.example.staff",
                       "/home/ann/.local/share/org.example.staff",
                       "/home/ann/.cache/org.example.staff",
                       "/home/ann/.local/state/org.example.staff" },
        UserDirsCase { "home_empty_uses_the_user_database",
                       { { "HOME", "" } },
                       "/db",
                       "/db",
                       "/db/.config/org.example.staff",
                       "/db/.local/share/org.example.staff",
                       "/db/.cache/org.example.staff",
                       "/db/.local/state/org.example.staff" },
        UserDirsCase { "home_unset_uses_the_user_database",
                       {},
                       "/db/",
                       "/db/",
                       "/db/.config/org.example.staff",
                       "/db/.local/share/org.example.staff",
                       "/db/.cache/org.example.staff",
                       "/db/.local/state/org.example.staff" },
        UserDirsCase {
            "no_home_at_all", {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt },
        UserDirsCase { "absolute_base_directories",
                       { { "HOME", "/h" },
                         { "XDG_CONFIG_HOME", "/c" },
                         { "XDG_DATA_HOME", "/d" },
                         { "XDG_CACHE_HOME", "/k" },
                         { "XDG_STATE_HOME", "/s" } },
                       std::nullopt,
                       "/h",
                       "/c/org.example.staff",
                       "/d/org.example.staff",
                       "/k/org.example.staff",
                       "/s/org.example.staff" },
        UserDirsCase { "relative_base_directories_are_ignored",
                       { { "HOME", "/h" }, { "XDG_CONFIG_HOME", "c" }, { "XDG_DATA_HOME", "" } },
                       std::nullopt,
                       "/h",
                       "/h/.config/org.example.staff",
                       "/h/.local/share/org.example.staff",
                       "/h/.cache/org.example.staff",
                       "/h/.local/state/org.example.staff" },
        UserDirsCase { "base_directories_without_a_home",
                       { { "XDG_CONFIG_HOME", "/c" } },
                       std::nullopt,
                       std::nullopt,
                       "/c/org.example.staff",
                       std::nullopt,
                       std::nullopt,
                       std::nullopt }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::platform::desktop
