#include "platform/gtk/web_settings.h"

namespace kavetta::platform::gtk {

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
