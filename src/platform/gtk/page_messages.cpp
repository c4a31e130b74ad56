#include "platform/gtk/gtk_web_window.h"

#include "platform/gtk/page_messages.h"
#include <cmath>

namespace kavetta::platform::gtk {

namespace {

// The one text a page's message carries, (s); the empty text when it carries something else.
const char* text_parameter(GVariant* parameters)
{
    const char* text = "";
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)")))
        g_variant_get(parameters, "(&s)", &text);
    return text;
}

// The sign-in form a message names in its first two members: the document's address and where it sends.
SignInForm sign_in_form(GVariant* parameters)
{
    SignInForm form;
    const char* document = "";
    g_variant_get_child(parameters, 0, "&s", &document);
    form.document_address = document;
    g_autoptr(GVariant) destinations = g_variant_get_child_value(parameters, 1);
    GVariantIter iter;
    g_variant_iter_init(&iter, destinations);
    const char* destination = nullptr;
    while (g_variant_iter_next(&iter, "&s", &destination))
        form.destinations.emplace_back(destination);
    return form;
}

} // namespace

gboolean WebWindow::on_print_requested(WebKitWebView*, WebKitPrintOperation*, WebWindow*)
{
    // A frame's window.print() asks through its wrapper and never reaches WebKit's own print, which WebKit
    // would hold back while the page has any request in flight; one that does went round the wrapper and
    // has no caller to be decided by.
    return TRUE;
}
gboolean WebWindow::on_page_message(WebKitWebView*, WebKitUserMessage* message, WebWindow* self)
{
    const char* name = webkit_user_message_get_name(message);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    // WebKit delivers a page's messages in the order they were sent, and window.open asks for its window
    // in between, so the features string is known when the window is created.
    if (g_strcmp0(name, page_messages::open_started_message) == 0) {
        self->events().window_open_started(text_parameter(parameters));
        return TRUE;
    }
    if (g_strcmp0(name, page_messages::open_ended_message) == 0) {
        self->events().window_open_ended();
        return TRUE;
    }
    if (g_strcmp0(name, page_messages::editing_message) == 0) {
        gboolean editing = FALSE;
        if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)")))
            g_variant_get(parameters, "(b)", &editing);
        self->m_keys->set_page_editing(editing);
        return TRUE;
    }
    if (g_strcmp0(name, page_messages::sign_in_form_message) == 0) {
        if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(page_messages::sign_in_form_type)))
            self->events().sign_in_form_shown(sign_in_form(parameters));
        return TRUE;
    }
    if (g_strcmp0(name, page_messages::sign_in_sent_message) == 0) {
        if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(page_messages::sign_in_sent_type))) {
            const char* user = "";
            const char* password = "";
            gboolean typed = FALSE;
            g_variant_get_child(parameters, 2, "&s", &user);
            g_variant_get_child(parameters, 3, "&s", &password);
            g_variant_get_child(parameters, 4, "b", &typed);
            self->events().sign_in_form_sent(
                { .form = sign_in_form(parameters), .user = user, .password = password, .typed = typed != FALSE });
        }
        return TRUE;
    }
    if (g_strcmp0(name, page_messages::print_message) == 0) {
        // The session decides a frame's print by the address of the frame that called it; an empty one (the
        // print of a document the frame has left) is a print with no caller.
        const char* caller = text_parameter(parameters);
        self->events().page_print(*caller ? std::optional<std::string>(caller) : std::nullopt);
        return TRUE;
    }
    if (g_strcmp0(name, page_messages::command_message) != 0)
        return FALSE;
    // The message arrives on the view whose page sent it, so the check is that window's, and that of the
    // document that made the channel, as its web process has it: what the view shows now may be another.
    std::string command;
    double argument = NAN;
    const char* page_address = "";
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(page_messages::command_message_type))) {
        g_autoptr(GVariant) name = nullptr;
        g_variant_get(parameters, "(@ayd&s)", &name, &argument, &page_address);
        gsize length = 0;
        const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(name, &length, 1));
        command.assign(bytes ? bytes : "", length);
    }
    auto outcome = self->events().page_command({ std::move(command), argument, page_address });
    const std::string refusal = outcome ? std::string() : outcome.error().description;
    webkit_user_message_send_reply(
        message,
        webkit_user_message_new(
            page_messages::command_reply,
            g_variant_new("(b@ay)", outcome.has_value(),
                          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, refusal.data(), refusal.size(), 1))));
    return TRUE;
}

} // namespace kavetta::platform::gtk
