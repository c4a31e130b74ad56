#include "platform/gtk/about_dialog.h"

#include "base/translation.h"

#include <string>

namespace kavetta::platform::gtk {

void show_about_dialog(GtkWindow* parent, const AppSettings& settings)
{
    // The logo is the windows' icon: the theme's, drawn at the dialog's size, or the compiled-in one.
    const char* icon_name = gtk_window_get_default_icon_name();
    GList* icons = icon_name ? nullptr : gtk_window_get_default_icon_list();
    const void* logo = icon_name;
    if (icons)
        logo = icons->data;
    // The description is the desktop entry's Comment, translated with it.
    gtk_show_about_dialog(parent, "program-name", g_get_application_name(), "version",
                          version_text(settings.version).c_str(), "comments",
                          g_dgettext(GETTEXT_PACKAGE, std::string(settings.package_description).c_str()),
                          icon_name ? "logo-icon-name" : "logo", logo, nullptr);
    g_list_free(icons);
}

} // namespace kavetta::platform::gtk
