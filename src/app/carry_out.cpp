/*
 * Carries out what the policy functions decide, which is where a decision turns into a started
 * launcher, a marker file or a new window. Navigations, new-window requests and links opened apart
 * each ask their policy function first and then apply the answer to the shared `App`. Its spent
 * presses and page counter tie the windows together, so a press used up in one window counts in
 * the others. Site choice works the same way from traces on disk.
 */
#include "app/carry_out.h"

#include "app/window_builder.h"
#include "policy/hand_off.h"
#include "policy/link_menu.h"
#include "policy/popup.h"
#include "policy/site_choice.h"
#include "policy/window_labels.h"

#include <algorithm>
#include <fcntl.h>
#include <glib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kavetta::app {

namespace {

// A file-status query that follows symbolic links; a file and a directory both count.
bool exists(const std::optional<std::string>& path)
{
    struct stat status { };
    // No path, and any failure of the query, count as absent.
    return path && ::stat(path->c_str(), &status) == 0;
}

// The main window is exempt by its label, so with no pop-up open the answer is true. One pop-up
// showing another origin makes it false for every window's next decision, so it is worked out
// afresh for each navigation.
bool only_site_pages_in_pop_ups(App& app)
{
    auto windows = app.shell.windows();
    return std::all_of(windows.begin(), windows.end(), [&app](const platform::Window* window) {
        return window->label() == policy::main_window_label
            || policy::shows_site_or_local_page(app.sites, window->address());
    });
}

bool carry_out_navigation_decision(App& app, platform::UserAction action, const policy::NavigationDecision& decision)
{
    if (decision.record_move)
        record_move(app);
    if (decision.hand_off) {
        // Spent only after the decision was made against the unspent press; spending it earlier
        // would make the first hand-off look like a repeat.
        app.user_actions.spend(action);
        hand_off(app, *decision.hand_off);
    }
    return decision.allow;
}

platform::NewWindowResponse refuse()
{
    return { platform::NewWindowResponse::Kind::Refuse, nullptr };
}

} // namespace

void hand_off(App& app, const base::Url& address)
{
    if (!policy::can_hand_off(address))
        return;
    std::vector<std::string> argv = app.launcher.launcher_command();
    // The end-of-options marker keeps an address from ever being read as one of the launcher's options.
    argv.emplace_back("--");
    argv.push_back(address.href());
    // The hand-off is best effort: a launcher that is missing or fails changes nothing for the caller.
    app.launcher.start(argv, [](const base::Result<void>&) {});
}

// The file's existence is the whole record, so it stays empty and an existing one is left alone.
// Failures are ignored, and a later call tries again because the marker is still absent.
void record_move(const App& app)
{
    auto marker = policy::moved_marker_path(app.dirs);
    if (!marker || exists(marker))
        return;
    g_autofree char* parent = g_path_get_dirname(marker->c_str());
    // Opening with `O_CREAT` makes the file but not its directories, so these come first.
    g_mkdir_with_parents(parent, 0777);
    int fd = ::open(marker->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0)
        ::close(fd);
}

bool carry_out_navigation(App& app, policy::WindowKind window, platform::NavigationStart start,
                          platform::UserAction action, const base::Url& address)
{
    policy::NavigationSurroundings surroundings { app.sites, app.user_actions, only_site_pages_in_pop_ups(app) };
    return carry_out_navigation_decision(app, action,
                                         policy::navigation_decision(surroundings, window, start, action, address));
}

bool carry_out_navigation_start(App& app, policy::WindowKind window, platform::NavigationStart start,
                                platform::UserAction action, const base::Url& address)
{
    policy::NavigationSurroundings surroundings { app.sites, app.user_actions, only_site_pages_in_pop_ups(app) };
    return carry_out_navigation_decision(
        app, action, policy::navigation_start_decision(surroundings, window, start, action, address));
}

platform::NewWindowResponse handle_new_window(App& app, platform::NewWindowRequest request)
{
    policy::NewWindowDecision decision = policy::new_window_decision(app.sites, app.user_actions, request);
    // Must come before `request` is moved into the window builder, and applies to refusals as well
    // as to new windows.
    if (decision.spends_press)
        app.user_actions.spend(request.user_action);
    if (decision.kind != policy::NewWindowDecision::Kind::Create) {
        if (decision.hand_off)
            hand_off(app, *decision.hand_off);
        // Dropping the configuration releases the opening web view at once rather than when the shell
        // disposes of the request.
        request.configuration.reset();
        return refuse();
    }

    // Taken before the build, so a failed build leaves a gap: if "page-3" fails, the next window
    // is "page-4".
    const std::uint64_t number = app.next_page_number++;
    auto window = build_window(app, policy::page_window_label(number), decision.site_text, std::move(request));
    if (!window)
        return refuse();
    return { platform::NewWindowResponse::Kind::Create, *window };
}

void open_link_apart(App& app, const base::Url& link, platform::UserAction action)
{
    switch (policy::decide_link_apart(app.sites, link)) {
    case policy::LinkApart::PopUp:
        // No page asked for this window, so it has no opener: it loads the link itself.
        (void)handle_new_window(app, { link.href(), std::nullopt, nullptr, action });
        break;
    case policy::LinkApart::HandOff:
        // No earlier decision looked at the presses here, so the result of spending is itself the
        // test.
        if (app.user_actions.spend(action))
            hand_off(app, link);
        break;
    case policy::LinkApart::Nothing: break;
    }
}

const base::Url& choose_site(const App& app, const base::Url& primary, const base::Url& alternate)
{
    // Must be read before anything in this run creates the state file or the data directory, or a
    // first run would pass for a used one.
    policy::SiteTraces traces { .moved_marker = exists(policy::moved_marker_path(app.dirs)),
                                .used_before = exists(platform::window_state_path(app.dirs))
                                    || exists(app.dirs.website_data_dir) };
    policy::ChosenSite choice = policy::site_choice(primary, alternate, traces);
    // Written after the traces were read, so the new marker first counts at the next choice.
    if (choice.record_move)
        record_move(app);
    return choice.site;
}

} // namespace kavetta::app
