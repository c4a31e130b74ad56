#include "platform/gtk/extension/page_watch.h"

#include "platform/gtk/extension/frame_scripts.h"
#include "platform/gtk/extension/sign_in_forms.h"
#include "platform/gtk/gref_ptr.h"
#include "platform/gtk/page_messages.h"

namespace kavetta::platform::gtk::extension {

namespace messages = page_messages;

namespace {

// Tells the application where the focus is whenever it moves within the frame that has it: in an element
// that takes typing, or not. It runs in a script world of the program's own, which shares the document but
// none of the page's scripts, so that no page can change what it reads; it listens in the capture phase
// at the window, ahead of any listener of the page. A frame that loses the focus to another frame says
// nothing: the frame that gains it speaks. What takes typing can also change with no focus event: a
// focused field removed, made read-only or disabled, or the document's design mode turned on or off. The
// engine tells no script of those, so the frame looks again after each of the user's presses and whenever
// the document changes while it takes typing, and speaks only when the answer has changed. A field of a
// web component lies in its shadow root, where the document's focused element is the component: the
// focused element is looked for down through the open shadow roots.
constexpr char editing_script[] = R"js((function (tell) {
    'use strict';
    const typed = new Set(['text', 'search', 'url', 'tel', 'email', 'password', 'number', 'date', 'datetime-local',
                           'month', 'time', 'week']);
    function takes_typing(element) {
        if (document.designMode === 'on')
            return true;
        if (!element || !element.isConnected)
            return false;
        if (element.isContentEditable)
            return true;
        if (element.localName === 'textarea')
            return !element.readOnly && !element.disabled;
        if (element.localName === 'input')
            return typed.has(element.type) && !element.readOnly && !element.disabled;
        return false;
    }
    function focused_element() {
        let element = document.activeElement;
        while (element && element.shadowRoot && element.shadowRoot.activeElement)
            element = element.shadowRoot.activeElement;
        return element;
    }
    let told = null;
    const changes = new MutationObserver(() => look_again());
    function say(editing) {
        told = editing;
        tell(editing);
        // While it takes typing, a change to the document may end that.
        if (editing)
            changes.observe(document, { subtree: true, childList: true, attributes: true,
                                        attributeFilter: ['contenteditable', 'readonly', 'disabled', 'type'] });
        else
            changes.disconnect();
    }
    // While the focus is in a frame's document, this document's focused element is the frame's element: the
    // frame says where its focus is, and this document, which hears later that its own element lost it,
    // must not say otherwise.
    function has_focus_itself() {
        const element = focused_element();
        return document.hasFocus() && !(element && (element.localName === 'iframe' || element.localName === 'frame'));
    }
    function check() {
        if (has_focus_itself())
            say(takes_typing(focused_element()));
    }
    function look_again() {
        if (!has_focus_itself())
            return;
        const editing = takes_typing(focused_element());
        if (editing !== told)
            say(editing);
    }
    addEventListener('focusin', check, true);
    addEventListener('focus', check, true);
    // The focus has not reached its next element while it leaves one.
    addEventListener('focusout', () => setTimeout(check, 0), true);
    // The page's own handler of a press runs after this one, and may change what takes typing.
    for (const type of ['keydown', 'keyup', 'mouseup', 'click'])
        addEventListener(type, () => setTimeout(look_again, 0), true);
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

void tell_editing(gboolean editing, gpointer page_id)
{
    WebKitWebPage* page = page_of(GPOINTER_TO_SIZE(page_id));
    if (page)
        webkit_web_page_send_message_to_view(
            page, webkit_user_message_new(messages::editing_message, g_variant_new("(b)", editing)), nullptr, nullptr,
            nullptr);
}

} // namespace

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

namespace {

// The page's top frame, as its first document's watch noted it; none before.
GRefPtr<WebKitFrame> top_frame(WebKitWebPage* page)
{
    auto* kept = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(page), main_frame_key));
    return GRefPtr<WebKitFrame>(kept ? static_cast<WebKitFrame*>(g_weak_ref_get(kept)) : nullptr);
}

} // namespace

bool resend_form(WebKitWebPage* page, const char* address)
{
    GRefPtr<WebKitFrame> frame = top_frame(page);
    if (!frame)
        return false;
    GRefPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame.get(), editing_world()));
    GRefPtr<JSCValue> resend(jsc_context_get_value(context.get(), "kavettaResend"));
    GRefPtr<JSCValue> sent(jsc_value_is_function(resend.get())
                               ? jsc_value_function_call(resend.get(), G_TYPE_STRING, address, G_TYPE_NONE)
                               : nullptr);
    jsc_context_clear_exception(context.get());
    return sent && jsc_value_is_boolean(sent.get()) && jsc_value_to_boolean(sent.get());
}

void watch_sign_ins(WebKitWebPage* page)
{
    watch_sign_in_forms(page, editing_world(), top_frame);
}

void fill_sign_in(WebKitWebPage* page, GVariant* parameters)
{
    fill_sign_in_form(top_frame(page).get(), editing_world(), parameters);
}

} // namespace kavetta::platform::gtk::extension
