#pragma once

#include <array>

namespace kavetta::policy {

// The zoom levels a window's page is shown at, as browsers step through them: from 30 % to 300 %. The
// range is that of the steps.
inline constexpr std::array zoom_steps { 0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.2, 1.33, 1.5, 1.7, 2.0, 2.4, 3.0 };
inline constexpr double smallest_zoom = zoom_steps.front();
inline constexpr double largest_zoom = zoom_steps.back();
inline constexpr double actual_size_zoom = 1.0;

enum class ZoomDirection { In, Out };

// The next level in that direction from the current one, which may lie between two steps (a page's own
// factor); the ends of the range stay where they are.
double next_zoom_level(double current, ZoomDirection direction);

// Whether a step in the direction changes the level: not at the end of the range it leads to.
bool can_step_zoom(double current, ZoomDirection direction);

// Whether the level is the page's actual size, a rounding error of the web view's aside.
bool is_actual_size(double level);

// A factor within the range of the steps: one outside it becomes the nearer end. The factor must be
// finite and positive.
double clamp_zoom(double factor);

} // namespace kavetta::policy
