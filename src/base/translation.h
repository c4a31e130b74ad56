#pragma once

// The program's words are translated the way GNOME programs translate theirs: gettext, in the text domain
// GETTEXT_PACKAGE, with the English text as the source string, so that an English or C locale shows the
// very text written here. Mark a text with _("...") where it is shown, N_("...") where it is only stored
// (and translate it with _() when it is shown), C_("context", "...") where one English word needs two
// translations, and g_dngettext(GETTEXT_PACKAGE, "...", "...", n) where a number decides the form
// (NP_("...", "...") where the pair is only stored). A sentence keeps its placeholders whole ("%s cannot be reached.")
// and is filled with format_text, so that a translator can put the name where the language wants it. A comment that
// starts "Translators:" just above the text reaches the translator.
#include "kavetta/text_domain.h"

#include <glib/gi18n-lib.h>
#include <string>

// Marks the two English forms of a text whose words follow a number, stored for later ("one download",
// "%u downloads"); g_dngettext picks the translation's form for the number when it is shown.
#define NP_(one, more) one, more

namespace kavetta::base {

// A translated sentence with its placeholders filled in, as printf fills them: a translation may number
// them ("%2$s … %1$s") to change their order, and write a number in the locale's digits ("%Iu").
std::string format_text(const char* format, ...) G_GNUC_PRINTF(1, 2);

// Reads the locale from the environment, as GTK does (LANG, LC_ALL, LC_MESSAGES, LANGUAGE), and binds the
// text domain to the translations in `locale_folder` (relative to the folder that holds the program), in
// UTF-8 whatever the locale's own character set. Called first thing in main, before any text is made.
void start_translation(const char* locale_folder);

} // namespace kavetta::base
