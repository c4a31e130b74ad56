// Runs in every web process. For the top frame of each page it runs that page's own top-frame script
// before any script of the page, and offers the page channel
// window.webkit.messageHandlers.kavetta.postMessage({command, args}), whose messages reach the web view
// that shows the page and whose answers settle the promise the call returned.

#include "platform/gtk/gref_ptr.h"
#include "platform/gtk/page_messages.h"

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <webkit2/webkit-web-extension.h>

namespace messages = kavetta::platform::gtk::page_messages;
using kavetta::platform::gtk::GRefPtr;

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

// Tells the application where the focus is whenever it moves within the frame that has it: in an element
// that takes typing, or not. It runs in a script world of the program's own, which shares the document but
// none of the page's scripts, so that no page can change what it reads; it listens in the capture phase
// at the window, ahead of any listener of the page. A frame that loses the focus to another frame says
// nothing: the frame that gains it speaks.
constexpr char editing_script[] = R"js((function (tell) {
    'use strict';
    const typed = new Set(['text', 'search', 'url', 'tel', 'email', 'password', 'number', 'date', 'datetime-local',
                           'month', 'time', 'week']);
    function takes_typing(element) {
        if (!element)
            return false;
        if (element.isContentEditable)
            return true;
        if (element.localName === 'textarea')
            return !element.readOnly && !element.disabled;
        if (element.localName === 'input')
            return typed.has(element.type) && !element.readOnly && !element.disabled;
        return false;
    }
    // While the focus is in a frame's document, this document's focused element is the frame's element: the
    // frame says where its focus is, and this document, which hears later that its own element lost it,
    // must not say otherwise.
    function check() {
        const element = document.activeElement;
        if (document.hasFocus() && !(element && (element.localName === 'iframe' || element.localName === 'frame')))
            tell(takes_typing(element));
    }
    addEventListener('focusin', check, true);
    addEventListener('focus', check, true);
    // The focus has not reached its next element while it leaves one.
    addEventListener('focusout', () => setTimeout(check, 0), true);
}))js";

// Keeps the form the frame sent last and the button it was sent by, in the program's own script world,
// and offers that world a function that sends it again as it was sent to the address whose sending
// failed; false when the frame no longer holds that form. A form sent by its page's script without a submit
// event is not kept, and cannot be sent again: the form kept is then another, one that the page may have
// sent by a script of its own, and sends to another address.
constexpr char form_script[] = R"js((function () {
    'use strict';
    let sent = null;
    addEventListener('submit', (event) => { sent = { form: event.target, submitter: event.submitter }; }, true);
    function without_fragment(address) {
        try {
            const url = new URL(address);
            url.hash = '';
            return url.href;
        } catch (error) {
            return null;
        }
    }
    globalThis.kavettaResend = function (address) {
        if (!sent || !(sent.form instanceof HTMLFormElement) || !sent.form.isConnected)
            return false;
        const form = sent.form;
        const submitter = sent.submitter && sent.submitter.isConnected && sent.submitter.form === form
            ? sent.submitter
            : null;
        // A button's own formaction sends its form elsewhere than the form's action.
        const action = submitter && submitter.hasAttribute('formaction') ? submitter.formAction : form.action;
        const failed = without_fragment(address);
        if (failed === null || without_fragment(action) !== failed)
            return false;
        if (submitter)
            form.requestSubmit(submitter);
        else
            form.requestSubmit();
        return true;
    };
}))js";

// The page's note of its top frame.
constexpr const char* main_frame_key = "kavetta-main-frame";

// The program's own script world, made with the first frame.
WebKitScriptWorld* editing_world()
{
    static WebKitScriptWorld* world = webkit_script_world_new();
    return world;
}

// Runs an installer script, a function of one argument, with the application's function for it (or of
// none, without one); what the installer returns is of no use, and an exception it throws never reaches
// the page.
void run_installer(JSCContext* context, const char* script, JSCValue* argument)
{
    GRefPtr<JSCValue> install(jsc_context_evaluate(context, script, -1));
    if (jsc_value_is_function(install.get())) {
        GRefPtr<JSCValue> returned(argument
                                       ? jsc_value_function_call(install.get(), JSC_TYPE_VALUE, argument, G_TYPE_NONE)
                                       : jsc_value_function_call(install.get(), G_TYPE_NONE));
    }
    jsc_context_clear_exception(context);
}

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

void tell_editing(gboolean editing, gpointer page_id)
{
    WebKitWebPage* page = webkit_web_extension_get_page(the_extension, GPOINTER_TO_SIZE(page_id));
    if (page)
        webkit_web_page_send_message_to_view(
            page, webkit_user_message_new(messages::editing_message, g_variant_new("(b)", editing)), nullptr, nullptr,
            nullptr);
}

// The program's watch of where the focus is and of the form the frame sent, in its own script world.
void install_page_watch(WebKitWebPage* page, WebKitFrame* frame)
{
    const guint64 page_id = webkit_web_page_get_id(page);
    GRefPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, editing_world()));
    GRefPtr<JSCValue> tell(jsc_value_new_function(context.get(), nullptr, G_CALLBACK(tell_editing),
                                                  GSIZE_TO_POINTER(page_id), nullptr, G_TYPE_NONE, 1, G_TYPE_BOOLEAN));
    run_installer(context.get(), editing_script, tell.get());
    run_installer(context.get(), form_script, nullptr);
    if (!webkit_frame_is_main_frame(frame))
        return;
    // The page's top frame, which the page is asked to send its form from.
    auto* kept = g_new0(GWeakRef, 1);
    g_weak_ref_init(kept, frame);
    g_object_set_data_full(G_OBJECT(page), main_frame_key, kept, [](gpointer data) {
        g_weak_ref_clear(static_cast<GWeakRef*>(data));
        g_free(data);
    });
    // A new document of the top frame has no element with the focus yet. Said here, in order with what
    // the frames say later: the view hears of the document's commit on another way, which a field's
    // focus may overtake.
    tell_editing(FALSE, GSIZE_TO_POINTER(page_id));
}

// Answers Notification.requestPermission() with the permission the frame already has, as the
// Notifications standard asks, and leaves only an undecided one to the engine. The engine refuses every
// request made without the user's activation before the application is asked, so the site's chat and
// rota pages, and the site's own pages framed in them, which ask as they load, were told "denied"
// although their notifications are granted; every other page is still refused, for its permission is
// never granted.
constexpr char notification_script[] = R"js((function () {
    'use strict';
    if (typeof Notification !== 'function' || typeof Notification.requestPermission !== 'function')
        return;
    const ask = Notification.requestPermission;
    Object.defineProperty(Notification, 'requestPermission', {
        configurable: true,
        writable: true,
        value: function requestPermission(callback) {
            const permission = Notification.permission;
            if (permission !== 'granted' && permission !== 'denied')
                return ask.apply(this, arguments);
            if (typeof callback === 'function')
                queueMicrotask(() => callback(permission));
            return Promise.resolve(permission);
        },
    });
})();)js";

void install_notification_answer(JSCContext* context)
{
    GRefPtr<JSCValue> ran(jsc_context_evaluate(context, notification_script, -1));
    jsc_context_clear_exception(context);
}

void install_open_wrapper(JSCContext* context, guint64 page_id)
{
    GRefPtr<JSCValue> tell(jsc_value_new_function(context, nullptr, G_CALLBACK(tell_open), GSIZE_TO_POINTER(page_id),
                                                  nullptr, G_TYPE_NONE, 1, JSC_TYPE_VALUE));
    run_installer(context, open_script, tell.get());
}

// Puts a wrapper in place of the frame's own print(), which asks the web view to print with the calling
// frame's address: the view's print signal does not say which frame asked, and WebKit holds a frame's own
// print back while its page has any request in flight. The frame's own print is never called, so no page
// can take it from the wrapper, and whoever replaces window.print() later still asks through the wrapper.
constexpr char print_script[] = R"js((function (announce) {
    'use strict';
    const wrapper = { print() {
        announce();
    } }.print;
    Object.defineProperty(window, 'print', { value: wrapper, writable: true, enumerable: true, configurable: true });
}))js";

// The frame of the document whose script a function of the application's was made for, as the function's
// own data.
struct DocumentFrame {
    guint64 page_id;
    GWeakRef frame;
};

DocumentFrame* new_document_frame(WebKitWebPage* page, WebKitFrame* frame)
{
    auto* document = new DocumentFrame { webkit_web_page_get_id(page), {} };
    g_weak_ref_init(&document->frame, frame);
    return document;
}

void free_document_frame(gpointer data)
{
    auto* document = static_cast<DocumentFrame*>(data);
    g_weak_ref_clear(&document->frame);
    delete document;
}

// The address of the document a function was made for, as the web process knows it, which no page
// script can change; none when the call comes from another document than the one its frame shows now. A
// page can keep a function of a document its frame has since left (a window's first, empty document, or
// its own child frame's), then send that frame to another address: the function is not the new
// document's.
std::optional<std::string> calling_document_address(const DocumentFrame& document)
{
    GRefPtr<WebKitFrame> frame(static_cast<WebKitFrame*>(g_weak_ref_get(const_cast<GWeakRef*>(&document.frame))));
    if (!frame)
        return std::nullopt;
    GRefPtr<JSCContext> shown(webkit_frame_get_js_context(frame.get()));
    const char* address = webkit_frame_get_uri(frame.get());
    if (shown.get() != jsc_context_get_current() || !address)
        return std::nullopt;
    return address;
}

void announce_print(gpointer data)
{
    const auto* printing = static_cast<DocumentFrame*>(data);
    WebKitWebPage* page = webkit_web_extension_get_page(the_extension, printing->page_id);
    if (!page)
        return;
    // An empty address for the print of a document the frame has left.
    auto address = calling_document_address(*printing);
    webkit_web_page_send_message_to_view(
        page, webkit_user_message_new(messages::print_message, g_variant_new("(s)", address.value_or("").c_str())),
        nullptr, nullptr, nullptr);
}

void install_print_wrapper(JSCContext* context, WebKitWebPage* page, WebKitFrame* frame)
{
    GRefPtr<JSCValue> announce(jsc_value_new_function(context, nullptr, G_CALLBACK(announce_print),
                                                      new_document_frame(page, frame), free_document_frame, G_TYPE_NONE,
                                                      0));
    run_installer(context, print_script, announce.get());
}

struct PendingCall {
    GRefPtr<JSCValue> resolve;
    GRefPtr<JSCValue> reject;
};

double number_argument(JSCValue* message)
{
    if (!jsc_value_is_object(message))
        return NAN;
    GRefPtr<JSCValue> args(jsc_value_object_get_property(message, "args"));
    GRefPtr<JSCValue> factor = jsc_value_is_array(args.get())
        ? GRefPtr<JSCValue>(jsc_value_object_get_property_at_index(args.get(), 0))
        : GRefPtr<JSCValue>::ref(args.get());
    return jsc_value_is_number(factor.get()) ? jsc_value_to_double(factor.get()) : NAN;
}

// The name as the page gave it, a NUL inside it included, so that it is compared whole: a C string would
// end at the first NUL.
GRefPtr<GBytes> command_name(JSCValue* message)
{
    GRefPtr<JSCValue> name(jsc_value_is_object(message) ? jsc_value_object_get_property(message, "command") : nullptr);
    if (!name || !jsc_value_is_string(name.get()))
        return GRefPtr<GBytes>(g_bytes_new(nullptr, 0));
    return GRefPtr<GBytes>(jsc_value_to_string_as_bytes(name.get()));
}

void on_command_answered(GObject* page, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
    GRefPtr<WebKitUserMessage> reply(
        webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, nullptr));
    gboolean done = FALSE;
    JSCContext* context = jsc_value_get_context(call->resolve.get());
    GRefPtr<JSCValue> refusal(jsc_value_new_string(context, "the application did not answer"));
    GVariant* answer = reply ? webkit_user_message_get_parameters(reply.get()) : nullptr;
    if (answer && g_variant_is_of_type(answer, G_VARIANT_TYPE(messages::command_reply_type))) {
        g_autoptr(GVariant) text = nullptr;
        g_variant_get(answer, "(b@ay)", &done, &text);
        GRefPtr<GBytes> bytes(g_variant_get_data_as_bytes(text));
        refusal = GRefPtr<JSCValue>(jsc_value_new_string_from_bytes(context, bytes.get()));
    }
    GRefPtr<JSCValue> nothing(jsc_value_new_null(context));
    GRefPtr<JSCValue> outcome(
        done ? jsc_value_function_call(call->resolve.get(), JSC_TYPE_VALUE, nothing.get(), G_TYPE_NONE)
             : jsc_value_function_call(call->reject.get(), JSC_TYPE_VALUE, refusal.get(), G_TYPE_NONE));
}

void send_command(JSCValue* message, JSCValue* resolve, JSCValue* reject, gpointer data)
{
    const auto* channel = static_cast<DocumentFrame*>(data);
    WebKitWebPage* page = webkit_web_extension_get_page(the_extension, channel->page_id);
    if (!page)
        return;
    GRefPtr<GBytes> command = command_name(message);
    // A channel kept from an earlier document is checked as a page with no address, which nothing is
    // granted to.
    WebKitUserMessage* request = webkit_user_message_new(
        messages::command_message,
        g_variant_new("(@ayds)", g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, command.get(), TRUE),
                      number_argument(message), calling_document_address(*channel).value_or("").c_str()));
    // The call is handed over to the answer's callback, which takes it back.
    auto call = std::make_unique<PendingCall>(
        PendingCall { GRefPtr<JSCValue>::ref(resolve), GRefPtr<JSCValue>::ref(reject) });
    webkit_web_page_send_message_to_view(page, request, nullptr, on_command_answered, call.release());
}

void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    guint64 id = webkit_web_page_get_id(page);
    GRefPtr<JSCContext> owned_context(webkit_frame_get_js_context(frame));
    JSCContext* context = owned_context.get();
    // A frame of the page opens windows for the page as its top frame does, and prints through the
    // wrapper, so that the print check is the calling frame's.
    install_open_wrapper(context, id);
    install_print_wrapper(context, page, frame);
    install_notification_answer(context);
    install_page_watch(page, frame);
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
    GRefPtr<JSCValue> send(jsc_value_new_function(context, nullptr, G_CALLBACK(send_command),
                                                  new_document_frame(page, frame), free_document_frame, G_TYPE_NONE, 3,
                                                  JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE));
    run_installer(context, channel_script, send.get());
}

gboolean on_page_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer)
{
    if (g_strcmp0(webkit_user_message_get_name(message), messages::resend_message) == 0) {
        gboolean resent = FALSE;
        auto* kept = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(page), main_frame_key));
        GRefPtr<WebKitFrame> frame(kept ? static_cast<WebKitFrame*>(g_weak_ref_get(kept)) : nullptr);
        GVariant* parameters = webkit_user_message_get_parameters(message);
        if (frame && parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
            const char* address = nullptr;
            g_variant_get(parameters, "(&s)", &address);
            GRefPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame.get(), editing_world()));
            GRefPtr<JSCValue> resend(jsc_context_get_value(context.get(), "kavettaResend"));
            GRefPtr<JSCValue> sent(jsc_value_is_function(resend.get())
                                       ? jsc_value_function_call(resend.get(), G_TYPE_STRING, address, G_TYPE_NONE)
                                       : nullptr);
            jsc_context_clear_exception(context.get());
            resent = sent && jsc_value_is_boolean(sent.get()) && jsc_value_to_boolean(sent.get());
        }
        webkit_user_message_send_reply(message,
                                       webkit_user_message_new(messages::resend_message, g_variant_new("(b)", resent)));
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
        g_variant_get(data, "(a{ts}&s)", &iter, &opened);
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
