#pragma once

#include "platform/downloads.h"
#include "platform/page_loads.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kavetta::policy {

// How long a load of a window's page goes on before the window shows its progress, and a download before
// the window shows it: what ends sooner shows nothing.
inline constexpr std::chrono::milliseconds load_progress_delay { 300 };
inline constexpr std::chrono::milliseconds download_indication_delay { 1000 };

// Whether a load of the top frame shows its progress, and after how long. The application's own pages
// have their own look and show none, neither as the page being left (the loader on its way to the site)
// nor as the page being loaded; nor does an empty page.
std::optional<std::chrono::milliseconds> decide_load_progress(const std::string& address,
                                                              const std::string& shown_address);

// What a window does after a load of its top frame failed. A site page that stays shown gets a notice
// with the host and the reason, for a network failure or a certificate that failed the check; the
// loader page is told the reason and shows it itself. A load that another took over, or that the view
// itself ended (a download, a refused response), is no failure and shows nothing. A notice for a load that
// sent a form says the form was not sent; its Try again asks first and has the page, which still holds
// what was typed, send the form again, and a form no page still holds gets no Try again at all.
platform::LoadFailureAnswer answer_load_failure(const platform::LoadFailure& failure_as_reported);

// How a download is shown in the window that started it: nothing in its first moment, then its file name
// and how much has arrived, with a button that cancels it. An ended one stays until its row is closed: a
// saved file with Open (where opening it runs nothing, see may_open_downloaded_file) and Show in Folder;
// a failed one, or one the server refused, says so and why in plain words, with Try again.
// A failure shown after the window that started the download has closed says which page's window it
// came from (by the host, see shown_host; `opener_address` is that window's opener's), since its file name
// is the server's to choose.
platform::DownloadIndication describe_download(const platform::DownloadProgress& progress,
                                               const std::string& opener_address = {});

// How many download rows a window shows at once, below its page: a page that starts many downloads
// must not push the page it shows out of its window, nor grow the window past the screen.
inline constexpr std::size_t download_rows_shown = 3;

// How a window lays out its download rows: at most download_rows_shown at once, and a button that clears
// the rows of ended downloads at once when more than one of them is left to close.
platform::DownloadArea describe_download_area(std::size_t rows, std::size_t ended);

// The window, of those open (by their labels), that shows a download of the window `started_in`: that
// window while it is open, else the main window, else the first other one, so that a failure is told
// after a pop-up that started it has closed. None when no window is open.
std::optional<std::string> download_window(const std::string& started_in, const std::vector<std::string>& open_windows);

// The reasons the loader page's retry block tells, and the events that give it one: the loader page
// listens for them, so both sides name them alike. The first sets the words its retry block shows when
// its timer brings the block up; the second tells an attempt that ended by the user's answer (a sign-in
// cancelled), which nothing more will come of, and brings the block up at once.
inline constexpr std::string_view loader_failure_event = "kavetta-load-failed";
inline constexpr std::string_view loader_stopped_event = "kavetta-load-stopped";
enum class LoaderReason {
    Unreachable,
    Untrusted,
    Expired,
    WrongName,
    NameNotFound,
    ProxyFailed,
    ProxySignInRefused,
    CertificateRequired,
    // A sign-in question is open; the attempt waits for the user's answer, not for the network.
    SigningIn,
    SignInCancelled,
    ProxySignInCancelled,
};
std::string_view loader_reason_name(LoaderReason reason);
enum class LoaderBlock { OnItsTimer, AtOnce };
// The script that tells the loader page the reason for its retry block.
std::string loader_reason_script(LoaderReason reason, LoaderBlock block);
// Whether the address is one of the program's own pages, which tell a failure themselves.
bool is_loader_page(const std::string& address);
// A notice that tells a failed load in these words, whose Try again loads the address again.
platform::Notice failure_notice(std::string message, const std::string& retry_address);

} // namespace kavetta::policy
