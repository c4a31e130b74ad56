// Puts arbitrary addresses to the navigation decision of both kinds of window, over a fake launcher that
// starts nothing and a configuration directory in a temporary folder. Whatever the address, the outcome
// must be one the decision can give: allowed with nothing handed off, or refused with at most one
// hand-off of a web, mail or telephone address behind the end-of-options marker; the main window never
// shows what a pop-up window would refuse; and the moved marker appears only for the main window on the
// primary site with the pair "moved" = "1" in the query.
#include "app/site.h"
#include "fake/fake_platform.h"
#include "fake/temporary_directory.h"
#include "policy/navigation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Outcome {
    bool allowed;
    bool marker_recorded;
};

Outcome navigate(const std::string& config_dir, kavetta::WindowKind window, const kavetta::Url& address)
{
    kavetta::fake::FakePlatform platform;
    platform.app.dirs.config_dir = config_dir;
    bool allowed = kavetta::decide_navigation(platform.app, window, kavetta::platform::NavigationStart::User, 1,
                                              address);

    const auto& runs = platform.launcher.runs;
    if (allowed) {
        check(runs.empty());
    } else if (!runs.empty()) {
        std::string_view scheme = address.scheme();
        check(scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel");
        check(runs == (std::vector<std::vector<std::string>> { { "/usr/bin/gio", "open", "--", address.href() } }));
    }
    if (kavetta::is_site_origin(kavetta::site_addresses(), address))
        check(allowed);

    // The marker is removed again so that every input starts from a configuration without it.
    std::string marker = *kavetta::moved_marker_path(platform.app);
    struct stat status { };
    bool recorded = ::stat(marker.c_str(), &status) == 0;
    if (recorded)
        ::unlink(marker.c_str());
    return { allowed, recorded };
}

bool carries_moved_pair(const kavetta::Url& address)
{
    auto query = address.query();
    if (!query)
        return false;
    auto pairs = kavetta::form_urlencoded_parse(*query);
    return std::find(pairs.begin(), pairs.end(), std::pair<std::string, std::string> { "moved", "1" }) != pairs.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const kavetta::fake::TemporaryDirectory home;
    static const std::string config_dir = home / "config";

    auto address = kavetta::Url::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!address)
        return 0;

    Outcome main = navigate(config_dir, kavetta::WindowKind::Main, *address);
    Outcome pop_up = navigate(config_dir, kavetta::WindowKind::PopUp, *address);
    if (main.allowed)
        check(pop_up.allowed);
    check(!pop_up.marker_recorded);
    bool on_primary_origin = address->origin() == kavetta::primary_site().origin();
    check(main.marker_recorded == (on_primary_origin && carries_moved_pair(*address)));
    return 0;
}
