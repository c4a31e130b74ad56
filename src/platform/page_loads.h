#pragma once

// A window's loads of its top frame as the web view tells them: how a navigation started and what its
// response is, why a load failed and what the window does then, the page's title, and the end of the
// web process behind the view.

#include "platform/window.h"

#include <chrono>
#include <optional>
#include <string>

namespace kavetta::platform {

// How a navigation started, as far as the web view can tell. It cannot tell a page script's navigation
// of the top frame from a frame's own, so both are a page's. A server's redirect is started as the
// navigation it redirects was.
enum class NavigationStart {
    User, // a click or key with user activation, in the top frame or inside a frame
    Page, // a page's script or a frame's load, without user activation
    // The program's own: the address a window was told to load, a reload of its page, or a move through
    // its history of pages it showed before. No page of another window can start one of these: another
    // origin may set a window's location but neither reload it nor move it through its history.
    Program,
};

enum class WebProcessEnd { Unexpected, ByProgram };

// The response to a navigation, as the web view has it before it does anything with it.
struct Response {
    std::string address;
    unsigned status = 0; // its HTTP status; 0 for none
    // Whether the web view can show its type.
    bool view_can_show = false;
};

// What the web view does with the response to a navigation it has started.
enum class ResponseHandling {
    Open,     // its own way: shown, or saved when the response declares itself an attachment
    Download, // saved as a download
    Refuse,   // dropped; the view stays where it was
};

// Why a load of a window's top frame failed, in the web view's terms.
enum class LoadFailureCause {
    NoNetwork,         // the network or the host is unreachable, or no name server answers
    NameNotFound,      // the host name does not resolve: the name servers know no such host
    ConnectionRefused, // nothing listens there
    ConnectionLost,    // the connection was reset or closed before the answer
    TimedOut,
    Certificate, // the server's certificate failed the check
    // The server asks for a certificate of the user's, and the load went on without one.
    CertificateRequired,
    // The secure connection broke off for another reason the network told (an alert of the server's).
    SecureConnectionFailed,
    ProxyFailed,        // the proxy server on the way refused the connection, or failed to make it
    ProxySignInRefused, // the proxy server on the way did not accept the sign-in, or got none
    Cancelled,          // another load took over, or the load was stopped
    // The network gave the load up unasked and without a reason, as it does now and then when a request
    // beside it to the same host met a certificate it refused: a second try meets the reason itself.
    Interrupted,
    PolicyChange, // the view itself ended it: it became a download, or its response was refused
    Other,
};

// What is wrong with a certificate that failed the check.
enum class CertificateProblem {
    UnknownAuthority, // not signed by an authority the computer trusts (self-signed, an intercepting proxy)
    Expired,
    NotYetValid,
    WrongName, // issued for another host
    Revoked,
    Insecure, // made with an algorithm too weak to trust
    Other,
};

// What a failed load sent besides its address, which loading the address again would not send.
enum class SentForm {
    None,
    FromPage, // a form of the page still shown, which that page can send again
    Other,    // a form's data that no page still shown holds (sent again by a move through the history)
};

struct LoadFailure {
    std::string address;       // the address whose load failed
    std::string shown_address; // the page still shown; empty when the window has shown none yet
    LoadFailureCause cause = LoadFailureCause::Other;
    CertificateProblem certificate = CertificateProblem::Other; // for Certificate
    // Whether the load asked for the address alone (a GET), so that loading the address again repeats it.
    bool repeatable = false;
    // Whether the load was the window's second try of an interrupted one.
    bool second_try = false;
    // Whether the desktop's proxy settings send the address through a proxy server, which is then what
    // the window's connection went to; told for the failures a proxy server may be behind.
    bool through_proxy = false;
    SentForm form = SentForm::None;
};

// What a window does after a load of its top frame failed; the page shown stays in every case.
struct LoadFailureAnswer {
    std::optional<Notice> notice;
    // A script for the page shown, which tells the failure itself (the loader page); empty for none.
    std::string page_script;
    // An address the window loads again at once, as its second try of an interrupted load.
    std::optional<std::string> load_again;
};

// What the web view tells of the title of a window's page.
struct PageTitle {
    enum class Moment {
        Changed,   // the page's title changed, the web view's clearing of it when a load starts included
        LoadEnded, // a load of the top frame ended
    };
    std::string title; // the page's title now; empty for none
    Moment moment = Moment::Changed;
    // Whether a load of the top frame has started that has not replaced the page shown; when the load
    // ends, whether it ended without replacing it (it failed, or became a download).
    bool page_pending = false;
};

} // namespace kavetta::platform
