#pragma once

// A server's or a proxy server's request for what proves the user, the question a window asks for it,
// and the user's answer.

#include <cstdint>
#include <string>

namespace kavetta::platform {

// The backend's name for one of its window's sign-in requests, unique among those it holds.
using SignInTicket = std::uint64_t;

// A server, or a proxy server on the way to one, asks through the web view for what proves the user.
struct SignInRequest {
    enum class Kind {
        Password,       // a user name and a password
        Certificate,    // a certificate of the user's, for the connection
        CertificatePin, // the PIN of the token that holds the certificate chosen
    };
    Kind kind = Kind::Password;
    std::string host; // the server's or the proxy server's
    unsigned port = 0;
    bool for_proxy = false;
    // The answer given before was not accepted.
    bool retry = false;
    // Whether the web view can keep a password in the desktop's keyring.
    bool can_keep = false;
    // The address the view shows or is on its way to, the page shown, and whether a load of the top frame
    // is pending, which is then what waits for the answer.
    std::string page_address;
    std::string shown_address;
    bool page_pending = false;
    // Whether another sign-in question of the window is on screen or waits its turn.
    bool another_asked = false;
};

// What a window does when asked for a sign-in: the question it asks, with its words, or an answer of its
// own without a question.
struct SignInQuestion {
    enum class Action {
        Ask,
        // Answer with the certificate the user chose before in this run, without a question.
        AnswerRemembered,
        // Go on without an answer: the server decides what a connection without one may do.
        GoWithout,
        // Ask once the window's other questions have been answered, in turn.
        Wait,
        // Cancel the request without a question, as a question cancelled would.
        Cancel,
    };
    Action action = Action::GoWithout;
    std::string title;
    std::string message;
    // Set for the fields the question has: a user name and password, a PIN, a certificate.
    std::string user_label;
    std::string password_label;
    std::string pin_label;
    // Whether to keep the password in the desktop's keyring; empty when it cannot be kept.
    std::string keep_label;
    // A certificate: one of the desktop's (its smart cards' and tokens'), when it offers any, else the
    // file named; the choice that stands for the file among the desktop's.
    std::string certificate_list_label;
    std::string certificate_file_choice;
    std::string certificate_file_label;
    std::string certificate_password_label;
    // Said in place of the message when the path given is not a certificate file (not a file, or far
    // larger than one), which is then not read.
    std::string certificate_not_a_file;
    std::string accept_label;
    std::string cancel_label;
    // For AnswerRemembered: the choice the user made before (see SignInOutcome::certificate).
    std::string certificate;
    // A script for the page shown while the question is open (the loader page); empty for none.
    std::string page_script;
};

// How the user answered a sign-in question.
struct SignInOutcome {
    bool answered = false; // false: cancelled
    // For a certificate: the one chosen, as the window names it (a PKCS#11 address or a file's path).
    std::string certificate;
};

} // namespace kavetta::platform
