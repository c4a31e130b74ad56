#include "platform/gtk/web_settings.h"

#include <string_view>
#include <unistd.h>

namespace kavetta::platform::gtk {

bool renders_in_software(const char* dri_directory)
{
    // Read as Mesa reads it: only a yes sends it to software; any other value leaves it on the GPU.
    if (const char* forced = g_getenv("LIBGL_ALWAYS_SOFTWARE")) {
        for (const char* yes : { "1", "true", "y", "yes" })
            if (g_ascii_strcasecmp(forced, yes) == 0)
                return true;
    }
    g_autoptr(GDir) directory = g_dir_open(dri_directory, 0, nullptr);
    if (!directory)
        return true;
    while (const char* name = g_dir_read_name(directory)) {
        if (!std::string_view(name).starts_with("renderD"))
            continue;
        g_autofree char* node = g_build_filename(dri_directory, name, nullptr);
        if (access(node, R_OK | W_OK) == 0)
            return false;
    }
    return true;
}

void configure_web_context(WebKitWebContext* context)
{
    // Where the machine cannot run the sandbox (no user namespaces), WebKit runs without it by itself.
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    webkit_website_data_manager_set_tls_errors_policy(webkit_web_context_get_website_data_manager(context),
                                                      WEBKIT_TLS_ERRORS_POLICY_FAIL);
}

void configure_web_view_settings(WebKitSettings* settings)
{
    g_object_set(settings, "enable-developer-extras", FALSE, "allow-file-access-from-file-urls", FALSE,
                 "allow-universal-access-from-file-urls", FALSE, "javascript-can-access-clipboard", FALSE, nullptr);
}

} // namespace kavetta::platform::gtk
