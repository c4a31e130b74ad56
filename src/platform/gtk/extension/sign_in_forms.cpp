#include "platform/gtk/extension/sign_in_forms.h"

#include "platform/gtk/gref_ptr.h"
#include "platform/gtk/page_messages.h"

namespace kavetta::platform::gtk::extension {

namespace {

namespace messages = gtk::page_messages;

// The scripts that read the page's sign-in forms, as an object of two functions sharing their helpers.
// read(form): the sent form's user name, its one password, the password field and the addresses the form
// sends to, [user, password, field, destinations], or null for a form that is no sign-in: none or several
// filled password fields (a change of password has several), or no user name before the password. The user
// name is the last field for typed text before the password field.
// find(): the first sign-in form's user name field and password field in the document and where it sends,
// [user, password, destinations], or null when it shows none. A form, or the document for fields outside a
// form, with exactly one password field.
// fillable(origin): what find() finds, when the document and every address its form sends to are of the
// serialized origin; null otherwise.
constexpr char sign_in_script[] = R"js((function () {
    'use strict';
    // The form's own properties, which no field named after them (an input named "action") can hide.
    const formProperty = (form, name) => Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, name).get.call(form);
    const inputs = (form) => Array.prototype.filter.call(form ? formProperty(form, 'elements') : document.querySelectorAll('input'),
                                                         (element) => element.localName === 'input');
    // Where the form sends what it holds: its action, and that of each of its buttons that names one of its
    // own. Fields outside a form are sent by the page's script alone, from the document.
    const destinations = (form) => {
        if (!form)
            return [document.URL];
        const sent = [formProperty(form, 'action')];
        for (const element of formProperty(form, 'elements')) {
            if ('formAction' in element && element.hasAttribute('formaction'))
                sent.push(element.formAction);
        }
        return sent;
    };
    const read = (form) => {
        const fields = inputs(form);
        const passwords = fields.filter((element) => element.type === 'password' && element.value !== '');
        if (passwords.length !== 1)
            return null;
        const names = fields.slice(0, fields.indexOf(passwords[0]))
            .filter((element) => ['text', 'email', 'tel'].includes(element.type) && element.value !== '');
        if (names.length === 0)
            return null;
        return [names[names.length - 1].value, passwords[0].value, passwords[0], destinations(form)];
    };
    const fieldsOf = (password) => {
        const fields = inputs(password.form);
        if (fields.filter((element) => element.type === 'password').length !== 1)
            return null;
        const names = fields.slice(0, fields.indexOf(password))
            .filter((element) => ['text', 'email', 'tel'].includes(element.type) && !element.disabled && !element.readOnly);
        return names.length === 0 ? null : [names[names.length - 1], password, destinations(password.form)];
    };
    const find = () => {
        for (const password of document.querySelectorAll('input[type="password"]')) {
            const found = fieldsOf(password);
            if (found)
                return found;
        }
        return null;
    };
    const fillable = (origin) => {
        const found = find();
        const of = (address) => new URL(address, document.baseURI).origin === origin;
        return found && of(document.URL) && found[2].every(of) ? found : null;
    };
    return { read, find, fillable };
})())js";

// Runs one function of the script above, by name, with its argument (none when null) in the context, its
// exceptions kept from the page; the function's return value.
GRefPtr<JSCValue> call_script(JSCContext* context, const char* name, JSCValue* argument)
{
    GRefPtr<JSCValue> functions(jsc_context_evaluate(context, sign_in_script, -1));
    GRefPtr<JSCValue> function(
        jsc_value_is_object(functions.get()) ? jsc_value_object_get_property(functions.get(), name) : nullptr);
    GRefPtr<JSCValue> returned;
    if (function && jsc_value_is_function(function.get()))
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

// The texts of an array the scripts above returned, as a string array's builder.
void add_texts(GVariantBuilder* builder, JSCValue* array)
{
    g_variant_builder_init(builder, G_VARIANT_TYPE_STRING_ARRAY);
    if (!jsc_value_is_array(array))
        return;
    GRefPtr<JSCValue> length(jsc_value_object_get_property(array, "length"));
    const auto count = static_cast<unsigned>(jsc_value_to_int32(length.get()));
    for (unsigned index = 0; index < count; ++index) {
        g_autofree char* text = jsc_value_to_string(item(array, index).get());
        g_variant_builder_add(builder, "s", text);
    }
}

void on_will_submit_form(WebKitWebFormManager*, JSCValue* form, WebKitFrame* source, WebKitFrame* target,
                         WebKitWebPage* page)
{
    // Only a sign-in whose answer the top frame shows can be seen to succeed, and only the top frame's
    // document is the page's own: a frame may be any site's.
    if (!webkit_frame_is_main_frame(source) || !webkit_frame_is_main_frame(target))
        return;
    const char* document = webkit_frame_get_uri(source);
    GRefPtr<JSCValue> sign_in = call_script(jsc_value_get_context(form), "read", form);
    if (!document || !sign_in || !jsc_value_is_array(sign_in.get()))
        return;
    g_autofree char* user = jsc_value_to_string(item(sign_in.get(), 0).get());
    g_autofree char* password = jsc_value_to_string(item(sign_in.get(), 1).get());
    const bool typed = webkit_web_form_manager_input_element_is_user_edited(item(sign_in.get(), 2).get());
    GVariantBuilder destinations;
    add_texts(&destinations, item(sign_in.get(), 3).get());
    webkit_web_page_send_message_to_view(page,
                                         webkit_user_message_new(messages::sign_in_sent_message,
                                                                 g_variant_new(messages::sign_in_sent_type, document,
                                                                               &destinations, user, password, typed)),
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
    GRefPtr<JSCValue> fields = call_script(context.get(), "find", nullptr);
    if (!fields || !jsc_value_is_array(fields.get()))
        return;
    GVariantBuilder destinations;
    add_texts(&destinations, item(fields.get(), 2).get());
    webkit_web_page_send_message_to_view(
        page,
        webkit_user_message_new(messages::sign_in_form_message,
                                g_variant_new(messages::sign_in_form_type, document, &destinations)),
        nullptr, nullptr, nullptr);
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
    const char* origin = nullptr;
    const char* user = nullptr;
    const char* password = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &origin, &user, &password);
    if (!frame)
        return;
    // The page may have gone on to a document of another origin since the user was offered the fill, or its
    // script have changed where the form sends: then nothing is filled.
    GRefPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
    GRefPtr<JSCValue> origin_value(jsc_value_new_string(context.get(), origin));
    GRefPtr<JSCValue> fields = call_script(context.get(), "fillable", origin_value.get());
    if (!fields || !jsc_value_is_array(fields.get()))
        return;
    webkit_web_form_manager_input_element_auto_fill(item(fields.get(), 0).get(), user);
    webkit_web_form_manager_input_element_auto_fill(item(fields.get(), 1).get(), password);
}

} // namespace kavetta::platform::gtk::extension
