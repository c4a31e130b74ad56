#include "platform/gtk/web_settings.h"

#include <glib/gstdio.h>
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

TEST(WebSettings, SoftwareRenderingIsDetectedFromTheRenderNodes)
{
    g_unsetenv("LIBGL_ALWAYS_SOFTWARE");
    g_autofree char* root = g_dir_make_tmp("kavetta-dri-XXXXXX", nullptr);
    ASSERT_NE(root, nullptr);
    g_autofree char* missing = g_build_filename(root, "missing", nullptr);
    EXPECT_TRUE(renders_in_software(missing)) << "no DRI directory at all";
    EXPECT_TRUE(renders_in_software(root)) << "an empty DRI directory";

    // A display controller without a render node (card0) is no GPU the engine can draw with.
    g_autofree char* card = g_build_filename(root, "card0", nullptr);
    ASSERT_TRUE(g_file_set_contents(card, "", 0, nullptr));
    EXPECT_TRUE(renders_in_software(root));
    g_autofree char* node = g_build_filename(root, "renderD128", nullptr);
    ASSERT_TRUE(g_file_set_contents(node, "", 0, nullptr));
    EXPECT_FALSE(renders_in_software(root));

    // Mesa told to draw in software wins over the GPU. Mesa reads the variable as a yes or no, and a
    // value it does not take for yes ("no", a word it does not know) leaves it on the GPU.
    for (const char* value : { "1", "true", "TRUE", "y", "yes", "Yes" }) {
        g_setenv("LIBGL_ALWAYS_SOFTWARE", value, TRUE);
        EXPECT_TRUE(renders_in_software(root)) << value;
    }
    for (const char* value : { "0", "false", "", "n", "no", "NO", "off", "2" }) {
        g_setenv("LIBGL_ALWAYS_SOFTWARE", value, TRUE);
        EXPECT_FALSE(renders_in_software(root)) << value;
    }
    g_unsetenv("LIBGL_ALWAYS_SOFTWARE");
    g_unlink(node);
    g_unlink(card);
    g_rmdir(root);
}
