#include "platform/gtk/web_settings.h"

#include "platform/gtk/gref_ptr.h"

#include "backend_fixture.h"

#include "fake/case_name.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <string>

namespace kavetta::platform::gtk {
namespace {

// What a page's script tries to reach, and the answer it gets once the window's settings are applied.
struct PageAccessCase {
    const char* name;
    // The page's address, which decides what its script may reach.
    const char* base_address;
    // The page's own script, which leaves its answer in `answer`. Run by the page as it loads, it has no
    // user's gesture behind it, as a script the test ran through the view would.
    const char* script;
    const char* refused;

    friend void PrintTo(const PageAccessCase& c, std::ostream* os) { *os << c.script; }
};

class GtkWebSettingsPageAccess : public test::BackendTest, public testing::WithParamInterface<PageAccessCase> {
protected:
    void SetUp() override { open_window(); }
};

TEST_P(GtkWebSettingsPageAccess, APagesScriptReachesNoFileAndNoClipboard)
{
    load_html(std::string("<script>var answer; ") + GetParam().script + "</script>", GetParam().base_address);
    EXPECT_EQ(run_javascript_and_wait("String(answer)"), GetParam().refused);
}

// The answers the same scripts get where the settings grant everything, which the test proves can be
// told apart: a window whose settings were not applied answers them.
TEST_P(GtkWebSettingsPageAccess, ScriptsThatAreRefusedTellTheirRefusal)
{
    g_object_set(webkit_web_view_get_settings(window().web_view()), "allow-file-access-from-file-urls", TRUE,
                 "allow-universal-access-from-file-urls", TRUE, "javascript-can-access-clipboard", TRUE, nullptr);
    load_html(std::string("<script>var answer; ") + GetParam().script + "</script>", GetParam().base_address);
    EXPECT_NE(run_javascript_and_wait("String(answer)"), GetParam().refused);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GtkWebSettingsPageAccess,
    testing::Values(
        PageAccessCase {
            "another_file_from_a_file_page", "file:///tmp/kavetta-page.html",
            "var request = new XMLHttpRequest(); try { request.open('GET', 'file:///etc/hostname', false); "
            "request.send(); answer = 'read ' + request.responseText.length; } catch (e) { answer = "
            "'refused'; }",
            "refused" },
        PageAccessCase { "the_clipboard_from_a_script", "http://127.0.0.1/",
                         "answer = document.execCommand('copy') ? 'copied' : 'refused';", "refused" }),
    fake::CaseName {});

class GtkWebSettingsDeveloperTools : public test::BackendTest { };

TEST_F(GtkWebSettingsDeveloperTools, AWindowsViewHasNone)
{
    open_window();
    EXPECT_FALSE(webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(window().web_view())));
}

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

} // namespace kavetta::platform::gtk
