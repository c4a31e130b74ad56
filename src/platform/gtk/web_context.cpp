#include "platform/gtk/gtk_shell.h"

#include "base/program_folder.h"
#include "platform/gtk/page_messages.h"
#include "platform/gtk/web_settings.h"

// The shell's web context, which every window's view shares: its website data, the program's own
// scheme, the web-process extension and what the engine is set up with.
namespace kavetta::platform::gtk {

WebKitWebContext* Shell::web_context(const EngineSettings& engine)
{
    // Made with the first window, after the site choice has looked at whether the website-data directory
    // exists: WebKit creates that directory as soon as it is configured.
    if (m_context)
        return m_context.get();

    GRefPtr<WebKitWebsiteDataManager> data_manager;
    if (m_dirs.website_data_dir && m_dirs.cache_dir)
        data_manager = GRefPtr<WebKitWebsiteDataManager>(
            webkit_website_data_manager_new("base-data-directory", m_dirs.website_data_dir->c_str(),
                                            "base-cache-directory", m_dirs.cache_dir->c_str(), nullptr));
    else
        data_manager = GRefPtr<WebKitWebsiteDataManager>(webkit_website_data_manager_new_ephemeral());
    m_context = GRefPtr<WebKitWebContext>(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    WebKitWebContext* context = m_context.get();
    configure_web_context(context);

    // WebKitGTK keeps cookies in memory unless told otherwise; staff stay signed in across runs.
    if (m_dirs.website_data_dir && !webkit_website_data_manager_is_ephemeral(data_manager.get())) {
        g_autofree char* cookies = g_build_filename(m_dirs.website_data_dir->c_str(), "cookies.sqlite", nullptr);
        webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context), cookies,
                                                     WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }

    // The sandboxed web process sees only what it is shown: the extension's directory, read-only, by its
    // canonical name, the one the sandbox shows it by.
    std::string extensions = base::beside_program(KAVETTA_WEB_EXTENSIONS_FROM_PROGRAM);
    webkit_web_context_set_web_extensions_directory(context, extensions.c_str());
    webkit_web_context_add_path_to_sandbox(context, extensions.c_str(), TRUE);
    g_signal_connect(context, "initialize-web-extensions", G_CALLBACK(on_initialize_web_extensions), this);
    webkit_web_context_register_uri_scheme(
        context, local_scheme, reinterpret_cast<WebKitURISchemeRequestCallback>(on_app_scheme_request), this, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          local_scheme);
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), this);

    // Pages of these origins find notifications granted without a prompt; every other page's request
    // is refused by each view's permission handler.
    g_autolist(WebKitSecurityOrigin) allowed = nullptr;
    for (const std::string& origin : engine.notification_origins)
        allowed = g_list_prepend(allowed, webkit_security_origin_new_for_uri(origin.c_str()));
    webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);

    // The engine checks with the dictionaries that are installed among these and passes over the others.
    std::vector<const char*> languages;
    for (const std::string& language : engine.spelling_languages)
        languages.push_back(language.c_str());
    languages.push_back(nullptr);
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
    webkit_web_context_set_spell_checking_languages(context, languages.data());
    return context;
}

void Shell::on_app_scheme_request(WebKitURISchemeRequest* request, Shell* shell)
{
    // The creation URL of the requesting view names the origin that may read the answer.
    std::string creation_url;
    if (auto* window = shell->window_for_view(webkit_uri_scheme_request_get_web_view(request)))
        creation_url = window->options().start_url;
    LocalResponse answer = shell->m_services.local_requests(webkit_uri_scheme_request_get_uri(request), creation_url);

    gsize length = answer.body.size();
    GRefPtr<GBytes> bytes(g_bytes_new(answer.body.data(), length));
    GRefPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GRefPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(length)));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    GRefPtr<SoupMessageHeaders> headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    for (const auto& [name, value] : answer.headers)
        soup_message_headers_append(headers.get(), name.c_str(), value.c_str());
    // The response takes over the headers.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void Shell::on_initialize_web_extensions(WebKitWebContext* context, Shell* shell)
{
    GVariantBuilder scripts;
    g_variant_builder_init(&scripts, G_VARIANT_TYPE("a{ts}"));
    for (auto& window : shell->m_windows)
        g_variant_builder_add(&scripts, "{ts}", webkit_web_view_get_page_id(window->web_view()),
                              window->options().top_frame_script.c_str());
    // Every window's pop-up script is the same one.
    const char* pop_up_script = shell->m_windows.empty() ? ""
                                                         : shell->m_windows.front()->options().pop_up_script.c_str();
    webkit_web_context_set_web_extensions_initialization_user_data(
        context,
        g_variant_new(page_messages::scripts_type, &scripts, pop_up_script,
                      shell->texts().application_did_not_answer.c_str()));
}

} // namespace kavetta::platform::gtk
