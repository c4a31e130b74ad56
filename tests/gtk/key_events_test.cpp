#include "backend_fixture.h"

#include <gdk/gdkkeysyms.h>
#include <string>

namespace kavetta::platform::gtk::test {
namespace {

// A page that keeps each key it is given, and that is busy for a while with "k" before it answers it, as
// a page is that does work on a key.
constexpr std::string_view keys_page = R"(<!DOCTYPE html><body><script>
var keys = [];
document.addEventListener('keydown', function (event) {
  if (event.key === 'k') for (var end = Date.now() + 400; Date.now() < end;) {}
  keys.push(event.key);
});
</script></body>)";

class GtkKeyEvents : public BackendTest {
protected:
    void SetUp() override
    {
        open_window();
        load_html(keys_page);
        gtk_widget_grab_focus(GTK_WIDGET(window().web_view()));
    }

    // Gives the window a key as the display would: pressed, then released, on the toplevel, which hands
    // it to the widget with the focus.
    void type(guint keyval)
    {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window().gtk_window()));
        GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
        GdkKeymapKey* entries = nullptr;
        gint count = 0;
        gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &entries, &count);
        const guint16 keycode = count > 0 ? static_cast<guint16>(entries[0].keycode) : 0;
        g_free(entries);
        for (GdkEventType type : { GDK_KEY_PRESS, GDK_KEY_RELEASE }) {
            GdkEvent* event = gdk_event_new(type);
            event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window().gtk_window()))));
            event->key.send_event = FALSE;
            // Each event has a time of its own, which is how the window tells a key from its return.
            event->key.time = ++m_time;
            event->key.keyval = keyval;
            event->key.hardware_keycode = keycode;
            gdk_event_set_device(event, keyboard);
            gtk_main_do_event(event);
            gdk_event_free(event);
        }
    }

    std::string page_keys() { return run_javascript_and_wait("keys.join(' ')").value_or("<no answer>"); }

    guint32 m_time = 1000;
};

TEST_F(GtkKeyEvents, KeysThePageLeavesUnhandledDoNotCostItTheNextKey)
{
    type(GDK_KEY_a);
    type(GDK_KEY_b);
    type(GDK_KEY_c);
    EXPECT_TRUE(wait_until([this] { return page_keys() == "a b c"; })) << page_keys();
}

// The web view hands a key its page left unhandled back to the window, and lets the next key it gets pass
// unseen as that key's return. A key whose page is slow to answer may come back after the focus has left
// the view (Ctrl+F opened the find bar in the meantime): it must reach neither the bar nor cost the page
// its next key.
TEST_F(GtkKeyEvents, AKeyAnsweredAfterTheFocusLeftTheViewReachesNoOtherWidgetAndThePageGetsTheNextKey)
{
    type(GDK_KEY_k);
    ASSERT_TRUE(window().find(FindStep::Start));
    GtkWidget* bar_entry = gtk_window_get_focus(window().gtk_window());
    ASSERT_TRUE(GTK_IS_ENTRY(bar_entry)) << "the find bar has not taken the focus";
    // The page answers its keys in order and a script after them, so by the script's answer the key has
    // come back.
    EXPECT_EQ(page_keys(), "k");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(bar_entry)), "") << "the key the page answered late reached the bar";

    gtk_widget_grab_focus(GTK_WIDGET(window().web_view()));
    type(GDK_KEY_x);
    EXPECT_TRUE(wait_until([this] { return page_keys() == "k x"; })) << page_keys();
}

} // namespace
} // namespace kavetta::platform::gtk::test
