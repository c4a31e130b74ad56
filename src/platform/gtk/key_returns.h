#pragma once

#include "platform/shell.h"

#include <deque>
#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

class Shell;

// The user's presses in a window, counted by the shell, and the keys its web view hands back. The view
// hands a key its page left unhandled back to the window a second time, and lets the next key it gets
// pass by unseen as that key's return; a returned key is no new press, and one that would reach another
// widget (the focus has left the view, a menu or a modal dialog holds the keyboard) goes back to the
// view instead, so that the view never drops the user's next key.
class KeyReturns {
public:
    KeyReturns(Shell& shell, GtkWindow* window, WebKitWebView* view, GtkWidget* menu_bar);
    ~KeyReturns();
    KeyReturns(const KeyReturns&) = delete;
    KeyReturns& operator=(const KeyReturns&) = delete;

    // A press of the user's in this window, counted by the shell, and the latest one (0 for none). A
    // page's script that still carries the activation of a press in its own window is held to that press:
    // the user's typing in another window gives it nothing more.
    void note_press();
    UserAction last_press() const { return m_last_press; }
    // Whether the page's focus is in an element of it that takes typing, as the page tells.
    void set_page_editing(bool editing) { m_page_editing = editing; }
    // Whether a shortcut that browsers leave to pages goes to the page first: an element of it that takes
    // typing has the focus, and the key being handled is not one the page has handed back unhandled.
    bool page_takes_keys_first() const;

private:
    // What tells one key event from another: the same event delivered twice has the same identity.
    struct KeyEventIdentity {
        GdkEventType type;
        guint32 time;
        guint16 keycode;
        bool operator==(const KeyEventIdentity&) const = default;
    };
    // The view's note of its tracker, for a modal dialog that may outlive the window.
    static constexpr const char* view_key = "kavetta-key-returns";

    // Whether this key event comes a second time, handed back by the web view unhandled.
    bool is_returned(const GdkEventKey* event) const;
    static gboolean on_press(GtkWidget*, GdkEvent*, KeyReturns* self);
    static gboolean on_view_key(GtkWidget*, GdkEventKey*, KeyReturns* self);
    static gboolean on_window_key(GtkWidget*, GdkEventKey*, KeyReturns* self);
    static gboolean hand_back_to_view(GtkWidget*, GdkEventKey*, KeyReturns* self);
    static void on_view_grab_notify(GtkWidget*, gboolean was_grabbed, KeyReturns* self);
    static gboolean on_key_in_grab(GtkWidget*, GdkEventKey*, GObject* view);

    Shell& m_shell;
    GtkWindow* m_window;
    WebKitWebView* m_view;
    // The key events the web view was given and has not handed back, oldest first: the view answers them
    // in order, and hands an unhandled one back to the window.
    std::deque<KeyEventIdentity> m_view_keys;
    bool m_page_editing = false;
    UserAction m_last_press = 0;
};

} // namespace kavetta::platform::gtk
