// The window-state file is read once before the first window and written once at exit; both lie on the
// paths a user waits for (start-up and quitting).

#include "persistence/window_state.h"

#include <benchmark/benchmark.h>

namespace kavetta::persistence {
namespace {

// A file as a long-used installation has it: the main window's record, and records of labels that an
// older version tracked, which are kept and written back.
persistence::WindowStateMap typical_states()
{
    persistence::WindowStateMap states;
    states["main"] = { .width = 1280, .height = 800, .x = 320, .y = 140, .prev_x = 320, .prev_y = 140 };
    states["page-1"] = {
        .width = 900, .height = 700, .x = -1600, .y = 40, .prev_x = -1600, .prev_y = 40, .maximized = true
    };
    states["page-12"] = { .width = 4294967295u, .height = 0, .x = -2147483647 - 1, .y = 2147483647 };
    return states;
}

void parse_window_state_file(benchmark::State& state)
{
    std::string text = persistence::serialize_window_states(typical_states());
    for (auto _ : state) {
        auto parsed = persistence::parse_window_states(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// A file that is malformed only at its very end costs the most: all of it is read before it is refused.
void parse_window_state_file_rejected_at_the_end(benchmark::State& state)
{
    std::string text = persistence::serialize_window_states(typical_states()) + ",";
    for (auto _ : state) {
        auto parsed = persistence::parse_window_states(text);
        benchmark::DoNotOptimize(parsed);
    }
}

void write_window_state_file(benchmark::State& state)
{
    persistence::WindowStateMap states = typical_states();
    for (auto _ : state) {
        std::string text = persistence::serialize_window_states(states);
        benchmark::DoNotOptimize(text);
    }
}

BENCHMARK(parse_window_state_file);
BENCHMARK(parse_window_state_file_rejected_at_the_end);
BENCHMARK(write_window_state_file);

} // namespace
} // namespace kavetta::persistence
