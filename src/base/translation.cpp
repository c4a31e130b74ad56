/*
 * Formats printf-style text into strings and ties the text domain to its translations.
 */
#include "base/translation.h"

#include "base/program_folder.h"

#include <clocale>
#include <cstdarg>

namespace kavetta::base {

std::string format_text(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    g_autofree char* text = g_strdup_vprintf(format, arguments);
    va_end(arguments);
    return text ? text : "";
}

void start_translation(const char* locale_folder)
{
    // Without this call the process stays in the "C" locale, where gettext returns the source
    // strings.
    std::setlocale(LC_ALL, "");
    bindtextdomain(GETTEXT_PACKAGE, beside_program(locale_folder).c_str());
    bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
}

} // namespace kavetta::base
