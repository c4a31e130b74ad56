#include "app/bridge_script.h"

#include <glib.h>

#include <cstdio>

namespace kavetta::app {

namespace {

// Characters written as \u{...} although a literal could hold them: the C0 and C1 controls and DEL, what
// GLib counts as not printable (format characters such as the bidirectional overrides and zero-width
// marks, unassigned code points), and the two Unicode line terminators, which older engines refuse inside
// a string literal. Any choice here is safe, since an escape stands for the same character; this one keeps
// every invisible or text-reordering character visible in the script.
bool needs_code_point_escape(gunichar c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 || !g_unichar_isprint(c);
}

void append_code_point_escape(std::string& out, gunichar c)
{
    char escape[16];
    std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
    out += escape;
}

} // namespace

std::string quoted_literal(std::string_view text)
{
    std::string out = "\"";
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (p < end) {
        auto remaining = static_cast<gssize>(end - p);
        // NUL is valid UTF-8 but GLib's decoder refuses it, so it is handled before decoding.
        gunichar c = *p == '\0' ? 0 : g_utf8_get_char_validated(p, remaining);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
            // Bytes that are not UTF-8 cannot stand in script text; each becomes the replacement character.
            out += "\xEF\xBF\xBD";
            ++p;
            continue;
        }
        const char* next = c == 0 ? p + 1 : g_utf8_next_char(p);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case 0:
            // "\0" followed by a digit would read as a legacy octal escape, which strict code refuses.
            if (next < end && g_ascii_isdigit(*next))
                append_code_point_escape(out, 0);
            else
                out += "\\0";
            break;
        default:
            if (needs_code_point_escape(c))
                append_code_point_escape(out, c);
            else
                out.append(p, next);
        }
        p = next;
    }
    return out + "\"";
}

std::string bridge_script(std::string_view version_text, std::string_view site_text)
{
    return "Object.defineProperty(window, 'kavettaDesktop', { value: Object.freeze({ version: "
        + quoted_literal(version_text) + ", site: " + quoted_literal(site_text) + ", moves: true }) });";
}

} // namespace kavetta::app
