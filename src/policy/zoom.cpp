#include "policy/zoom.h"

#include <algorithm>
#include <cmath>

namespace kavetta::policy {

namespace {

// A level set from a step reads back from the web view with a rounding error; it still counts as that
// step, so that the next key goes one step and not two, nor none.
constexpr double same_level = 1e-3;

} // namespace

double next_zoom_level(double current, ZoomDirection direction)
{
    if (direction == ZoomDirection::In) {
        auto next = std::find_if(zoom_steps.begin(), zoom_steps.end(),
                                 [current](double step) { return step > current + same_level; });
        return next == zoom_steps.end() ? zoom_steps.back() : *next;
    }
    auto next = std::find_if(zoom_steps.rbegin(), zoom_steps.rend(),
                             [current](double step) { return step < current - same_level; });
    return next == zoom_steps.rend() ? zoom_steps.front() : *next;
}

bool can_step_zoom(double current, ZoomDirection direction)
{
    return std::abs(next_zoom_level(current, direction) - current) > same_level;
}

bool is_actual_size(double level)
{
    return std::abs(level - actual_size_zoom) <= same_level;
}

double clamp_zoom(double factor)
{
    return std::clamp(factor, smallest_zoom, largest_zoom);
}

} // namespace kavetta::policy
