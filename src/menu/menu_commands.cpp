#include "menu/menu_commands.h"

#include "platform/local_content.h"
#include "platform/menu.h"
#include "policy/web_process_recovery.h"

namespace kavetta {

std::optional<WindowAction> window_action_for(std::string_view id, std::string_view shown_address)
{
    auto command = menu::command_for_id(id);
    if (!command)
        return std::nullopt;

    using namespace window_action;
    switch (*command) {
    case menu::Command::Back: return RunScript { "history.back()" };
    case menu::Command::Forward: return RunScript { "history.forward()" };
    case menu::Command::Reload:
        if (auto attempt = reload_instead(shown_address, platform::loader_page_address))
            return Load { *attempt };
        return Reload {};
    case menu::Command::Print: return Print {};
    case menu::Command::ReloadBypassingCache: return ReloadBypassingCache {};
    case menu::Command::Find: return Find { platform::FindStep::Start };
    case menu::Command::FindNext: return Find { platform::FindStep::Next };
    case menu::Command::FindPrevious: return Find { platform::FindStep::Previous };
    case menu::Command::ZoomIn: return StepZoom { ZoomDirection::In };
    case menu::Command::ZoomOut: return StepZoom { ZoomDirection::Out };
    case menu::Command::ZoomReset: return SetZoom { actual_size_zoom };
    }
    return std::nullopt;
}

} // namespace kavetta
