#include "platform/gtk/web_settings.h"

#include <gtest/gtest.h>

using namespace kavetta::platform::gtk;

namespace {

bool setting(WebKitSettings* settings, const char* name)
{
    gboolean value = TRUE;
    g_object_get(settings, name, &value, nullptr);
    return value;
}

} // namespace

TEST(WebSettings, PagesGetNoDeveloperToolsFileAccessOrClipboard)
{
    WebKitSettings* settings = webkit_settings_new();
    // Start from the opposite of what the application wants, so the test sees the configuration act.
    g_object_set(settings, "enable-developer-extras", TRUE, "allow-file-access-from-file-urls", TRUE,
                 "allow-universal-access-from-file-urls", TRUE, "javascript-can-access-clipboard", TRUE, nullptr);
    configure_web_view_settings(settings);
    for (const char* name : { "enable-developer-extras", "allow-file-access-from-file-urls",
                              "allow-universal-access-from-file-urls", "javascript-can-access-clipboard" })
        EXPECT_FALSE(setting(settings, name)) << name;
    g_object_unref(settings);
}

TEST(WebSettings, WebContentIsSandboxedAndCertificateErrorsFail)
{
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    webkit_website_data_manager_set_tls_errors_policy(data, WEBKIT_TLS_ERRORS_POLICY_IGNORE);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    configure_web_context(context);
    EXPECT_TRUE(webkit_web_context_get_sandbox_enabled(context));
    EXPECT_EQ(webkit_website_data_manager_get_tls_errors_policy(data), WEBKIT_TLS_ERRORS_POLICY_FAIL);
    g_object_unref(context);
    g_object_unref(data);
}
