#include "app/window_builder.h"

#include "app/bridge_script.h"
#include "app/carry_out.h"
#include "app/download_files.h"
#include "app/site.h"
#include "menu/find_status.h"
#include "platform/local_content.h"
#include "policy/feedback.h"
#include "policy/focus_order.h"
#include "policy/full_screen.h"
#include "policy/hand_off.h"
#include "policy/link_menu.h"
#include "policy/navigation.h"
#include "policy/permissions.h"
#include "policy/popup.h"
#include "policy/sign_in.h"
#include "policy/spelling.h"
#include "policy/texts.h"
#include "policy/web_process_recovery.h"
#include "policy/window_labels.h"
#include "policy/window_title.h"

#include <glib.h>
#include <memory>

namespace kavetta {

namespace {

using platform::loader_page_address;
constexpr platform::Rgba window_background { 243, 239, 231, 255 };
constexpr platform::LogicalSize main_window_size { 1280, 800 };
constexpr platform::LogicalSize main_window_minimum_size { 760, 520 };
// A web view has no natural size of its own, so a pop-up that asked for none would be as small as its
// menu bar.
constexpr platform::LogicalSize pop_up_window_size { 800, 600 };

} // namespace

Result<platform::Window*> build_window(App& app, const std::string& label, const std::string& site_text,
                                       std::optional<platform::NewWindowRequest> request)
{
    const bool is_main_window = !request.has_value();

    platform::WindowOptions options;
    options.label = label;
    // A pop-up that a page opened is filled by the opener's web view; one the user opened for a link
    // loads the link.
    options.start_url = is_main_window ? std::string(loader_page_address)
                                       : (request->configuration ? about_blank().href() : request->target);
    options.title = std::string(app.settings.product_name);
    options.top_frame_script = bridge_script(version_text(app.settings.version), site_text);
    options.pop_up_script = bridge_script(version_text(app.settings.version), pop_up_site_text(app.sites));
    options.background = window_background;
    options.is_local_page = [](const std::string& address) { return platform::is_local_page_address(address); };

    const WindowKind kind = is_main_window ? WindowKind::Main : WindowKind::PopUp;
    options.on_navigation = [&app, kind](const std::string& address, platform::NavigationStart start,
                                         platform::UserAction action) {
        // The web view hands over addresses it has already parsed; one that does not read as an
        // absolute URL is refused.
        auto url = Url::parse(address);
        return url && carry_out_navigation_start(app, kind, start, action, *url);
    };
    options.on_response = [](const platform::Response& response) {
        // A response comes only for a navigation that was allowed, so its address has parsed before.
        auto url = Url::parse(response.address);
        return url ? decide_response(*url, response.view_can_show, response.status)
                   : platform::ResponseHandling::Refuse;
    };
    options.on_page_shown = [kind](const std::string& address) {
        auto url = Url::parse(address);
        return !url || top_page_may_stay(kind, *url);
    };
    options.on_new_window = [&app](platform::NewWindowRequest new_window) {
        return handle_new_window(app, std::move(new_window));
    };
    // The page that opened a pop-up owns the empty document the pop-up starts with.
    const std::string opener_address = request ? request->opener_address : std::string();
    options.downloads.allowed = [&app, opener_address](const std::string& page_address, platform::UserAction action) {
        auto start = download_start_decision(app.sites, { .address = page_address, .opener_address = opener_address },
                                             action, app.download_presses);
        if (start.spends_press)
            app.download_presses.spend(action);
        return start.allow;
    };
    auto book = std::make_shared<DownloadBook>();
    options.downloads.requested = [book](const std::string& url, const std::string& suggested_name) {
        return reserve_download_destination(*book, default_download_directory(), url, suggested_name);
    };
    options.downloads.finished = [book, &app](const std::string& url, const std::optional<std::string>& path,
                                              bool success) {
        reveal_finished_download(*book, app.file_viewer, url, path, success);
    };
    options.downloads.progress = [opener_address](const platform::DownloadProgress& progress) {
        return describe_download(progress, opener_address);
    };
    options.downloads.area = describe_download_area;
    options.downloads.shown_in = [label](const std::vector<std::string>& open_windows) {
        return download_window(label, open_windows);
    };
    options.on_load_started = decide_load_progress;
    auto withheld = std::make_shared<WithheldCertificates>();
    options.on_load_failed = [withheld](const platform::LoadFailure& failure) {
        return answer_load_failure(with_certificate_withheld(*withheld, failure));
    };
    options.on_sign_in = [&app, withheld](const platform::SignInRequest& request) {
        auto question = ask_sign_in(app.sites, app.certificate_choices, request);
        if (question.action != platform::SignInQuestion::Action::Ask)
            note_certificate_answer(*withheld, request,
                                    question.action == platform::SignInQuestion::Action::AnswerRemembered);
        return question;
    };
    options.on_sign_in_answered = [&app, withheld](const platform::SignInRequest& request,
                                                   const platform::SignInOutcome& outcome) {
        note_certificate_answer(*withheld, request, outcome.answered);
        return answer_sign_in(app.certificate_choices, request, outcome);
    };
    options.on_page_command = [&app, label](const platform::PageCommand& command) {
        return answer_page_command(app.sites, command, label);
    };
    options.on_page_print = [&app, label](const std::optional<std::string>& caller) {
        return answer_page_print(app.sites, caller, label);
    };
    // A page without a title of its own shows the window's first title, the product name.
    options.on_title_changed = [&app](platform::Window& window, const platform::PageTitle& page) {
        if (auto title = window_title(page, app.settings.product_name))
            (void)window.set_title(*title);
    };
    auto ends = std::make_shared<WebProcessEnds>();
    options.on_web_process_ended = [ends, kind, &app, opener_address](platform::Window& window,
                                                                      platform::WebProcessEnd end) {
        const ShownPage page { .address = window.address(), .opener_address = opener_address };
        Recovery recovery = end == platform::WebProcessEnd::ByProgram
            ? recovery_after_ending(app.sites, kind, page)
            : recovery_after_crash(app.sites, kind, page, *ends, WebProcessEnds::Clock::now());
        switch (recovery) {
        case Recovery::Reload: (void)window.reload(); break;
        case Recovery::ShowLoaderWithRetry: (void)window.load(loader_page_with_retry(loader_page_address)); break;
        case Recovery::GiveUp: break;
        }
    };
    options.page_host = [opener_address](const std::string& shown_address) {
        return shown_host({ .address = shown_address, .opener_address = opener_address });
    };
    options.on_web_process_unresponsive = [&app](const std::vector<std::string>& hosts) {
        return unresponsive_question(hosts, app.settings.product_name);
    };

    auto full_screen_notices = std::make_shared<FullScreenNotices>();
    options.on_page_full_screen = [&app, full_screen_notices, opener_address](const std::string& address) {
        return full_screen_notices->on_enter(app.sites, { .address = address, .opener_address = opener_address },
                                             app.settings.product_name);
    };
    options.on_window_full_screen = [] { return std::optional(window_full_screen_notice()); };
    options.on_full_screen_pointer = shows_leave_bar;
    options.leave_full_screen_label = program_texts.leave_full_screen.translated();

    options.on_find_status = find_status;
    options.find_bar_names = { program_texts.previous_match, program_texts.next_match, program_texts.close_find_bar };
    options.on_link_menu = [&app](const std::string& link) {
        auto url = Url::parse(link);
        return url ? decide_link_menu(app.sites, *url) : platform::LinkMenu {};
    };
    options.on_open_in_browser = [&app](const std::string& link) {
        // Only a link the menu offered to open comes back, so it has parsed before.
        if (auto url = Url::parse(link))
            hand_off(app, *url);
    };
    options.on_move_focus = next_focus_region;
    options.on_link_hovered = [&app, kind](const std::string& link) {
        auto url = Url::parse(link);
        return url ? link_hint(app.sites, kind, *url) : std::string {};
    };
    options.on_link_opened_apart = [&app](const std::string& link, platform::UserAction action) {
        // The web view hands over the link it would have followed, which has parsed before.
        if (auto url = Url::parse(link))
            open_link_apart(app, *url, action);
    };
    options.on_notification_request = [&app](const std::string& page_address) {
        auto page = Url::parse(page_address);
        return page && may_show_notifications(app.sites, *page);
    };
    std::vector<std::string> locale_names;
    for (const char* const* name = g_get_language_names(); *name; ++name)
        locale_names.emplace_back(*name);
    options.engine = { notification_origins(app.sites), spelling_languages(locale_names) };

    // Pages get no control over the main window; a pop-up may still be closed by its own page or its
    // opener, as sign-in pop-ups close themselves.
    options.page_may_close = !is_main_window;

    if (is_main_window) {
        options.inner_size = main_window_size;
        options.min_inner_size = main_window_minimum_size;
    } else {
        if (request->features) {
            auto requested = parse_window_features(*request->features);
            options.requested_inner_size = requested.size;
            options.position = requested.position;
        }
        options.default_pop_up_size = pop_up_window_size;
        options.configuration = std::move(request->configuration);
    }
    return app.shell.create_window(std::move(options));
}

Result<void> setup(App& app)
{
    const Url& site = choose_site(app);
    auto window = build_window(app, std::string(main_window_label), site.href(), std::nullopt);
    if (!window)
        return window.error();
    return {};
}

} // namespace kavetta
