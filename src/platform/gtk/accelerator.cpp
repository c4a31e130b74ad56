/*
 * Translates a shortcut's text into GTK's accelerator notation. The text is cut at each "+":
 * parse_modifier reads the parts before one, and parse_key reads what remains after the last.
 * Modifiers gather as bits and are written out ahead of the key in a fixed order, and one unknown
 * part rejects the whole shortcut.
 */
#include "platform/gtk/accelerator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <glib.h>
#include <utility>

namespace kavetta::platform::gtk {

namespace {

// One bit for each modifier, so a repeated one or two names of the same one ("Ctrl+Control+P")
// count once.
enum Modifier : unsigned {
    Shift = 1u << 0,
    Control = 1u << 1,
    Alt = 1u << 2,
    Super = 1u << 3,
};

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    // Texts of different lengths are unequal, so a prefix such as "Ct" matches nothing. The ASCII
    // folding does not depend on the user's locale.
    return std::ranges::equal(a, b, [](char x, char y) { return g_ascii_tolower(x) == g_ascii_tolower(y); });
}

std::optional<Modifier> parse_modifier(std::string_view name)
{
    // The array's size must match its entries: a spare slot would hold an empty name, which the
    // empty part before a stray "+" would match.
    static constexpr std::array<std::pair<std::string_view, Modifier>, 11> names { {
        { "CmdOrCtrl", Control },
        { "CommandOrControl", Control },
        { "Ctrl", Control },
        { "Control", Control },
        { "Shift", Shift },
        { "Alt", Alt },
        { "Option", Alt },
        { "Super", Super },
        { "Meta", Super },
        { "Cmd", Super },
        { "Command", Super },
    } };
    for (const auto& [text, modifier] : names) {
        if (equals_ignoring_case(name, text))
            return modifier;
    }
    return std::nullopt;
}

// GTK names keys after their X keysyms; punctuation and the named keys need those names.
std::optional<std::string> parse_key(std::string_view key)
{
    if (key.empty())
        return std::nullopt;
    if (key.size() == 1) {
        const char c = key.front();
        // Letters are lowered, so "P" and "p" both give "p"; Shift comes from its modifier alone.
        if (g_ascii_isalnum(c))
            return std::string(1, g_ascii_tolower(c));
        static constexpr std::array<std::pair<char, std::string_view>, 12> punctuation { {
            { '[', "bracketleft" },
            { ']', "bracketright" },
            { '-', "minus" },
            { '=', "equal" },
            { ',', "comma" },
            { '.', "period" },
            { '/', "slash" },
            { '\\', "backslash" },
            { ';', "semicolon" },
            { '\'', "apostrophe" },
            { '`', "grave" },
            { '?', "question" },
        } };
        for (const auto& [character, name] : punctuation) {
            if (key.front() == character)
                return std::string(name);
        }
        return std::nullopt;
    }

    // Function keys F1 to F24.
    if (key.size() <= 3 && (key.front() == 'F' || key.front() == 'f')) {
        unsigned number = 0;
        const char* last = key.data() + key.size();
        auto [end, error] = std::from_chars(key.data() + 1, last, number);
        // The whole rest must be the number, with no leading zero: "F5" passes, while "F05", "F1x"
        // and "F25" are refused.
        if (error == std::errc {} && end == last && key[1] != '0' && number >= 1 && number <= 24)
            return "F" + std::to_string(number);
        return std::nullopt;
    }

    static constexpr std::array<std::pair<std::string_view, std::string_view>, 30> named { {
        { "Plus", "plus" },      { "numadd", "KP_Add" },       { "numsub", "KP_Subtract" },
        { "num0", "KP_0" },      { "num1", "KP_1" },           { "num2", "KP_2" },
        { "num3", "KP_3" },      { "num4", "KP_4" },           { "num5", "KP_5" },
        { "num6", "KP_6" },      { "num7", "KP_7" },           { "num8", "KP_8" },
        { "num9", "KP_9" },      { "Space", "space" },         { "Tab", "Tab" },
        { "Enter", "Return" },   { "Return", "Return" },       { "Escape", "Escape" },
        { "Esc", "Escape" },     { "Backspace", "BackSpace" }, { "Delete", "Delete" },
        { "Insert", "Insert" },  { "Home", "Home" },           { "End", "End" },
        { "PageUp", "Page_Up" }, { "PageDown", "Page_Down" },  { "Up", "Up" },
        { "Down", "Down" },      { "Left", "Left" },           { "Right", "Right" },
    } };
    for (const auto& [text, name] : named) {
        if (equals_ignoring_case(key, text))
            return std::string(name);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> to_gtk_accelerator(std::string_view accelerator)
{
    unsigned modifiers = 0;
    for (;;) {
        const auto plus = accelerator.find('+');
        if (plus == std::string_view::npos)
            break;
        // In "Ctrl++" the second round finds an empty part before the "+", which is no modifier,
        // so the plus key has to be written "Plus".
        auto modifier = parse_modifier(accelerator.substr(0, plus));
        if (!modifier)
            return std::nullopt;
        modifiers |= *modifier;
        accelerator.remove_prefix(plus + 1);
    }

    auto key = parse_key(accelerator);
    if (!key)
        return std::nullopt;

    // The order is fixed here, whatever order the text had: "Ctrl+Shift+Z" and "Shift+Ctrl+Z" both
    // give "<Shift><Control>z".
    std::string result;
    if (modifiers & Shift)
        result += "<Shift>";
    if (modifiers & Control)
        result += "<Control>";
    if (modifiers & Alt)
        result += "<Alt>";
    if (modifiers & Super)
        result += "<Super>";
    return result + *key;
}

} // namespace kavetta::platform::gtk
