#pragma once

#include <cstdint>
#include <optional>

namespace kavetta::base {

// Logical pixels are the toolkit's points; physical pixels are logical pixels times the window's scale
// factor, rounded. Positions are measured from the top-left corner of the primary screen, y downwards.
struct LogicalSize {
    double width = 0;
    double height = 0;
};

// The viewport a page asked for, side by side: a side it did not ask for is none, and takes the window's
// default.
struct RequestedSize {
    std::optional<double> width;
    std::optional<double> height;
};

struct LogicalPosition {
    double x = 0;
    double y = 0;
};

struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const PhysicalPosition&) const = default;
};

struct Monitor {
    PhysicalPosition position;
    PhysicalSize size;
};

struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

} // namespace kavetta::base
