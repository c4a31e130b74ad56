/*
 * Answers what a page may ask of the application: its commands, its prints and its notifications.
 * A command passes check_command only when its name, the window's label and the page's address are
 * all granted; answer_page_command then checks the argument where one is needed and picks the
 * action. answer_page_print takes the same path under the print command's name, while
 * notifications go by the site origins alone, whatever the window.
 */
#include "policy/permissions.h"

#include "policy/navigation.h"
#include "policy/window_labels.h"
#include "policy/zoom.h"

#include <cmath>
#include <glib.h>

namespace kavetta::policy {

namespace {

constexpr std::string_view print_command = "print_page";
constexpr std::string_view zoom_command = "set_page_zoom";

bool is_granted_command(std::string_view command)
{
    return command == print_command || command == zoom_command;
}

// Whether the label matches a glob of either kind of window, "main" or "page-*"; the globs are built once.
bool is_app_window_label(std::string_view label)
{
    static const std::string main_window(main_window_label);
    static const std::string page_windows = std::string(page_window_label_prefix) + "*";
    const std::string text(label);
    // GLib needs the terminating zero that a string_view does not promise, hence the copy. The
    // whole label must match: "page-2" passes, "main-2" does not.
    return g_pattern_match_simple(main_window.c_str(), text.c_str())
        || g_pattern_match_simple(page_windows.c_str(), text.c_str());
}

bool matches_command_pattern(const std::optional<base::Origin>& pattern, const base::Url& page_url)
{
    // A site whose pattern is none grants nothing, rather than everything.
    return pattern && is_site_page(*pattern, page_url);
}

bool is_granted_page(const Sites& sites, const base::Url& page_url)
{
    return is_local_page(page_url) || matches_command_pattern(sites.primary_command_pattern, page_url)
        || matches_command_pattern(sites.alternate_command_pattern, page_url);
}

} // namespace

bool matches_site_pattern(std::string_view pattern, const base::Url& address)
{
    return matches_command_pattern(read_site_pattern(pattern), address);
}

CommandCheck check_command(const Sites& sites, std::string_view command, std::string_view window_label,
                           const base::Url& page_url)
{
    if (is_granted_command(command) && is_app_window_label(window_label) && is_granted_page(sites, page_url))
        return { CommandCheck::Verdict::Permitted, {} };
    // The text is the same whichever of the three tests failed: print_page from an ungranted page
    // gives "Command print_page not allowed by ACL".
    return { CommandCheck::Verdict::Refused, "Command " + std::string(command) + " not allowed by ACL" };
}

platform::PageCommandAnswer answer_page_command(const Sites& sites, const platform::PageCommand& command,
                                                std::string_view window_label)
{
    using Action = platform::PageCommandAnswer::Action;
    auto page = base::Url::parse(command.page_address);
    auto check = check_command(sites, command.name, window_label, page ? *page : base::about_blank());
    if (check.verdict != CommandCheck::Verdict::Permitted)
        return { Action::Refuse, 0, std::move(check.refusal_text) };
    // Print has to be answered before the argument is tested: answer_page_print passes NAN, which
    // the zoom test refuses.
    if (command.name == print_command)
        return { Action::Print, 0, {} };
    // Only the zoom command is left: the grants name no other.
    if (!std::isfinite(command.argument) || command.argument <= 0)
        return { Action::Refuse, 0, "set_page_zoom expects a positive number" };
    // A factor far outside the keys' range leaves the page unusable (the web view's sizes overflow); the
    // page gets the nearest level the keys reach, as browsers clamp theirs.
    return { Action::SetZoom, clamp_zoom(command.argument), {} };
}

std::vector<std::string> notification_origins(const Sites& sites)
{
    return { sites.primary.origin().serialize(), sites.alternate.origin().serialize() };
}

// Answers for one page what notification_origins lists in advance. Both rest on the origins of the
// two site addresses, so a change to one needs the same change in the other.
bool may_show_notifications(const Sites& sites, const base::Url& page)
{
    return is_site_origin(sites, page);
}

platform::PageCommandAnswer answer_page_print(const Sites& sites, const std::optional<std::string>& caller,
                                              std::string_view window_label)
{
    if (!caller)
        return { platform::PageCommandAnswer::Action::Refuse, 0, {} };
    return answer_page_command(sites, { std::string(print_command), NAN, *caller }, window_label);
}

} // namespace kavetta::policy
