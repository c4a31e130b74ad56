#include "platform/gtk/colour_scheme.h"

#include "platform/gtk/gref_ptr.h"

#include <gtk/gtk.h>
#include <utility>

namespace kavetta::platform::gtk {

namespace {

constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* settings_interface = "org.freedesktop.portal.Settings";
constexpr const char* appearance_namespace = "org.freedesktop.appearance";
constexpr const char* colour_scheme_key = "color-scheme";

// The settings portal's colour scheme: 1 asks for dark, 2 for light, 0 says nothing, and GTK's own
// setting (the theme's, the user's settings.ini) stands. Pages take prefers-color-scheme from it.
// The portal's first version wraps the value in one variant more than its second: both are unwrapped.
void apply_colour_scheme(GRefPtr<GVariant> value)
{
    while (value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_VARIANT))
        value = GRefPtr<GVariant>(g_variant_get_variant(value.get()));
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32))
        return;
    const guint32 scheme = g_variant_get_uint32(value.get());
    if (scheme == 1 || scheme == 2)
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", scheme == 1, nullptr);
}

} // namespace

// Asks the desktop's settings portal for its colour scheme without holding up the start, and follows its
// changes. Where no portal answers, GTK's setting stays.
void follow_desktop_colour_scheme()
{
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return;
    g_dbus_connection_signal_subscribe(
        bus, portal_name, settings_interface, "SettingChanged", portal_path, appearance_namespace,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters, gpointer) {
            const char* name_space = nullptr; // NOLINT(misc-const-correctness): written by g_variant_get
            const char* key = nullptr;
            GVariant* value = nullptr;
            g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
            GRefPtr<GVariant> owned(value);
            if (g_strcmp0(key, colour_scheme_key) == 0)
                apply_colour_scheme(std::move(owned));
        },
        nullptr, nullptr);
    g_dbus_connection_call(
        bus, portal_name, portal_path, settings_interface, "Read",
        g_variant_new("(ss)", appearance_namespace, colour_scheme_key), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
        [](GObject* bus, GAsyncResult* result, gpointer) {
            g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
            if (reply)
                apply_colour_scheme(GRefPtr<GVariant>(g_variant_get_child_value(reply, 0)));
        },
        nullptr);
}

} // namespace kavetta::platform::gtk
