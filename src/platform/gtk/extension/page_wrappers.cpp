#include "platform/gtk/extension/page_wrappers.h"

#include "platform/gtk/extension/frame_scripts.h"
#include "platform/gtk/gref_ptr.h"
#include "platform/gtk/page_messages.h"

namespace kavetta::platform::gtk::extension {

namespace messages = page_messages;

namespace {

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
    WebKitWebPage* page = page_of(GPOINTER_TO_SIZE(page_id));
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

void announce_print(gpointer data)
{
    const auto* printing = static_cast<DocumentFrame*>(data);
    WebKitWebPage* page = page_of(printing->page_id);
    if (!page)
        return;
    // An empty address for the print of a document the frame has left.
    auto address = calling_document_address(*printing);
    webkit_web_page_send_message_to_view(
        page, webkit_user_message_new(messages::print_message, g_variant_new("(s)", address.value_or("").c_str())),
        nullptr, nullptr, nullptr);
}

} // namespace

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

void install_print_wrapper(JSCContext* context, WebKitWebPage* page, WebKitFrame* frame)
{
    GRefPtr<JSCValue> announce(jsc_value_new_function(context, nullptr, G_CALLBACK(announce_print),
                                                      new_document_frame(page, frame), free_document_frame, G_TYPE_NONE,
                                                      0));
    run_installer(context, print_script, announce.get());
}

} // namespace kavetta::platform::gtk::extension
