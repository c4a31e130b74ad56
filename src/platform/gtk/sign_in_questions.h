#pragma once

#include "platform/gtk/gref_ptr.h"
#include "platform/sign_in.h"

#include <map>
#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

class Shell;
class WebWindow;
struct SignInPrompt;

// A window's sign-in questions: the engine's requests put to the window's session and carried out as it
// says, the dialog of the question on screen, and the requests that wait their turn, which the session
// hands back in their turn. Requests still waiting when the window closes are cancelled.
class SignInQuestions {
public:
    SignInQuestions(Shell& shell, WebWindow& window);
    ~SignInQuestions();
    SignInQuestions(const SignInQuestions&) = delete;
    SignInQuestions& operator=(const SignInQuestions&) = delete;

    // The engine's request, new or back in its turn.
    void take(WebKitAuthenticationRequest* request);
    void take_in_turn(SignInTicket ticket);

private:
    static SignInTicket ticket_of(WebKitAuthenticationRequest* request);
    void ask(WebKitAuthenticationRequest* request, SignInRequest record, const SignInQuestion& question);
    static void on_response(GtkDialog*, int response, SignInPrompt*);

    Shell& m_shell;
    WebWindow& m_window;
    // The question on screen, if one is, and the ticket of its request.
    GtkWidget* m_dialog = nullptr;
    SignInTicket m_dialog_ticket = 0;
    std::map<SignInTicket, GRefPtr<WebKitAuthenticationRequest>> m_waiting;
};

} // namespace kavetta::platform::gtk
