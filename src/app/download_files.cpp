#include "app/download_files.h"

#include "platform/downloads.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kavetta::app {

namespace {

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

std::optional<std::string> canonical_path(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    std::string result = resolved;
    std::free(resolved);
    return result;
}

// The file itself when it is still a regular file of its own: a link in its place leads somewhere else.
std::optional<std::string> own_file(const std::string& path)
{
    struct stat status { };
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return canonical_path(path);
}

} // namespace

std::string default_download_directory()
{
    if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD))
        return downloads;
    g_autofree char* working = g_get_current_dir();
    return working;
}

std::optional<std::string> propose_download_destination(const std::string& directory, std::string suggested_name)
{
    const policy::DownloadNames names(std::move(suggested_name));
    for (std::uint64_t number = 0;; ++number) {
        const std::string candidate = directory + "/" + names.candidate(number);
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
    }
}

std::optional<std::string> reserve_download_destination(policy::DownloadBook& book, const std::string& directory,
                                                        const std::string& url, const std::string& suggested_name)
{
    auto reserved = propose_download_destination(directory, suggested_name);
    // Without a name of its own the download would write over whatever has the name.
    if (!reserved)
        return std::nullopt;
    policy::record_download(book, url, *reserved);
    return reserved;
}

void reveal_finished_download(policy::DownloadBook& book, platform::FileViewer& file_viewer, const std::string& url,
                              const std::optional<std::string>& path, bool success)
{
    auto file = policy::finished_download_file(book, url, path, success);
    if (!file)
        return;
    if (auto resolved = own_file(*file))
        file_viewer.reveal_in_file_viewer({ *resolved });
}

void GatheredReveals::reveal_in_file_viewer(const std::vector<std::string>& absolute_paths)
{
    if (absolute_paths.empty())
        return;
    const bool first = m_waiting.empty();
    m_waiting.insert(m_waiting.end(), absolute_paths.begin(), absolute_paths.end());
    // The program keeps this object for as long as its windows run.
    m_shell.run_later(policy::reveal_gathering_time, [this, arrival = ++m_arrivals] {
        if (arrival == m_arrivals)
            reveal_waiting();
    });
    if (first)
        m_shell.run_later(policy::reveal_gathering_limit, [this, run = m_runs] {
            if (run == m_runs)
                reveal_waiting();
        });
}

void GatheredReveals::reveal_waiting()
{
    if (m_waiting.empty())
        return;
    ++m_runs;
    m_viewer.reveal_in_file_viewer(std::exchange(m_waiting, {}));
}

void finish_download(policy::DownloadBook& book, platform::FileViewer& file_viewer, const std::string& url,
                     const std::optional<std::string>& path, bool success, unsigned status)
{
    if (!policy::refused_by_server(status)) {
        reveal_finished_download(book, file_viewer, url, path, success);
        return;
    }
    // Asked as a success, the book names the file that was written, which is then removed; a link in its
    // place is left alone, since it is no file of the download's.
    if (auto file = policy::finished_download_file(book, url, path, true); file && own_file(*file))
        ::unlink(file->c_str());
}

void carry_out_download_offer(platform::Launcher& launcher, platform::FileViewer& file_viewer,
                              platform::DownloadIndication::Offer::Kind offer, const std::string& url,
                              const std::string& file, platform::Window& window)
{
    using Kind = platform::DownloadIndication::Offer::Kind;
    if (offer == Kind::TryAgain) {
        // Nothing is left to tell when the window cannot start it: the row it came from has gone.
        (void)window.download(url);
        return;
    }
    auto own = own_file(file);
    if (!own)
        return;
    if (offer == Kind::ShowInFolder) {
        file_viewer.reveal_in_file_viewer({ *own });
        return;
    }
    g_autofree char* name = g_path_get_basename(own->c_str());
    g_autofree char* uri = g_filename_to_uri(own->c_str(), nullptr, nullptr);
    if (!uri || !policy::may_open_downloaded_file(name, {}))
        return;
    std::vector<std::string> argv = launcher.launcher_command();
    argv.emplace_back("--");
    argv.emplace_back(uri);
    launcher.start(argv, [](const base::Result<void>&) {});
}

} // namespace kavetta::app
