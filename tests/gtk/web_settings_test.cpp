#include "platform/gtk/web_settings.h"

#include "platform/gtk/gref_ptr.h"

#include "fake/case_name.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

using namespace kavetta::platform::gtk;

namespace {

// What a page could otherwise reach, read back through the settings' own accessors.
struct PageAccessCase {
    const char* name;
    gboolean (*granted)(WebKitSettings*);

    friend void PrintTo(const PageAccessCase& c, std::ostream* os) { *os << c.name; }
};

class WebSettingsPageAccess : public testing::TestWithParam<PageAccessCase> { };

TEST_P(WebSettingsPageAccess, PagesGetNoDeveloperToolsFileAccessOrClipboard)
{
    // Start from settings that grant everything, so the test sees the configuration act.
    GRefPtr<WebKitSettings> settings(WEBKIT_SETTINGS(webkit_settings_new_with_settings(
        "enable-developer-extras", TRUE, "allow-file-access-from-file-urls", TRUE,
        "allow-universal-access-from-file-urls", TRUE, "javascript-can-access-clipboard", TRUE, nullptr)));
    ASSERT_TRUE(GetParam().granted(settings.get()));
    configure_web_view_settings(settings.get());
    EXPECT_FALSE(GetParam().granted(settings.get()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebSettingsPageAccess,
    testing::Values(PageAccessCase { "developer_tools", webkit_settings_get_enable_developer_extras },
                    PageAccessCase { "files_from_file_pages", webkit_settings_get_allow_file_access_from_file_urls },
                    PageAccessCase { "any_origin_from_file_pages",
                                     webkit_settings_get_allow_universal_access_from_file_urls },
                    PageAccessCase { "clipboard_from_scripts", webkit_settings_get_javascript_can_access_clipboard }),
    kavetta::fake::CaseName {});

} // namespace

TEST(WebSettings, WebContentIsSandboxedAndCertificateErrorsFail)
{
    GRefPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new_ephemeral());
    webkit_website_data_manager_set_tls_errors_policy(data.get(), WEBKIT_TLS_ERRORS_POLICY_IGNORE);
    GRefPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
    configure_web_context(context.get());
    EXPECT_TRUE(webkit_web_context_get_sandbox_enabled(context.get()));
    EXPECT_EQ(webkit_website_data_manager_get_tls_errors_policy(data.get()), WEBKIT_TLS_ERRORS_POLICY_FAIL);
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
