#pragma once

#include "base/geometry.h"
#include "base/result.h"
#include "platform/window.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavetta::platform {

// The user's presses of a key or a mouse button in the application's windows, numbered from 1 in the
// order they came; 0 for none. What a page does with the user's activation carries the number of the
// press that gave it.
using UserAction = std::uint64_t;

// What the opening web view hands over for the new view (on WebKitGTK, the opener itself, to which the
// new view is related). Opaque to the logic; each backend defines it.
struct WebViewConfiguration;

// What the web view hands over when a page asks for a new window.
struct NewWindowRequest {
    std::string target; // serialized URL; "about:blank" for an empty window
    // The features string of a window.open call that gave one, which alone asks for a geometry; none for
    // a link, a form or a call without features.
    std::optional<std::string> features;
    // None for a window that no page asked for (a link the user opened apart), which loads its target
    // itself.
    std::shared_ptr<WebViewConfiguration> configuration;
    // The press behind the page's request; 0 when it came without the user's activation.
    UserAction user_action = 0;
    // The address of the page that asked, as its view shows it.
    std::string opener_address {};
};

struct NewWindowResponse {
    enum class Kind { Create, Refuse };
    Kind kind = Kind::Refuse;
    Window* window = nullptr; // set for Create
};

// What the web view said went wrong with a download that failed.
enum class DownloadError {
    Other,       // nothing more, or nothing the program tells apart
    Network,     // the connection broke off or could not be made
    Destination, // the file could not be written
};

// Where a download stands, as the window that started it tells it.
struct DownloadProgress {
    std::string destination;               // the file it is saved to
    std::chrono::milliseconds running_for; // since it started
    std::uint64_t received = 0;            // bytes so far
    std::optional<std::uint64_t> expected; // the whole file's size, when the server said it
    bool failed = false;                   // it ended without its file, and not at the user's word
    // The address of the page shown in the window that started it, when it started; and whether that
    // window has closed since, so that another window shows it.
    std::string page_address {};
    bool window_closed {};
    // Whether it has ended with all of what the server sent, saved.
    bool done {};
    // For a failed one, what went wrong; and for one whose file could not be written, the bytes left
    // free where it was going, when known.
    DownloadError error {};
    std::optional<std::uint64_t> free_space {};
    // The server's answer: its HTTP status (0 before one came) and the type it declared.
    unsigned status {};
    std::string mime_type {};
};

// How the window that started a download shows it.
struct DownloadIndication {
    bool shown = false;
    // For one not shown yet: when to ask again, should nothing else happen to it meanwhile.
    std::optional<std::chrono::milliseconds> ask_again_after;
    std::string message;
    std::optional<double> fraction; // the share received, when it is known
    // The row's own button: it cancels a running download, and closes the row of an ended one.
    enum class Action { Cancel, Close };
    Action action = Action::Cancel;
    std::string action_label;
    // Whether the row tells a failure, which it shows as an error; a saved file's is shown as news.
    bool failure {};
    // A sentence after the message that says why a download failed; empty for none.
    std::string detail {};
    // The buttons an ended download offers before the row's own, in order.
    struct Offer {
        enum class Kind { Open, ShowInFolder, TryAgain };
        Kind kind;
        std::string label;
        bool operator==(const Offer&) const = default;
    };
    std::vector<Offer> offers {};
};

// How a window lays out the rows of its downloads, below its page.
struct DownloadArea {
    // The rows seen at once; the others are reached by scrolling, so the page keeps its room.
    std::size_t rows_shown = 0;
    // A button that closes, at once, every row whose download has ended.
    bool offers_clear = false;
    std::string clear_label;
};

// The web view writes a download under its destination's name with this suffix until the download is
// complete, then moves it into place (WebKit's way).
inline constexpr std::string_view download_intermediate_suffix = ".wkdownload";

struct DownloadHandlers {
    // The download's address and the file name the web view suggests for it (empty when it has none). The
    // answer is the destination, reserved for this download, which the web view may write over; nothing
    // cancels the download.
    std::function<std::optional<std::string>(const std::string& url, const std::string& suggested_name)> requested;
    // The download has ended: with its file or not, and the HTTP status the server answered with (0 for
    // none).
    std::function<void(const std::string& url, const std::optional<std::string>& path, bool success, unsigned status)>
        finished;
    // Asked when a download starts, as it moves on and when it ends; the indication of one cancelled from
    // its row goes with it, and the others stay until closed.
    std::function<DownloadIndication(const DownloadProgress& progress)> progress;
    // Which of the open windows, by their labels, shows the download when it is first shown; none when
    // none may.
    std::function<std::optional<std::string>(const std::vector<std::string>& open_windows)> shown_in;
    // How the window lays out its rows, by how many there are and how many of those tell an ended
    // download; asked each time a row comes, changes or goes.
    std::function<DownloadArea(std::size_t rows, std::size_t ended)> area;
    // One of an ended download's offers was chosen in the row the window shows: the download's address,
    // the file it was saved to, and the window, in which Try again downloads the address again.
    std::function<void(DownloadIndication::Offer::Kind offer, const std::string& url, const std::string& file,
                       Window& window)>
        offer_chosen;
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

// What a window asks when the web process behind its view has stopped answering: a message and two
// answers, the first to wait and the second to end the process. The question goes by itself once the
// process answers again; after a wait it comes back if the process still does not answer then.
struct UnresponsiveQuestion {
    std::string message;
    std::string wait_label;
    std::string end_label;
    std::chrono::milliseconds ask_again_after {};
};

// What a window does after a load of its top frame failed; the page shown stays in every case.
struct LoadFailureAnswer {
    std::optional<Notice> notice;
    // A script for the page shown, which tells the failure itself (the loader page); empty for none.
    std::string page_script;
    // An address the window loads again at once, as its second try of an interrupted load.
    std::optional<std::string> load_again;
};

// The response to a navigation, as the web view has it before it does anything with it.
struct Response {
    std::string address;
    unsigned status = 0; // its HTTP status; 0 for none
    // Whether the web view can show its type.
    bool view_can_show = false;
};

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

// What the web view does with the response to a navigation it has started.
enum class ResponseHandling {
    Open,     // its own way: shown, or saved when the response declares itself an attachment
    Download, // saved as a download
    Refuse,   // dropped; the view stays where it was
};

// A command a page asks for through its channel.
struct PageCommand {
    std::string name;
    // The command's one number argument; NaN when the page gave none or something else.
    double argument = 0;
    // The address of the page that asked, as the web view has it; empty when it has none.
    std::string page_address;
};

// What the web view does for a page's command, or for a frame's own print.
struct PageCommandAnswer {
    enum class Action { Print, SetZoom, Refuse };
    Action action = Action::Refuse;
    double zoom_factor = 0;   // for SetZoom: finite and positive
    std::string refusal_text; // for Refuse: what the page's call fails with
};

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

// What a window's context menu offers for a link, besides the web view's own items.
struct LinkMenu {
    // "Open Link in Browser", which hands the address to the desktop.
    bool open_in_browser = false;
    // The web view's own "Open Link in New Window", kept only where a new window would be opened.
    bool open_in_new_window = false;
    // The label of the item that puts the link's address on the clipboard, in place of the web view's.
    std::string copy_address_label;
    // The label of "Open Link in Browser".
    std::string open_in_browser_label;
};

// The parts of a window that F6 moves the keyboard focus between, as GNOME programs move it between panes.
enum class FocusRegion {
    Page,      // the web view
    Notice,    // the word above the page
    FindBar,   // the find bar below it
    Downloads, // the download rows at the bottom
};
enum class FocusDirection { Forward, Backward };

// The bottom corner of the page that the hint naming the link under the pointer stands in: the start of
// the reading direction (the left in English), or the end.
enum class LinkHintSide { Start, End };

// What the web engine is set up with once, by the first window: the same for every window.
struct EngineSettings {
    // The origins ("https://host") whose pages may show desktop notifications without asking; every
    // other page's request is refused.
    std::vector<std::string> notification_origins;
    // The spelling dictionaries to check text fields with ("en_US", "ar"); those not installed are
    // passed over.
    std::vector<std::string> spelling_languages;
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

// The names of the find bar's buttons, which show only their icons: for their tooltips and for assistive
// technology, which would otherwise read out the icons' names ("Up", "Down").
struct FindBarNames {
    std::string previous_match;
    std::string next_match;
    std::string close;
};

class WindowEvents;

struct WindowOptions {
    std::string label;
    std::string title;
    std::string start_url;
    std::optional<base::LogicalSize> inner_size;
    // For a pop-up: the viewport its page asked for, and its window's size, menu bar included, on a side
    // the page did not ask for.
    base::RequestedSize requested_inner_size;
    base::LogicalSize default_pop_up_size;
    std::optional<base::LogicalSize> min_inner_size;
    std::optional<base::LogicalPosition> position;
    base::Rgba background;
    // Runs at the start of every document of the top-level frame, before the page's own scripts.
    std::string top_frame_script;
    // The top-frame script of the pop-up windows that this window's pages open, which an opener may
    // write a document into before the pop-up's own window exists.
    std::string pop_up_script;
    // The window's session, which the window tells its events and which gives it its commands; the
    // window holds it for its life.
    std::shared_ptr<WindowEvents> events;
    DownloadHandlers downloads;
    // The label of the button that leaves the user's full screen.
    std::string leave_full_screen_label;
    // Whether a page's window.close() closes the window: its own page's, or the page that opened it.
    bool page_may_close = false;
    FindBarNames find_bar_names;
    EngineSettings engine;
    // Set for pop-up windows a page opened: the new web view is created from it, and the opener's view
    // loads it. A window without one loads its start address itself.
    std::shared_ptr<WebViewConfiguration> configuration;
};

// The desktop application shell: windows found by label, monitors, and the main thread.
class Shell {
public:
    virtual ~Shell() = default;

    virtual base::Result<Window*> create_window(WindowOptions options) = 0;
    // The application's windows that hold a web view.
    virtual std::vector<Window*> windows() = 0;
    virtual Window* find_window(std::string_view label) = 0;
    virtual base::Result<std::vector<base::Monitor>> monitors() = 0;
    // Carries a task to the main thread; callable from any thread.
    virtual void run_on_main(std::function<void()> task) = 0;
    // Runs a task on the main thread once the delay has passed; called on the main thread.
    virtual void run_later(std::chrono::milliseconds delay, std::function<void()> task) = 0;

    // Called for every newly created window, before it is shown.
    virtual void on_window_created(std::function<void(Window&)> handler) = 0;
    // The application's last event before the process ends.
    virtual void on_exit(std::function<void()> handler) = 0;
};

} // namespace kavetta::platform
