#include "platform/gtk/sign_in_questions.h"

#include "platform/gtk/desktop_certificates.h"
#include "platform/gtk/gtk_shell.h"
#include "platform/gtk/gtk_web_window.h"

#include <cstdint>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace kavetta::platform::gtk {

// What an open sign-in question keeps: the engine's request it answers, and its fields.
struct SignInPrompt {
    GRefPtr<WebKitAuthenticationRequest> request;
    SignInRequest record;
    SignInQuestions* questions = nullptr;
    GtkWidget* message = nullptr;
    GtkWidget* user = nullptr;
    GtkWidget* password = nullptr;
    GtkWidget* keep = nullptr;
    GtkWidget* pin = nullptr;
    // The desktop's certificates offered, in the order of the list's choices; the file is the last one.
    std::vector<DesktopCertificate> desktop;
    GtkWidget* certificate_list = nullptr;
    GtkWidget* certificate_file = nullptr;
    GtkWidget* certificate_password = nullptr;
    std::string certificate_not_a_file;
};

namespace {

SignInRequest::Kind request_kind(WebKitAuthenticationScheme scheme)
{
    switch (scheme) {
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED: return SignInRequest::Kind::Certificate;
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED: return SignInRequest::Kind::CertificatePin;
    default: return SignInRequest::Kind::Password;
    }
}

GtkWidget* add_field(GtkGrid* grid, int row, const std::string& label_text, bool visible_text)
{
    GtkWidget* label = gtk_label_new_with_mnemonic(label_text.c_str());
    gtk_widget_set_halign(label, GTK_ALIGN_END);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_visibility(GTK_ENTRY(entry), visible_text);
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_widget_set_hexpand(entry, TRUE);
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
    gtk_grid_attach(grid, label, 0, row, 1, 1);
    gtk_grid_attach(grid, entry, 1, row, 1, 1);
    return entry;
}

// A certificate file holds a certificate, its key and its chain: a few kilobytes. GLib reads the file whole
// on the main loop, so a path to anything but a file of about that size is refused before it is read: a
// named pipe would block the read until some program wrote to it, a device or a huge file would be read
// for as long as it lasts, and the window would answer nothing meanwhile.
bool may_be_certificate_file(const std::string& path)
{
    constexpr off_t largest_certificate_file = 1 << 20;
    struct stat status { };
    // A path that names nothing is left to GLib, whose words say why it cannot be opened.
    if (stat(path.c_str(), &status) != 0)
        return true;
    return S_ISREG(status.st_mode) && status.st_size <= largest_certificate_file;
}

const char* entry_text(GtkWidget* entry)
{
    return entry ? gtk_entry_get_text(GTK_ENTRY(entry)) : "";
}

} // namespace

gboolean WebWindow::on_authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, WebWindow* self)
{
    if (self->m_sign_ins)
        self->m_sign_ins->take(request);
    else
        webkit_authentication_request_cancel(request);
    return TRUE;
}

void WebWindow::take_sign_in(SignInTicket ticket)
{
    if (m_sign_ins)
        m_sign_ins->take_in_turn(ticket);
}

SignInQuestions::SignInQuestions(Shell& shell, WebWindow& window) : m_shell(shell), m_window(window)
{
}

SignInQuestions::~SignInQuestions()
{
    for (auto& [ticket, waiting] : m_waiting) {
        g_signal_handlers_disconnect_by_data(waiting.get(), this);
        webkit_authentication_request_cancel(waiting.get());
    }
    if (m_dialog)
        g_signal_handlers_disconnect_by_data(m_dialog, this);
}

SignInTicket SignInQuestions::ticket_of(WebKitAuthenticationRequest* request)
{
    // The request is held for as long as the session knows its ticket.
    return reinterpret_cast<std::uintptr_t>(request);
}

void SignInQuestions::take(WebKitAuthenticationRequest* request)
{
    const char* host = webkit_authentication_request_get_host(request);
    // The page the view shows; the session names the one it is on its way to, when a load is pending.
    const char* uri = webkit_web_view_get_uri(m_window.web_view());
    SignInRequest record { .kind = request_kind(webkit_authentication_request_get_scheme(request)),
                           .host = host ? host : "",
                           .port = webkit_authentication_request_get_port(request),
                           .for_proxy = webkit_authentication_request_is_for_proxy(request) != FALSE,
                           .retry = webkit_authentication_request_is_retry(request) != FALSE,
                           .can_keep = webkit_authentication_request_can_save_credentials(request) != FALSE,
                           .page_address = uri ? uri : "",
                           .shown_address = {},
                           .page_pending = false,
                           .another_asked = false };
    const SignInTicket ticket = ticket_of(request);
    SignInQuestion question = m_window.events().sign_in_requested(record, ticket);
    switch (question.action) {
    case SignInQuestion::Action::GoWithout: webkit_authentication_request_authenticate(request, nullptr); break;
    case SignInQuestion::Action::AnswerRemembered:
        if (GTlsCertificate* certificate = m_shell.remembered_certificate(question.certificate)) {
            WebKitCredential* credential = webkit_credential_new_for_certificate(
                certificate, WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
            webkit_authentication_request_authenticate(request, credential);
            webkit_credential_free(credential);
        } else {
            webkit_authentication_request_authenticate(request, nullptr);
        }
        break;
    case SignInQuestion::Action::Ask: ask(request, std::move(record), question); break;
    case SignInQuestion::Action::Wait:
        // The engine withdraws a request whose load ended otherwise; the session then does not hand it back.
        g_signal_connect(request, "cancelled",
                         G_CALLBACK(+[](WebKitAuthenticationRequest* withdrawn, SignInQuestions* self) {
                             const SignInTicket ticket = ticket_of(withdrawn);
                             g_signal_handlers_disconnect_by_data(withdrawn, self);
                             self->m_waiting.erase(ticket);
                             self->m_window.events().sign_in_withdrawn(ticket);
                         }),
                         this);
        m_waiting.emplace(ticket, GRefPtr<WebKitAuthenticationRequest>::ref(request));
        break;
    case SignInQuestion::Action::Cancel: webkit_authentication_request_cancel(request); break;
    }
}

void SignInQuestions::take_in_turn(SignInTicket ticket)
{
    auto waiting = m_waiting.find(ticket);
    if (waiting == m_waiting.end())
        return;
    GRefPtr<WebKitAuthenticationRequest> request = std::move(waiting->second);
    m_waiting.erase(waiting);
    g_signal_handlers_disconnect_by_data(request.get(), this);
    take(request.get());
}

void SignInQuestions::ask(WebKitAuthenticationRequest* request, SignInRequest record, const SignInQuestion& question)
{
    if (!question.page_script.empty())
        (void)m_window.evaluate_script(question.page_script);
    // A dialog window of its own, above the window that asks: nothing the window draws over its page
    // (the loader's picture) can hide it, and it has the keyboard at once.
    GtkWidget* dialog = gtk_dialog_new_with_buttons(
        question.title.c_str(), m_window.gtk_window(),
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), question.cancel_label.c_str(),
        GTK_RESPONSE_CANCEL, question.accept_label.c_str(), GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    auto prompt = std::make_unique<SignInPrompt>();
    prompt->request = GRefPtr<WebKitAuthenticationRequest>::ref(request);
    prompt->record = std::move(record);
    prompt->questions = this;
    prompt->certificate_not_a_file = question.certificate_not_a_file;

    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_container_set_border_width(GTK_CONTAINER(content), 12);
    gtk_box_set_spacing(GTK_BOX(content), 12);
    prompt->message = gtk_label_new(question.message.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(prompt->message), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(prompt->message), 50);
    gtk_label_set_xalign(GTK_LABEL(prompt->message), 0);
    gtk_box_pack_start(GTK_BOX(content), prompt->message, FALSE, FALSE, 0);
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    gtk_box_pack_start(GTK_BOX(content), grid, FALSE, FALSE, 0);
    int row = 0;
    if (!question.user_label.empty()) {
        prompt->user = add_field(GTK_GRID(grid), row++, question.user_label, true);
        prompt->password = add_field(GTK_GRID(grid), row++, question.password_label, false);
        // What the desktop's keyring keeps for this server comes filled in.
        if (WebKitCredential* proposed = webkit_authentication_request_get_proposed_credential(request)) {
            if (const char* user = webkit_credential_get_username(proposed))
                gtk_entry_set_text(GTK_ENTRY(prompt->user), user);
            if (webkit_credential_has_password(proposed))
                gtk_entry_set_text(GTK_ENTRY(prompt->password), webkit_credential_get_password(proposed));
            webkit_credential_free(proposed);
        }
    }
    if (!question.keep_label.empty()) {
        prompt->keep = gtk_check_button_new_with_label(question.keep_label.c_str());
        gtk_grid_attach(GTK_GRID(grid), prompt->keep, 1, row++, 1, 1);
    }
    if (!question.pin_label.empty())
        prompt->pin = add_field(GTK_GRID(grid), row++, question.pin_label, false);
    if (!question.certificate_file_label.empty()) {
        prompt->desktop = desktop_certificates();
        if (!prompt->desktop.empty()) {
            GtkWidget* label = gtk_label_new(question.certificate_list_label.c_str());
            gtk_widget_set_halign(label, GTK_ALIGN_END);
            prompt->certificate_list = gtk_combo_box_text_new();
            for (const auto& certificate : prompt->desktop)
                gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(prompt->certificate_list), certificate.label.c_str());
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(prompt->certificate_list),
                                           question.certificate_file_choice.c_str());
            gtk_combo_box_set_active(GTK_COMBO_BOX(prompt->certificate_list), 0);
            gtk_label_set_mnemonic_widget(GTK_LABEL(label), prompt->certificate_list);
            gtk_grid_attach(GTK_GRID(grid), label, 0, row, 1, 1);
            gtk_grid_attach(GTK_GRID(grid), prompt->certificate_list, 1, row++, 1, 1);
        }
        prompt->certificate_file = add_field(GTK_GRID(grid), row++, question.certificate_file_label, true);
        prompt->certificate_password = add_field(GTK_GRID(grid), row++, question.certificate_password_label, false);
        if (prompt->certificate_list) {
            // The file's fields count only while the file is the choice.
            auto follow_choice = +[](GtkComboBox* list, SignInPrompt* prompt) {
                const bool file = gtk_combo_box_get_active(list) == static_cast<int>(prompt->desktop.size());
                gtk_widget_set_sensitive(prompt->certificate_file, file);
                gtk_widget_set_sensitive(prompt->certificate_password, file);
            };
            follow_choice(GTK_COMBO_BOX(prompt->certificate_list), prompt.get());
            g_signal_connect(prompt->certificate_list, "changed", G_CALLBACK(follow_choice), prompt.get());
        }
    }

    SignInPrompt* kept = attach_data(dialog, "kavetta-sign-in", std::move(prompt));
    // The engine withdraws its request when the load it belongs to ends otherwise (another navigation,
    // the window closing); the question goes with it.
    g_signal_connect_object(request, "cancelled", G_CALLBACK(gtk_widget_destroy), dialog, G_CONNECT_SWAPPED);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), kept);
    // When the engine withdraws the question, the session is told, and hands back the next request.
    m_dialog = dialog;
    m_dialog_ticket = ticket_of(request);
    g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, SignInQuestions* self) {
                         self->m_dialog = nullptr;
                         self->m_window.events().sign_in_withdrawn(self->m_dialog_ticket);
                     }),
                     this);
    gtk_widget_show_all(dialog);
    // With a certificate of the desktop's already chosen in the list, Return uses it.
    if (kept->certificate_list)
        gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT));
    gtk_window_present(GTK_WINDOW(dialog));
}

void SignInQuestions::on_response(GtkDialog* dialog, int response, SignInPrompt* prompt)
{
    WebKitAuthenticationRequest* request = prompt->request.get();
    SignInOutcome outcome { .answered = response == GTK_RESPONSE_ACCEPT, .certificate = {} };
    WebKitCredential* credential = nullptr;
    if (outcome.answered) {
        switch (prompt->record.kind) {
        case SignInRequest::Kind::Password: {
            // Kept passwords go to the desktop's keyring through the engine's own storage.
            const bool keep = prompt->keep && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(prompt->keep));
            credential = webkit_credential_new(entry_text(prompt->user), entry_text(prompt->password),
                                               keep ? WEBKIT_CREDENTIAL_PERSISTENCE_PERMANENT
                                                    : WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
            break;
        }
        case SignInRequest::Kind::CertificatePin:
            credential = webkit_credential_new_for_certificate_pin(entry_text(prompt->pin),
                                                                   WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
            break;
        case SignInRequest::Kind::Certificate: {
            const int choice = prompt->certificate_list
                ? gtk_combo_box_get_active(GTK_COMBO_BOX(prompt->certificate_list))
                : -1;
            const bool from_desktop = choice >= 0 && choice < static_cast<int>(prompt->desktop.size());
            // A file is named by its path, a token's certificate by its PKCS#11 address.
            const std::string path = from_desktop ? prompt->desktop[static_cast<std::size_t>(choice)].uri
                                                  : std::string(entry_text(prompt->certificate_file));
            if (!from_desktop && !may_be_certificate_file(path)) {
                gtk_label_set_text(GTK_LABEL(prompt->message), prompt->certificate_not_a_file.c_str());
                return;
            }
            g_autoptr(GError) error = nullptr;
            GRefPtr<GTlsCertificate> certificate = from_desktop
                ? load_desktop_certificate(path, &error)
                : GRefPtr<GTlsCertificate>(g_tls_certificate_new_from_file_with_password(
                    path.c_str(), entry_text(prompt->certificate_password), &error));
            if (!certificate) {
                // The question stays, saying what was wrong with the file, so that another can be given.
                gtk_label_set_text(GTK_LABEL(prompt->message), error->message);
                return;
            }
            credential = webkit_credential_new_for_certificate(certificate.get(),
                                                               WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
            outcome.certificate = path;
            prompt->questions->m_shell.remember_certificate(path, std::move(certificate));
            break;
        }
        }
    }
    // The question goes before the engine hears the answer, which may end the load and withdraw the
    // request at once.
    auto held = GRefPtr<WebKitAuthenticationRequest>::ref(request);
    SignInQuestions* questions = prompt->questions;
    const SignInRequest record = prompt->record;
    g_signal_handlers_disconnect_by_data(request, dialog);
    // The session hands back the next request waiting once it has heard this answer, not as the question
    // goes.
    g_signal_handlers_disconnect_by_data(dialog, questions);
    questions->m_dialog = nullptr;
    gtk_widget_destroy(GTK_WIDGET(dialog));
    // A certificate or a PIN not given lets the connection go on without one, and the server's answer is
    // then told; a password question cancelled ends the load.
    if (credential || record.kind != SignInRequest::Kind::Password)
        webkit_authentication_request_authenticate(held.get(), credential);
    else
        webkit_authentication_request_cancel(held.get());
    if (credential)
        webkit_credential_free(credential);
    questions->m_window.events().sign_in_answered(record, outcome);
}

} // namespace kavetta::platform::gtk
