#include "policy/downloads.h"

#include "platform/shell.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavetta {

namespace {

constexpr std::string_view fallback_file_name = "download";
// The longest file name Linux file systems take, in bytes.
constexpr std::size_t max_file_name_bytes = 255;

// The longest start of the text that ends on a UTF-8 character's boundary and is at most that long.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return text.substr(0, bytes);
}

// Creates an empty file of this process's own at the path, never through a link. False with errno set
// when it cannot.
bool create_exclusively(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Reserves the name when the web view's intermediate name beside it is free too. False with errno set
// when either is taken (EEXIST) or cannot be had; nothing is left behind then. The web view creates the
// intermediate file itself, exclusively when nothing is there; over an entry that is there it writes
// through a link and keeps the entry as a backup, so the intermediate name is only checked, not taken.
bool reserve_name(const std::string& path)
{
    if (!create_exclusively(path))
        return false;
    struct stat status { };
    const std::string intermediate = path + std::string(platform::download_intermediate_suffix);
    const bool taken = ::lstat(intermediate.c_str(), &status) == 0;
    if (!taken && errno == ENOENT)
        return true;
    const int error = taken ? EEXIST : errno;
    ::unlink(path.c_str());
    errno = error;
    return false;
}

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
    // What the download wrote is a file of its own; a link in its place leads somewhere else, which is
    // not shown.
    struct stat status { };
    if (::lstat(file->c_str(), &status) != 0 || !S_ISREG(status.st_mode))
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

std::string fitted_file_name(std::string_view stem, std::string_view numbering, std::string_view extension)
{
    const std::size_t room = max_file_name_bytes - platform::download_intermediate_suffix.size() - numbering.size();
    if (stem.size() + extension.size() > room) {
        const std::size_t stem_room = extension.size() < room ? room - extension.size() : 0;
        stem = utf8_prefix(stem, stem_room);
        extension = utf8_prefix(extension, room - stem.size());
    }
    std::string name(stem);
    name.append(numbering).append(extension);
    return name;
}

std::optional<std::string> propose_download_destination(const std::string& directory, std::string suggested_name)
{
    std::string name = file_name_only(std::move(suggested_name));
    std::size_t dot = name.find('.');
    std::string stem = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);

    std::string candidate = directory + "/" + fitted_file_name(stem, "", extension);
    for (std::uint64_t number = 1;; ++number) {
        // Creating the files exclusively both tests that the name is free and claims it, so no other
        // download can be given the same name before the web view starts writing. An entry of any kind
        // counts as taken, a dangling symbolic link included.
        if (reserve_name(candidate))
            return candidate;
        // Any failure other than a taken name (no descriptors or memory left, a missing or read-only
        // directory, a name too long) says nothing of whether the name is free, and numbering further
        // would not help.
        if (errno != EEXIST)
            return std::nullopt;
        candidate = directory + "/" + fitted_file_name(stem, " (" + std::to_string(number) + ")", extension);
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
