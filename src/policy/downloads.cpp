#include "policy/downloads.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

namespace kavetta {

namespace {

constexpr std::string_view fallback_file_name = "download";

// A suggested name is only ever a file name: a directory part is dropped, and a name that would still
// lead elsewhere (empty, "." or "..") is replaced, so the file cannot land outside the directory.
std::string file_name_only(std::string suggested)
{
    if (auto slash = suggested.rfind('/'); slash != std::string::npos)
        suggested.erase(0, slash + 1);
    // A NUL byte would end the path early for the operating system.
    std::replace(suggested.begin(), suggested.end(), '\0', '_');
    if (suggested.empty() || suggested == "." || suggested == "..")
        return std::string(fallback_file_name);
    return suggested;
}

std::optional<std::string> canonical_path(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    std::string result = resolved;
    std::free(resolved);
    return result;
}

} // namespace

bool on_download_requested(DownloadBook& book, const std::string& url, std::string& destination)
{
    std::lock_guard guard(book.lock);
    book.entries.insert_or_assign(url, destination);
    return true;
}

bool on_download_finished(DownloadBook& book, platform::FileViewer& file_viewer, const std::string& url,
                          const std::optional<std::string>& path, bool success)
{
    std::optional<std::string> remembered;
    {
        std::lock_guard guard(book.lock);
        if (auto entry = book.entries.find(url); entry != book.entries.end()) {
            remembered = std::move(entry->second);
            book.entries.erase(entry);
        }
    }

    const std::optional<std::string>& file = path ? path : remembered;
    if (!success || !file)
        return true;
    if (auto resolved = canonical_path(*file))
        file_viewer.reveal_in_file_viewer(*resolved);
    return true;
}

std::string default_download_directory()
{
    if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD))
        return downloads;
    g_autofree char* working = g_get_current_dir();
    return working;
}

std::optional<std::string> propose_download_destination(const std::string& directory, std::string suggested_name)
{
    std::string name = file_name_only(std::move(suggested_name));
    std::size_t dot = name.find('.');
    std::string stem = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);

    std::string candidate = directory + "/" + name;
    for (std::uint64_t number = 1;; ++number) {
        // Creating the file exclusively both tests that the name is free and claims it, so no other
        // download can be given the same name before the web view starts writing. An entry of any kind
        // counts as taken, a dangling symbolic link included.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // Any failure other than a taken name (no descriptors or memory left, a missing or read-only
        // directory, a name too long) says nothing of whether the name is free, and numbering further
        // would not help.
        if (errno != EEXIST)
            return std::nullopt;
        candidate = directory + "/" + stem + " (" + std::to_string(number) + ")" + extension;
    }
}

std::optional<std::string> reserve_download_destination(DownloadBook& book, const std::string& directory,
                                                        const std::string& url, const std::string& suggested_name)
{
    auto reserved = propose_download_destination(directory, suggested_name);
    // Without a name of its own the download would write over whatever has the name.
    if (!reserved)
        return std::nullopt;
    std::string destination = *reserved;
    on_download_requested(book, url, destination);
    return destination;
}

} // namespace kavetta
