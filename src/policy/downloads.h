#pragma once

#include "platform/shell.h"
#include "policy/page_owner.h"
#include "policy/user_actions.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kavetta::policy {

// A window's pending downloads: the destination of each download, by its address text, from the
// requested event to the finished event. Each window has its own book.
struct DownloadBook {
    std::map<std::string, std::string> entries;
};

// Whether a page may start a download, and whether that spends the user's press. The site's pages and
// the application's own download as they like. Any other page, which a pop-up may show, downloads only at
// a press of the user's, one download per press, as browsers ask before a page's further automatic
// downloads: a page of another origin could otherwise fill the Downloads folder and open the file
// manager for each file.
struct DownloadStart {
    bool allow = false;
    bool spends_press = false;
};
DownloadStart download_start_decision(const Sites& sites, const ShownPage& page, platform::UserAction action,
                                      const UserActions& presses);

// How long the file viewer waits, after a download has finished, for others to finish, so that the files
// of downloads that finish close together are shown together, in one view of the file viewer, never one
// window per file: a page's "download all" finishes its files one after another, each soon after the
// last, for longer than this in all.
inline constexpr std::chrono::milliseconds reveal_gathering_time { 500 };
// The longest the first file of such a run waits to be shown while the others go on finishing.
inline constexpr std::chrono::milliseconds reveal_gathering_limit { 3000 };

// Records the destination a download was let through to.
void record_download(DownloadBook& book, const std::string& url, std::string destination);

// Forgets the download, and says which file it wrote when it succeeded: the path the finished event
// names, else the destination recorded for it; nothing when it failed or no file is known.
std::optional<std::string> finished_download_file(DownloadBook& book, const std::string& url,
                                                  const std::optional<std::string>& path, bool success);

// Whether the server's answer to a download refused it (an HTTP status of 400 or more): what it sent is
// its word of refusal, not the file, though the web view saves it as the file.
bool refused_by_server(unsigned status);

// Whether a downloaded file may be opened from its row with the desktop's program for its type: not one
// that is itself a program or an installer (by its name's extension or the type the server declared),
// which opening would run.
bool may_open_downloaded_file(std::string_view file_name, std::string_view mime_type);

// The file name for a name split into stem and extension with the numbering suffix (" (N)" or empty),
// shortened to fit the longest file name the system allows once the web view's intermediate suffix is
// added: the stem is cut first, then the extension's end, never inside a UTF-8 sequence.
std::string fitted_file_name(std::string_view stem, std::string_view numbering, std::string_view extension);

// The file names a download suggested under a name may be saved as, in the order in which they are
// tried: the suggestion itself, then "stem (N).extension" for N from 1, each shortened to fit (see
// fitted_file_name). The suggestion is used as a file name only (its directory part dropped, a NUL byte
// replaced, a name that would lead elsewhere replaced by "download"), so the file never lands outside the
// directory.
class DownloadNames {
public:
    explicit DownloadNames(std::string suggested_name);
    // The name tried in the given place: 0 is the suggestion, N its Nth numbered copy.
    std::string candidate(std::uint64_t number) const;

private:
    std::string m_stem;
    std::string m_extension;
};

} // namespace kavetta::policy
