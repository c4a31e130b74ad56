// Runs in every web process. For the top frame of each page it runs that page's own top-frame script
// before any script of the page, and offers the page channel
// window.webkit.messageHandlers.kavetta.postMessage({command, args}), whose messages reach the web view
// that shows the page and whose answers settle the promise the call returned.

#include "platform/gtk/extension/frame_scripts.h"
#include "platform/gtk/extension/page_channel.h"
#include "platform/gtk/extension/page_watch.h"
#include "platform/gtk/extension/page_wrappers.h"
#include "platform/gtk/gref_ptr.h"
#include "platform/gtk/page_messages.h"

#include <map>
#include <string>
#include <webkit2/webkit-web-extension.h>

namespace messages = kavetta::platform::gtk::page_messages;
namespace extension = kavetta::platform::gtk::extension;
using kavetta::platform::gtk::GRefPtr;

namespace {

WebKitWebExtension* the_extension = nullptr;
// Written and read on the web process's main thread only.
std::map<guint64, std::string> page_scripts;
std::string pop_up_script;

} // namespace

WebKitWebPage* extension::page_of(guint64 page_id)
{
    return webkit_web_extension_get_page(the_extension, page_id);
}

namespace {

void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    guint64 id = webkit_web_page_get_id(page);
    GRefPtr<JSCContext> owned_context(webkit_frame_get_js_context(frame));
    JSCContext* context = owned_context.get();
    // A frame of the page opens windows for the page as its top frame does, and prints through the
    // wrapper, so that the print check is the calling frame's.
    extension::install_open_wrapper(context, id);
    extension::install_print_wrapper(context, page, frame);
    extension::install_notification_answer(context);
    extension::install_page_watch(page, frame);
    if (!webkit_frame_is_main_frame(frame))
        return;
    // A page the process has not been told about is a pop-up that its opener writes into while the
    // application is still building its window: the opener's script runs on, and the pop-up's own
    // script arrives only after it. It is the script every pop-up gets.
    auto known = page_scripts.find(id);
    const std::string& script = known != page_scripts.end() ? known->second : pop_up_script;
    if (!script.empty()) {
        // The script may throw (a document written into an empty pop-up keeps its window, and with it
        // the object defined before); nothing of that reaches the page.
        GRefPtr<JSCValue> ran(jsc_context_evaluate(context, script.c_str(), static_cast<gssize>(script.size())));
        jsc_context_clear_exception(context);
    }
    extension::install_page_channel(context, page, frame);
}

gboolean on_page_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer)
{
    if (g_strcmp0(webkit_user_message_get_name(message), messages::resend_message) == 0) {
        gboolean resent = FALSE;
        GVariant* parameters = webkit_user_message_get_parameters(message);
        if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
            const char* address = nullptr;
            g_variant_get(parameters, "(&s)", &address);
            resent = extension::resend_form(page, address) ? TRUE : FALSE;
        }
        webkit_user_message_send_reply(message,
                                       webkit_user_message_new(messages::resend_message, g_variant_new("(b)", resent)));
        return TRUE;
    }
    if (g_strcmp0(webkit_user_message_get_name(message), messages::fill_message) == 0) {
        extension::fill_sign_in(page, webkit_user_message_get_parameters(message));
        return TRUE;
    }
    if (g_strcmp0(webkit_user_message_get_name(message), messages::script_message) != 0)
        return FALSE;
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))) {
        const char* script = nullptr;
        const char* opened = nullptr;
        g_variant_get(parameters, "(&s&s)", &script, &opened);
        page_scripts[webkit_web_page_get_id(page)] = script;
        pop_up_script = opened;
    }
    return TRUE;
}

// A page's script goes with the page, so that a process that serves many windows in turn keeps none of
// those that ended. The page cannot be asked its id once it is being finalised, so the id is kept with it.
void forget_page(gpointer id)
{
    page_scripts.erase(*static_cast<const guint64*>(id));
    g_free(id);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer)
{
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
    extension::watch_sign_ins(page);
    const guint64 id = webkit_web_page_get_id(page);
    g_object_set_data_full(G_OBJECT(page), "kavetta-page-id", g_memdup2(&id, sizeof id), forget_page);
}

} // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* user_data)
{
    the_extension = extension;
    auto* data = const_cast<GVariant*>(user_data);
    if (data && g_variant_is_of_type(data, G_VARIANT_TYPE(messages::scripts_type))) {
        g_autoptr(GVariantIter) iter = nullptr;
        const char* opened = nullptr;
        const char* unanswered = nullptr;
        g_variant_get(data, "(a{ts}&s&s)", &iter, &opened, &unanswered);
        extension::set_unanswered_command_text(unanswered);
        guint64 id = 0;
        const char* script = nullptr;
        while (g_variant_iter_next(iter, "{t&s}", &id, &script))
            page_scripts[id] = script;
        pop_up_script = opened;
    }
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                     nullptr);
}
