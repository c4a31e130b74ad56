/*
 * Runs installer scripts in a JavaScript context, and keeps a weak note of the frame a function
 * was made for, from which the address of the calling document is worked out.
 */
#include "platform/gtk/extension/frame_scripts.h"

#include "platform/gtk/gref_ptr.h"

namespace kavetta::platform::gtk::extension {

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

DocumentFrame* new_document_frame(WebKitWebPage* page, WebKitFrame* frame)
{
    auto* document = new DocumentFrame { webkit_web_page_get_id(page), {} };
    // The weak reference must stay at the address it was initialised at, so the struct lives on
    // the heap, unmoved, until free_document_frame() clears it.
    g_weak_ref_init(&document->frame, frame);
    return document;
}

void free_document_frame(gpointer data)
{
    auto* document = static_cast<DocumentFrame*>(data);
    g_weak_ref_clear(&document->frame);
    delete document;
}

std::optional<std::string> calling_document_address(const DocumentFrame& document)
{
    GRefPtr<WebKitFrame> frame(static_cast<WebKitFrame*>(g_weak_ref_get(const_cast<GWeakRef*>(&document.frame))));
    if (!frame)
        return std::nullopt;
    GRefPtr<JSCContext> shown(webkit_frame_get_js_context(frame.get()));
    const char* address = webkit_frame_get_uri(frame.get());
    // During a call the current context is the function's own; once the frame shows another
    // document its context differs, and the answer is none.
    if (shown.get() != jsc_context_get_current() || !address)
        return std::nullopt;
    return address;
}

} // namespace kavetta::platform::gtk::extension
