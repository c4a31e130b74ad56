// The navigation decision runs for every navigation of every frame, sub-frames included, on the main
// thread, so its cost is paid many times over by pages full of frames and redirects.

#include "app/site.h"
#include "fake/site_hosts.h"
#include "policy/navigation.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace kavetta::policy {
namespace {

// What a working day's pages ask for: mostly the site itself, some local pages and about:blank frames,
// and a few links that are handed to the system or refused.
constexpr const char* address_mix[] = {
    "https://{primary}/",
    "https://{primary}/rota/week?team=north&view=list#today",
    "https://{primary}/?moved=1",
    "https://{alternate}/news/2026/12/winter-closing",
    "app://localhost/index.html",
    "about:blank",
    "blob:https://{primary}/0b3f5c4e-59a1-4c70-8f1e-2a9d6f0c7b11",
    "https://elsewhere.example/staff",
    "http://{primary}/",
    "mailto:helpdesk@example.org?subject=Rota%20change",
    "tel:+44-20-7946-0000",
    "javascript:alert(document.cookie)",
    "file:///etc/passwd",
};

void decide(benchmark::State& state, policy::WindowKind window)
{
    // The press is spent by the first hand-off, so that every later one is refused as a repeat: what the
    // user's one press allows a page full of frames that all ask to leave the site.
    policy::UserActions presses;
    presses.spend(1);
    const policy::NavigationSurroundings surroundings { app::site_addresses(), presses, true };
    std::vector<base::Url> addresses;
    for (const char* text : address_mix) {
        auto address = base::Url::parse(fake::with_site_hosts(text));
        if (!address) {
            state.SkipWithError(address.error().description.c_str());
            return;
        }
        addresses.push_back(std::move(address.value()));
    }

    for (auto _ : state) {
        for (const base::Url& address : addresses)
            benchmark::DoNotOptimize(
                policy::navigation_decision(surroundings, window, platform::NavigationStart::User, 1, address));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(addresses.size()));
}

BENCHMARK_CAPTURE(decide, main_window, policy::WindowKind::Main);
BENCHMARK_CAPTURE(decide, pop_up_window, policy::WindowKind::PopUp);

} // namespace
} // namespace kavetta::policy
