#pragma once

// A window's downloads as the backend tells them and shows them: where each stands, how its row looks,
// and the handlers the window asks.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavetta::platform {

class Window;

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

} // namespace kavetta::platform
