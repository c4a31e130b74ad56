#include "policy/popup.h"

#include "app/site.h"
#include "app/window_builder.h"
#include "policy/hand_off.h"
#include "policy/navigation.h"

#include <string>

namespace kavetta {

std::atomic<std::uint64_t> page_counter { 1 };

namespace {

bool may_have_window(const Url& target)
{
    return is_site_origin(target) || target.scheme() == "blob" || target.scheme() == "about";
}

platform::NewWindowResponse refuse()
{
    return { platform::NewWindowResponse::Kind::Refuse, nullptr };
}

} // namespace

std::string pop_up_site_text()
{
    return primary_site().href();
}

platform::NewWindowResponse handle_new_window(App& app, platform::NewWindowRequest request)
{
    // The web view hands over parsed targets; one that does not read as an absolute URL gets no window
    // and, being no address the system could open, is not handed off either.
    auto target = Url::parse(request.target);
    if (!target)
        return refuse();

    if (!may_have_window(*target)) {
        hand_off(app, *target);
        // Dropping the configuration releases the opening web view at once rather than when the shell
        // disposes of the request.
        request.configuration.reset();
        return refuse();
    }

    std::uint64_t number = page_counter.fetch_add(1, std::memory_order_seq_cst);
    auto window = build_window(app, "page-" + std::to_string(number), pop_up_site_text(), std::move(request));
    if (!window)
        return refuse();
    return { platform::NewWindowResponse::Kind::Create, *window };
}

} // namespace kavetta
