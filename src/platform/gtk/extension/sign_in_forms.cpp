#include "platform/gtk/extension/sign_in_forms.h"

#include "platform/gtk/gref_ptr.h"
#include "platform/gtk/page_messages.h"

namespace kavetta::platform::gtk::extension {

namespace {

namespace messages = gtk::page_messages;

// The form's user name and its one password, [user, password], or null for a form that is no sign-in:
// none or several filled password fields (a change of password has several), or no user name before the
// password. The user name is the last field for typed text before the password field.
constexpr char read_sign_in_script[] = R"js((function (form) {
    'use strict';
    const inputs = Array.prototype.filter.call(form.elements, (element) => element.localName === 'input');
    const passwords = inputs.filter((element) => element.type === 'password' && element.value !== '');
    if (passwords.length !== 1)
        return null;
    const names = inputs.slice(0, inputs.indexOf(passwords[0]))
        .filter((element) => ['text', 'email', 'tel'].includes(element.type) && element.value !== '');
    if (names.length === 0)
        return null;
    return [names[names.length - 1].value, passwords[0].value];
}))js";

// The first sign-in form's user name field and password field in the document, [user, password], or null
// when it shows none. A form, or the document for fields outside a form, with exactly one password field.
constexpr char find_sign_in_fields_script[] = R"js((function () {
    'use strict';
    const fields = (password) => {
        const owner = password.form;
        const inputs = Array.prototype.filter.call(owner ? owner.elements : document.querySelectorAll('input'),
                                                   (element) => element.localName === 'input');
        if (inputs.filter((element) => element.type === 'password').length !== 1)
            return null;
        const names = inputs.slice(0, inputs.indexOf(password))
            .filter((element) => ['text', 'email', 'tel'].includes(element.type) && !element.disabled && !element.readOnly);
        return names.length === 0 ? null : [names[names.length - 1], password];
    };
    for (const password of document.querySelectorAll('input[type="password"]')) {
        const found = fields(password);
        if (found)
            return found;
    }
    return null;
}))js";

// Runs a function of the script above with its argument in the context, its exceptions kept from the
// page; the function's return value.
GRefPtr<JSCValue> call_script(JSCContext* context, const char* script, JSCValue* argument)
{
    GRefPtr<JSCValue> function(jsc_context_evaluate(context, script, -1));
    GRefPtr<JSCValue> returned;
    if (jsc_value_is_function(function.get()))
        returned = GRefPtr<JSCValue>(
            argument ? jsc_value_function_call(function.get(), JSC_TYPE_VALUE, argument, G_TYPE_NONE)
                     : jsc_value_function_call(function.get(), G_TYPE_NONE));
    jsc_context_clear_exception(context);
    return returned;
}

// The element at the index of an array the scripts above returned.
GRefPtr<JSCValue> item(JSCValue* array, unsigned index)
{
    return GRefPtr<JSCValue>(jsc_value_object_get_property_at_index(array, index));
}

void on_will_submit_form(WebKitWebFormManager*, JSCValue* form, WebKitFrame* source, WebKitFrame* target,
                         WebKitWebPage* page)
{
    // Only a sign-in whose answer the top frame shows can be seen to succeed, and only the top frame's
    // document is the page's own: a frame may be any site's.
    if (!webkit_frame_is_main_frame(source) || !webkit_frame_is_main_frame(target))
        return;
    const char* document = webkit_frame_get_uri(source);
    GRefPtr<JSCValue> sign_in = call_script(jsc_value_get_context(form), read_sign_in_script, form);
    if (!document || !sign_in || !jsc_value_is_array(sign_in.get()))
        return;
    g_autofree char* user = jsc_value_to_string(item(sign_in.get(), 0).get());
    g_autofree char* password = jsc_value_to_string(item(sign_in.get(), 1).get());
    webkit_web_page_send_message_to_view(
        page,
        webkit_user_message_new(messages::sign_in_sent_message,
                                g_variant_new(messages::sign_in_sent_type, document, user, password)),
        nullptr, nullptr, nullptr);
}

// What the page's document-loaded handler needs besides the page.
struct Watch {
    WebKitScriptWorld* world;
    TopFrame top_frame;
};

void on_document_loaded(WebKitWebPage* page, const Watch* watch)
{
    GRefPtr<WebKitFrame> frame = watch->top_frame(page);
    const char* document = frame ? webkit_frame_get_uri(frame.get()) : nullptr;
    if (!document)
        return;
    GRefPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame.get(), watch->world));
    GRefPtr<JSCValue> fields = call_script(context.get(), find_sign_in_fields_script, nullptr);
    if (!fields || !jsc_value_is_array(fields.get()))
        return;
    webkit_web_page_send_message_to_view(
        page, webkit_user_message_new(messages::sign_in_form_message, g_variant_new("(s)", document)), nullptr, nullptr,
        nullptr);
}

} // namespace

void watch_sign_in_forms(WebKitWebPage* page, WebKitScriptWorld* world, TopFrame top_frame)
{
    WebKitWebFormManager* forms = webkit_web_page_get_form_manager(page, world);
    g_signal_connect_object(forms, "will-submit-form", G_CALLBACK(on_will_submit_form), page, G_CONNECT_DEFAULT);
    g_signal_connect_data(
        page, "document-loaded", G_CALLBACK(on_document_loaded), new Watch { world, top_frame },
        [](gpointer watch, GClosure*) { delete static_cast<Watch*>(watch); }, G_CONNECT_DEFAULT);
}

void fill_sign_in_form(WebKitFrame* frame, WebKitScriptWorld* world, GVariant* parameters)
{
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(messages::fill_type)))
        return;
    const char* document = nullptr;
    const char* user = nullptr;
    const char* password = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &document, &user, &password);
    // The page may have gone on to another document, of any origin, since the user was offered the fill.
    if (!frame || g_strcmp0(webkit_frame_get_uri(frame), document) != 0)
        return;
    GRefPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
    GRefPtr<JSCValue> fields = call_script(context.get(), find_sign_in_fields_script, nullptr);
    if (!fields || !jsc_value_is_array(fields.get()))
        return;
    webkit_web_form_manager_input_element_auto_fill(item(fields.get(), 0).get(), user);
    webkit_web_form_manager_input_element_auto_fill(item(fields.get(), 1).get(), password);
}

} // namespace kavetta::platform::gtk::extension
