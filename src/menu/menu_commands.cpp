#include "menu/menu_commands.h"

#include "base/url.h"
#include "platform/local_content.h"
#include "platform/menu.h"
#include "policy/navigation.h"
#include "policy/web_process_recovery.h"

namespace kavetta::menu {

namespace {

// The address a colleague can open: a site's page. The program's own pages are served to this program
// alone, so their address means nothing anywhere else, and an empty window has none.
std::optional<WindowAction> copy_page_address(std::string_view shown_address)
{
    auto address = base::Url::parse(shown_address);
    if (!address || policy::is_local_page(*address))
        return std::nullopt;
    return window_action::CopyToClipboard { address->href() };
}

} // namespace

std::optional<WindowAction> window_action_for(std::string_view id, std::string_view shown_address)
{
    auto command = platform::command_for_id(id);
    if (!command)
        return std::nullopt;

    using namespace window_action;
    switch (*command) {
    // The view's own history, not the page's history.back(): a page may replace that function, and take
    // the user to a page of its choosing instead.
    case platform::Command::Back: return GoBack {};
    case platform::Command::Forward: return GoForward {};
    case platform::Command::Reload:
        if (auto attempt = policy::reload_instead(shown_address, platform::loader_page_address))
            return Load { *attempt };
        return Reload {};
    case platform::Command::Print: return Print {};
    case platform::Command::ReloadBypassingCache: return ReloadBypassingCache {};
    case platform::Command::Find: return Find { platform::FindStep::Start };
    case platform::Command::FindNext: return Find { platform::FindStep::Next };
    case platform::Command::FindPrevious: return Find { platform::FindStep::Previous };
    case platform::Command::ZoomIn: return StepZoom { policy::ZoomDirection::In };
    case platform::Command::ZoomOut: return StepZoom { policy::ZoomDirection::Out };
    case platform::Command::ZoomReset: return SetZoom { policy::actual_size_zoom };
    case platform::Command::CopyPageAddress: return copy_page_address(shown_address);
    case platform::Command::KeyboardShortcuts: return ShowKeyboardShortcuts {};
    // The keyring is the application's, not a window's (app/menu_events).
    case platform::Command::ForgetPasswords: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace kavetta::menu
