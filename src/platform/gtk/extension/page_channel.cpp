#include "platform/gtk/extension/page_channel.h"

#include "platform/gtk/extension/frame_scripts.h"
#include "platform/gtk/gref_ptr.h"
#include "platform/gtk/page_messages.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace kavetta::platform::gtk::extension {

namespace messages = page_messages;

namespace {

// Written once at the start, and read on the web process's main thread only.
std::string unanswered_command_text;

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
    GRefPtr<JSCValue> refusal(jsc_value_new_string(context, unanswered_command_text.c_str()));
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
    WebKitWebPage* page = page_of(channel->page_id);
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

} // namespace

void set_unanswered_command_text(std::string text)
{
    unanswered_command_text = std::move(text);
}

void install_page_channel(JSCContext* context, WebKitWebPage* page, WebKitFrame* frame)
{
    GRefPtr<JSCValue> send(jsc_value_new_function(context, nullptr, G_CALLBACK(send_command),
                                                  new_document_frame(page, frame), free_document_frame, G_TYPE_NONE, 3,
                                                  JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE));
    run_installer(context, channel_script, send.get());
}

} // namespace kavetta::platform::gtk::extension
