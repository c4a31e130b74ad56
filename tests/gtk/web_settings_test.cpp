#include "platform/gtk/web_settings.h"

#include "platform/gtk/gref_ptr.h"

#include "fake/case_name.h"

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
                    PageAccessCase { "any_origin_from_file_pages", webkit_settings_get_allow_universal_access_from_file_urls },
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
