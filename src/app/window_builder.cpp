#include "app/window_builder.h"

#include "app/bridge_script.h"
#include "app/carry_out.h"
#include "app/download_files.h"
#include "app/site.h"
#include "app/window_session.h"
#include "platform/local_content.h"
#include "policy/feedback.h"
#include "policy/permissions.h"
#include "policy/popup.h"
#include "policy/sign_in.h"
#include "policy/spelling.h"
#include "policy/texts.h"
#include "policy/window_labels.h"

#include <glib.h>
#include <memory>

namespace kavetta::app {

namespace {

using platform::loader_page_address;
constexpr base::Rgba window_background { 243, 239, 231, 255 };
constexpr base::LogicalSize main_window_size { 1280, 800 };
constexpr base::LogicalSize main_window_minimum_size { 760, 520 };
// A web view has no natural size of its own, so a pop-up that asked for none would be as small as its
// menu bar.
constexpr base::LogicalSize pop_up_window_size { 800, 600 };

} // namespace

base::Result<platform::Window*> build_window(App& app, const std::string& label, const std::string& site_text,
                                             std::optional<platform::NewWindowRequest> request)
{
    const bool is_main_window = !request.has_value();

    platform::WindowOptions options;
    options.label = label;
    // A pop-up that a page opened is filled by the opener's web view; one the user opened for a link
    // loads the link.
    options.start_url = is_main_window ? std::string(loader_page_address)
                                       : (request->configuration ? base::about_blank().href() : request->target);
    options.title = std::string(app.settings.product_name);
    options.top_frame_script = bridge_script(platform::version_text(app.settings.version), site_text);
    options.pop_up_script = bridge_script(platform::version_text(app.settings.version),
                                          policy::pop_up_site_text(app.sites));
    options.background = window_background;

    const policy::WindowKind kind = is_main_window ? policy::WindowKind::Main : policy::WindowKind::PopUp;
    // The page that opened a pop-up owns the empty document the pop-up starts with.
    const std::string opener_address = request ? request->opener_address : std::string();
    options.events = std::make_shared<WindowSession>(app, kind, label, options.start_url, opener_address);
    auto book = std::make_shared<policy::DownloadBook>();
    options.downloads.requested = [book](const std::string& url, const std::string& suggested_name) {
        return reserve_download_destination(*book, default_download_directory(), url, suggested_name);
    };
    options.downloads.finished = [book, &app](const std::string& url, const std::optional<std::string>& path,
                                              bool success, unsigned status) {
        finish_download(*book, app.file_viewer, url, path, success, status);
    };
    options.downloads.offer_chosen = [&app](platform::DownloadIndication::Offer::Kind offer, const std::string& url,
                                            const std::string& file, platform::Window& window) {
        carry_out_download_offer(app.launcher, app.file_viewer, offer, url, file, window);
    };
    options.downloads.progress = [opener_address](const platform::DownloadProgress& progress) {
        return policy::describe_download(progress, opener_address);
    };
    options.downloads.area = policy::describe_download_area;
    options.downloads.shown_in = [label](const std::vector<std::string>& open_windows) {
        return policy::download_window(label, open_windows);
    };
    options.leave_full_screen_label = policy::program_texts.leave_full_screen.translated();
    options.find_bar_names = { policy::program_texts.previous_match, policy::program_texts.next_match,
                               policy::program_texts.close_find_bar };
    std::vector<std::string> locale_names;
    for (const char* const* name = g_get_language_names(); *name; ++name)
        locale_names.emplace_back(*name);
    options.engine = { policy::notification_origins(app.sites), policy::spelling_languages(locale_names) };

    // Pages get no control over the main window; a pop-up may still be closed by its own page or its
    // opener, as sign-in pop-ups close themselves.
    options.page_may_close = !is_main_window;

    if (is_main_window) {
        options.inner_size = main_window_size;
        options.min_inner_size = main_window_minimum_size;
    } else {
        if (request->features) {
            auto requested = policy::parse_window_features(*request->features);
            options.requested_inner_size = requested.size;
            options.position = requested.position;
        }
        options.default_pop_up_size = pop_up_window_size;
        options.configuration = std::move(request->configuration);
    }
    return app.shell.create_window(std::move(options));
}

base::Result<void> setup(App& app)
{
    const base::Url& site = choose_site(app);
    auto window = build_window(app, std::string(policy::main_window_label), site.href(), std::nullopt);
    if (!window)
        return window.error();
    return {};
}

} // namespace kavetta::app
