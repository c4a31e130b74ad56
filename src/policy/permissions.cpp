/*
 * Decides which page commands are carried out, against a permission set built anew from the two
 * site addresses for each check. A command passes when a single grant names it and fits both the
 * window's label and the page's address; whatever no grant covers is refused. answer_page_command
 * looks at the argument only after that check, and answer_page_print sends a frame's own print
 * down the same path. Notifications are decided apart from the grants, by origin.
 */
#include "policy/permissions.h"

#include "policy/navigation.h"
#include "policy/window_labels.h"
#include "policy/zoom.h"

#include <algorithm>
#include <cmath>
#include <glib.h>

namespace kavetta {

namespace {

constexpr std::string_view site_pattern_prefix = "https://";
constexpr std::string_view site_pattern_suffix = "/*";
constexpr std::uint16_t https_default_port = 443;
// The grants and answer_page_command share these names, and a page's command must equal one
// exactly.
constexpr std::string_view print_command = "print_page";
constexpr std::string_view zoom_command = "set_page_zoom";

bool label_matches(const std::string& pattern, std::string_view label)
{
    // GLib needs null-terminated strings, hence the copy of the label, which lives until the call
    // returns. The whole label must match: "page-*" fits "page-3" but not "my-page-3".
    return g_pattern_match_simple(pattern.c_str(), std::string(label).c_str());
}

bool context_fits(const PageContext& context, const Url& page_url)
{
    if (std::holds_alternative<LocalPageContext>(context))
        return is_local_page(page_url);
    // The variant has only two alternatives, so once the local one is ruled out this get finds its
    // type.
    return matches_site_pattern(std::get<SitePageContext>(context).pattern, page_url);
}

bool grant_permits(const CommandGrant& grant, std::string_view window_label, const Url& page_url)
{
    // An empty list of contexts or labels fits nothing, so a grant lacking either permits nothing.
    bool context = std::any_of(grant.contexts.begin(), grant.contexts.end(),
                               [&](const PageContext& candidate) { return context_fits(candidate, page_url); });
    bool label = std::any_of(grant.window_labels.begin(), grant.window_labels.end(),
                             [&](const std::string& pattern) { return label_matches(pattern, window_label); });
    return context && label;
}

// Both kinds of window, as label globs.
std::vector<std::string> app_window_labels()
{
    return { std::string(main_window_label), std::string(page_window_label_prefix) + "*" };
}

std::vector<PageContext> page_contexts(const Sites& sites)
{
    return {
        LocalPageContext {},
        SitePageContext { sites.primary.href() + "*" },
        SitePageContext { sites.alternate.href() + "*" },
    };
}

} // namespace

std::vector<CommandGrant> command_grants(const Sites& sites)
{
    return {
        { std::string(print_command), app_window_labels(), page_contexts(sites) },
        { std::string(zoom_command), app_window_labels(), page_contexts(sites) },
    };
}

bool matches_site_pattern(std::string_view pattern, const Url& address)
{
    if (!pattern.starts_with(site_pattern_prefix) || !pattern.ends_with(site_pattern_suffix))
        return false;
    std::string_view host = pattern.substr(site_pattern_prefix.size(),
                                           pattern.size() - site_pattern_prefix.size() - site_pattern_suffix.size());
    // A host with any of the pattern syntax's special characters, a port or a user name is another shape
    // of pattern, which this matcher does not read.
    if (host.empty() || host.find_first_of(":/?#@[]\\*+(){}") != std::string_view::npos)
        return false;
    // The host must be equal, so a subdomain does not match. A missing port counts as 443; an
    // address on port 8443 is refused.
    return address.scheme() == "https" && address.host() == host
        && address.port().value_or(https_default_port) == https_default_port;
}

CommandCheck check_command(const Sites& sites, std::string_view command, std::string_view window_label,
                           const Url& page_url)
{
    const auto grants = command_grants(sites);
    // Each grant is judged whole: a label that fits one grant and a page that fits another do not
    // add up to a permission.
    bool permitted = std::any_of(grants.begin(), grants.end(), [&](const CommandGrant& grant) {
        return grant.command == command && grant_permits(grant, window_label, page_url);
    });
    if (permitted)
        return { CommandCheck::Verdict::Permitted, {} };
    return { CommandCheck::Verdict::Refused, "Command " + std::string(command) + " not allowed by ACL" };
}

platform::PageCommandAnswer answer_page_command(const Sites& sites, const platform::PageCommand& command,
                                                std::string_view window_label)
{
    using Action = platform::PageCommandAnswer::Action;
    auto page = Url::parse(command.page_address);
    // The blank page is neither local nor https, so no context fits it and the command is refused.
    auto check = check_command(sites, command.name, window_label, page ? *page : about_blank());
    if (check.verdict != CommandCheck::Verdict::Permitted)
        return { Action::Refuse, 0, std::move(check.refusal_text) };
    // The argument is not looked at for a print, which is why answer_page_print can pass NAN.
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

bool may_show_notifications(const Sites& sites, const Url& page)
{
    // Origins are compared in their serialized form, so path, query and fragment make no
    // difference.
    const std::string origin = page.origin().serialize();
    const auto granted = notification_origins(sites);
    return std::find(granted.begin(), granted.end(), origin) != granted.end();
}

platform::PageCommandAnswer answer_page_print(const Sites& sites, const std::optional<std::string>& caller,
                                              std::string_view window_label)
{
    // Without a caller there is no address to check, so the print is refused here, with an empty
    // text.
    if (!caller)
        return { platform::PageCommandAnswer::Action::Refuse, 0, {} };
    return answer_page_command(sites, { std::string(print_command), NAN, *caller }, window_label);
}

} // namespace kavetta
