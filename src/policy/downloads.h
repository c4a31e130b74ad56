#pragma once

#include "platform/launcher.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kavetta {

// A window's pending downloads: the destination of each download, by its address text, from the
// requested event to the finished event. Each window has its own book.
struct DownloadBook {
    std::map<std::string, std::string> entries;
    std::mutex lock;
};

// Records the proposed destination and lets the download go there unchanged; always true.
bool on_download_requested(DownloadBook& book, const std::string& url, std::string& destination);

// Forgets the download and, when it succeeded and its file can still be found, shows the file selected
// in the file viewer; always true.
bool on_download_finished(DownloadBook& book, platform::FileViewer& file_viewer, const std::string& url,
                          const std::optional<std::string>& path, bool success);

// The user's downloads directory, or the working directory when there is none.
std::string default_download_directory();

// The file name for a name split into stem and extension with the numbering suffix (" (N)" or empty),
// shortened to fit the longest file name the system allows once the web view's intermediate suffix is
// added: the stem is cut first, then the extension's end, never inside a UTF-8 sequence.
std::string fitted_file_name(std::string_view stem, std::string_view numbering, std::string_view extension);

// The destination the shell proposes for a download: the suggested name inside the directory, or the
// first free name "stem (N).extension" when that is taken, each shortened to fit (see fitted_file_name).
// The suggestion is used as a file name only, so the file never lands outside the directory. The name is
// reserved by creating an empty file in its place, which the web view must then be allowed to write
// over; the web view's intermediate name beside it must be free as well, since the web view would write
// through whatever is there: a name counts as taken when either is. Nothing when no name could be reserved
// for any reason but a taken name (no descriptors or memory left, a missing folder): the download must
// then be cancelled, since the name proposed could be another file's.
std::optional<std::string> propose_download_destination(const std::string& directory, std::string suggested_name);

// What a window answers when its web view starts a download: a destination reserved in the directory for
// the suggested name (see propose_download_destination), recorded in the book and let through the
// requested event. Nothing, and no file left behind, when no name could be reserved or the requested
// event refused the download.
std::optional<std::string> reserve_download_destination(DownloadBook& book, const std::string& directory,
                                                        const std::string& url, const std::string& suggested_name);

} // namespace kavetta
