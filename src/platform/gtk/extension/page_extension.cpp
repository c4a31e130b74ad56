// Runs in every web process. For the top frame of each page it runs that page's own top-frame script
// before any script of the page, and offers the page channel
// window.webkit.messageHandlers.kavetta.postMessage({command, args}), whose messages reach the web view
// that shows the page and whose answers settle the promise the call returned.

#include "platform/gtk/page_messages.h"

#include <cmath>
#include <map>
#include <string>
#include <webkit2/webkit-web-extension.h>

namespace messages = kavetta::platform::gtk::page_messages;

namespace {

WebKitWebExtension* the_extension = nullptr;
// Written and read on the web process's main thread only.
std::map<guint64, std::string> page_scripts;
std::string pop_up_script;

// Defines the channel with what the page cannot have touched yet: this runs before the page's scripts.
constexpr char channel_script[] = R"js((function (send) {
    'use strict';
    const OriginalError = Error;
    const OriginalPromise = Promise;
    const kavetta = Object.freeze({
        postMessage(message) {
            return new OriginalPromise((resolve, reject) => send(message, resolve, (text) => reject(new OriginalError(text))));
        }
    });
    Object.defineProperty(window, 'webkit', { value: Object.freeze({ messageHandlers: Object.freeze({ kavetta }) }) });
}))js";

// Tells the application which features string each window.open call of the frame passes, before the call
// and its end after it, so that the window it creates gets the geometry the page asked for and nothing
// else. The wrapper keeps the original's name, length and property flags; a page that tampers with it only
// loses its own geometry.
constexpr char open_script[] = R"js((function (tell) {
    'use strict';
    const descriptor = Object.getOwnPropertyDescriptor(window, 'open');
    if (!descriptor || typeof descriptor.value !== 'function')
        return;
    const open = descriptor.value;
    const apply = Reflect.apply;
    const wrapper = { open() {
        const features = arguments[2];
        tell(features === undefined ? '' : String(features));
        try {
            return apply(open, this, arguments);
        } finally {
            tell(null);
        }
    } }.open;
    Object.defineProperty(window, 'open', { ...descriptor, value: wrapper });
}))js";

void tell_open(JSCValue* features, gpointer page_id)
{
    WebKitWebPage* page = webkit_web_extension_get_page(the_extension, GPOINTER_TO_SIZE(page_id));
    if (!page)
        return;
    WebKitUserMessage* message = nullptr;
    if (jsc_value_is_string(features)) {
        g_autofree char* text = jsc_value_to_string(features);
        message = webkit_user_message_new(messages::open_started_message, g_variant_new("(s)", text));
    } else {
        message = webkit_user_message_new(messages::open_ended_message, nullptr);
    }
    webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
}

void install_open_wrapper(JSCContext* context, guint64 page_id)
{
    JSCValue* install = jsc_context_evaluate(context, open_script, -1);
    JSCValue* tell = jsc_value_new_function(context, nullptr, G_CALLBACK(tell_open), GSIZE_TO_POINTER(page_id), nullptr,
                                            G_TYPE_NONE, 1, JSC_TYPE_VALUE);
    if (jsc_value_is_function(install)) {
        JSCValue* installed = jsc_value_function_call(install, JSC_TYPE_VALUE, tell, G_TYPE_NONE);
        g_clear_object(&installed);
    }
    jsc_context_clear_exception(context);
    g_object_unref(tell);
    g_clear_object(&install);
}

// Puts a wrapper in front of the frame's own print(), which tells the web view the calling frame's address
// before the print and that it is over after: the view's print signal does not say which frame asked.
// The wrapper holds the frame's own print, so whoever replaces window.print() later still prints
// through it.
constexpr char print_script[] = R"js((function (announce) {
    'use strict';
    const print = window.print;
    const frame = window;
    const wrapper = { print() {
        announce(true);
        try {
            return print.call(frame);
        } finally {
            announce(false);
        }
    } }.print;
    Object.defineProperty(window, 'print', { value: wrapper, writable: true, enumerable: true, configurable: true });
}))js";

struct PrintingFrame {
    guint64 page_id;
    GWeakRef frame;
};

void announce_print(gboolean starting, gpointer data)
{
    auto* printing = static_cast<PrintingFrame*>(data);
    WebKitWebPage* page = webkit_web_extension_get_page(the_extension, printing->page_id);
    auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&printing->frame));
    if (page) {
        // The frame's address as the web process knows it, which no page script can change; an empty
        // one when the print is over. A wrapper kept from a document the frame has since left (a page
        // can keep the print of its own child frame's first document, then send that frame to another
        // address) is not the frame's any more: its print is not told as the frame's.
        const char* address = nullptr;
        if (starting && frame) {
            JSCContext* shown = webkit_frame_get_js_context(frame);
            if (shown == jsc_context_get_current())
                address = webkit_frame_get_uri(frame);
            g_object_unref(shown);
        }
        webkit_web_page_send_message_to_view(
            page, webkit_user_message_new(messages::print_message, g_variant_new("(s)", address ? address : "")),
            nullptr, nullptr, nullptr);
    }
    g_clear_object(&frame);
}

void install_print_wrapper(JSCContext* context, WebKitWebPage* page, WebKitFrame* frame)
{
    auto* printing = new PrintingFrame { webkit_web_page_get_id(page), {} };
    g_weak_ref_init(&printing->frame, frame);
    JSCValue* announce = jsc_value_new_function(context, nullptr, G_CALLBACK(announce_print), printing,
                                                +[](gpointer data) {
                                                    auto* printing = static_cast<PrintingFrame*>(data);
                                                    g_weak_ref_clear(&printing->frame);
                                                    delete printing;
                                                },
                                                G_TYPE_NONE, 1, G_TYPE_BOOLEAN);
    JSCValue* install = jsc_context_evaluate(context, print_script, -1);
    if (jsc_value_is_function(install)) {
        JSCValue* installed = jsc_value_function_call(install, JSC_TYPE_VALUE, announce, G_TYPE_NONE);
        g_clear_object(&installed);
    }
    jsc_context_clear_exception(context);
    g_clear_object(&install);
    g_object_unref(announce);
}

struct PendingCall {
    JSCValue* resolve;
    JSCValue* reject;
};

double number_argument(JSCValue* message)
{
    if (!jsc_value_is_object(message))
        return NAN;
    JSCValue* args = jsc_value_object_get_property(message, "args");
    JSCValue* factor = jsc_value_is_array(args) ? jsc_value_object_get_property_at_index(args, 0) : g_object_ref(args);
    double value = jsc_value_is_number(factor) ? jsc_value_to_double(factor) : NAN;
    g_object_unref(factor);
    g_object_unref(args);
    return value;
}

std::string command_name(JSCValue* message)
{
    if (!jsc_value_is_object(message))
        return {};
    JSCValue* name = jsc_value_object_get_property(message, "command");
    std::string text;
    if (jsc_value_is_string(name)) {
        g_autofree char* value = jsc_value_to_string(name);
        text = value;
    }
    g_object_unref(name);
    return text;
}

void on_command_answered(GObject* page, GAsyncResult* result, gpointer data)
{
    auto* call = static_cast<PendingCall*>(data);
    WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, nullptr);
    gboolean done = FALSE;
    const char* refusal = "the application did not answer";
    GVariant* answer = reply ? webkit_user_message_get_parameters(reply) : nullptr;
    if (answer && g_variant_is_of_type(answer, G_VARIANT_TYPE("(bs)")))
        g_variant_get(answer, "(b&s)", &done, &refusal);
    JSCValue* nothing = jsc_value_new_null(jsc_value_get_context(call->resolve));
    JSCValue* outcome = done ? jsc_value_function_call(call->resolve, JSC_TYPE_VALUE, nothing, G_TYPE_NONE)
                             : jsc_value_function_call(call->reject, G_TYPE_STRING, refusal, G_TYPE_NONE);
    g_clear_object(&outcome);
    g_object_unref(nothing);
    g_clear_object(&reply);
    g_object_unref(call->resolve);
    g_object_unref(call->reject);
    delete call;
}

void send_command(JSCValue* message, JSCValue* resolve, JSCValue* reject, gpointer page_id)
{
    WebKitWebPage* page = webkit_web_extension_get_page(the_extension, GPOINTER_TO_SIZE(page_id));
    if (!page)
        return;
    std::string command = command_name(message);
    WebKitUserMessage* request = webkit_user_message_new(
        messages::command_message, g_variant_new("(sd)", command.c_str(), number_argument(message)));
    webkit_web_page_send_message_to_view(page, request, nullptr, on_command_answered,
                                         new PendingCall { JSC_VALUE(g_object_ref(resolve)), JSC_VALUE(g_object_ref(reject)) });
}

void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    guint64 id = webkit_web_page_get_id(page);
    JSCContext* context = webkit_frame_get_js_context(frame);
    // A frame of the page opens windows for the page as its top frame does, and prints through the
    // wrapper, so that the print check is the calling frame's.
    install_open_wrapper(context, id);
    install_print_wrapper(context, page, frame);
    if (!webkit_frame_is_main_frame(frame)) {
        g_object_unref(context);
        return;
    }
    // A page the process has not been told about is a pop-up that its opener writes into while the
    // application is still building its window: the opener's script runs on, and the pop-up's own
    // script arrives only after it. It is the script every pop-up gets.
    auto known = page_scripts.find(id);
    const std::string& script = known != page_scripts.end() ? known->second : pop_up_script;
    if (!script.empty()) {
        // The script may throw (a document written into an empty pop-up keeps its window, and with it
        // the object defined before); nothing of that reaches the page.
        JSCValue* ran = jsc_context_evaluate(context, script.c_str(), static_cast<gssize>(script.size()));
        g_clear_object(&ran);
        jsc_context_clear_exception(context);
    }
    JSCValue* install = jsc_context_evaluate(context, channel_script, -1);
    JSCValue* send = jsc_value_new_function(context, nullptr, G_CALLBACK(send_command), GSIZE_TO_POINTER(id), nullptr,
                                            G_TYPE_NONE, 3, JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
    if (jsc_value_is_function(install)) {
        JSCValue* installed = jsc_value_function_call(install, JSC_TYPE_VALUE, send, G_TYPE_NONE);
        g_clear_object(&installed);
    }
    jsc_context_clear_exception(context);
    g_object_unref(send);
    g_clear_object(&install);
    g_object_unref(context);
}

gboolean on_page_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer)
{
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

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer)
{
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
}

} // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                              const GVariant* user_data)
{
    the_extension = extension;
    auto* data = const_cast<GVariant*>(user_data);
    if (data && g_variant_is_of_type(data, G_VARIANT_TYPE(messages::scripts_type))) {
        GVariantIter* iter = nullptr;
        const char* opened = nullptr;
        g_variant_get(data, "(a{ts}&s)", &iter, &opened);
        guint64 id = 0;
        const char* script = nullptr;
        while (g_variant_iter_next(iter, "{t&s}", &id, &script))
            page_scripts[id] = script;
        g_variant_iter_free(iter);
        pop_up_script = opened;
    }
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                     nullptr);
}
