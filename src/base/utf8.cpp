#include "base/utf8.h"

#include <cstdint>

namespace kavetta::base {

namespace {

// How many bytes a well-formed sequence that starts with `lead` has (0: the byte starts none), and the
// range its second byte must lie in; every later byte is a plain continuation byte (0x80 to 0xBF). The
// narrower second-byte ranges keep out overlong forms, surrogates and code points beyond U+10FFFF.
struct SequenceForm {
    std::size_t length;
    std::uint8_t second_min;
    std::uint8_t second_max;
};

constexpr SequenceForm form_of(std::uint8_t lead)
{
    if (lead < 0x80)
        return { 1, 0, 0 };
    if (lead >= 0xC2 && lead <= 0xDF)
        return { 2, 0x80, 0xBF };
    if (lead == 0xE0)
        return { 3, 0xA0, 0xBF };
    if (lead == 0xED)
        return { 3, 0x80, 0x9F };
    if (lead >= 0xE1 && lead <= 0xEF)
        return { 3, 0x80, 0xBF };
    if (lead == 0xF0)
        return { 4, 0x90, 0xBF };
    if (lead == 0xF4)
        return { 4, 0x80, 0x8F };
    if (lead >= 0xF1 && lead <= 0xF3)
        return { 4, 0x80, 0xBF };
    return { 0, 0, 0 };
}

} // namespace

std::string make_valid_utf8(std::string_view text)
{
    // Each maximal invalid subpart becomes one U+FFFD: the bytes that begin a well-formed sequence but
    // stop short of its end count as one, and a byte that begins none counts alone. The next sequence
    // is read from the first byte that could not continue the broken one. Runs of well-formed text are
    // copied whole: most text has no invalid byte at all, and every local request passes through here.
    std::string valid_text;
    std::size_t run_start = 0;
    std::size_t index = 0;
    while (index < text.size()) {
        const SequenceForm form = form_of(static_cast<std::uint8_t>(text[index]));
        std::size_t length = form.length == 0 ? 0 : 1;
        while (length < form.length && index + length < text.size()) {
            const auto byte = static_cast<std::uint8_t>(text[index + length]);
            const std::uint8_t min = length == 1 ? form.second_min : 0x80;
            const std::uint8_t max = length == 1 ? form.second_max : 0xBF;
            if (byte < min || byte > max)
                break;
            ++length;
        }
        if (length != 0 && length == form.length) {
            index += length;
            continue;
        }
        if (valid_text.empty())
            valid_text.reserve(text.size() + 2);
        valid_text.append(text.substr(run_start, index - run_start));
        valid_text += "\xEF\xBF\xBD";
        index += length == 0 ? 1 : length;
        run_start = index;
    }
    if (run_start == 0)
        return std::string(text);
    valid_text.append(text.substr(run_start));
    return valid_text;
}

} // namespace kavetta::base
