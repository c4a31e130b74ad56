#include "platform/gtk/gtk_web_window.h"

#include "platform/gtk/gtk_shell.h"

namespace kavetta::platform::gtk {

gboolean WebWindow::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                    WebWindow* self)
{
    LinkMenu offer;
    const char* link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
    if (link)
        offer = self->events().link_menu(link);
    // The items are looked at from the end, so that removing one leaves the positions still to come.
    GList* items = webkit_context_menu_get_items(menu);
    std::optional<guint> open_link_position;
    for (guint position = g_list_length(items); position-- > 0;) {
        auto* item = static_cast<WebKitContextMenuItem*>(g_list_nth_data(items, position));
        switch (webkit_context_menu_item_get_stock_action(item)) {
        case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT: webkit_context_menu_remove(menu, item); break;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
            if (!offer.open_in_new_window) {
                webkit_context_menu_remove(menu, item);
                break;
            }
            g_signal_connect(webkit_context_menu_item_get_gaction(item), "activate",
                             G_CALLBACK(+[](GAction*, GVariant*, WebWindow* self) {
                                 self->m_keys->note_press();
                                 self->events().new_window_link_chosen();
                             }),
                             self);
            break;
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK: open_link_position = position; break;
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
            // The web view starts these downloads with no navigation that could carry the user's press;
            // the choice is the press, as a click on the link would be.
            g_signal_connect(webkit_context_menu_item_get_gaction(item), "activate",
                             G_CALLBACK(+[](GAction*, GVariant*, WebWindow* self) {
                                 self->m_keys->note_press();
                                 self->events().download_chosen(self->m_keys->last_press());
                             }),
                             self);
            break;
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
            if (link && !offer.copy_address_label.empty()) {
                // The web view's own item is labelled "Copy Link Location"; the same copy, under the name
                // GTK programs give it.
                GRefPtr<GSimpleAction> copy(g_simple_action_new("copy-link-address", G_VARIANT_TYPE_STRING));
                g_signal_connect(copy.get(), "activate",
                                 G_CALLBACK(+[](GSimpleAction*, GVariant* target, WebWindow* self) {
                                     (void)self->copy_to_clipboard(g_variant_get_string(target, nullptr));
                                 }),
                                 self);
                webkit_context_menu_insert(menu,
                                           webkit_context_menu_item_new_from_gaction(G_ACTION(copy.get()),
                                                                                     offer.copy_address_label.c_str(),
                                                                                     g_variant_new_string(link)),
                                           static_cast<gint>(position));
                webkit_context_menu_remove(menu, item);
            }
            break;
        default: break;
        }
        items = webkit_context_menu_get_items(menu);
    }
    if (offer.open_in_browser) {
        GRefPtr<GSimpleAction> action(g_simple_action_new("open-link-in-browser", G_VARIANT_TYPE_STRING));
        g_signal_connect(action.get(), "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* target, WebWindow* self) {
                             self->events().open_in_browser(g_variant_get_string(target, nullptr));
                         }),
                         self);
        WebKitContextMenuItem* item = webkit_context_menu_item_new_from_gaction(
            /* Translators: an item of a link's context menu that opens the link in the desktop's web browser. */
            G_ACTION(action.get()), offer.open_in_browser_label.c_str(), g_variant_new_string(link));
        webkit_context_menu_insert(menu, item, open_link_position ? static_cast<gint>(*open_link_position + 1) : 0);
    }
    return FALSE;
}

} // namespace kavetta::platform::gtk
