#pragma once

// The files of a window's downloads: the step that reserves each download's name on disk and shows a
// finished one in the file viewer, around the download book's pure records (policy/downloads.h).

#include "platform/downloads.h"
#include "platform/launcher.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "policy/downloads.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kavetta::app {

// The user's downloads directory, or the working directory when there is none.
std::string default_download_directory();

// The destination the shell proposes for a download: the first of the suggestion's names (DownloadNames)
// that is free inside the directory. The name is reserved by creating an empty file in its place, which
// the web view must then be allowed to write over; the web view's intermediate name beside it must be free
// as well, since the web view would write through whatever is there: a name counts as taken when either
// is. Nothing when no name could be reserved for any reason but a taken name (no descriptors or memory
// left, a missing folder): the download must then be cancelled, since the name proposed could be another
// file's.
std::optional<std::string> propose_download_destination(const std::string& directory, std::string suggested_name);

// What a window answers when its web view starts a download: a destination reserved in the directory for
// the suggested name (see propose_download_destination), recorded in the book. Nothing, and no file left
// behind, when no name could be reserved.
std::optional<std::string> reserve_download_destination(policy::DownloadBook& book, const std::string& directory,
                                                        const std::string& url, const std::string& suggested_name);

// Forgets the download and, when it succeeded and the file it wrote (finished_download_file) is still a
// file of its own, shows it selected in the file viewer.
void reveal_finished_download(policy::DownloadBook& book, platform::FileViewer& file_viewer, const std::string& url,
                              const std::optional<std::string>& path, bool success);

// The file viewer the windows reveal their downloads with: files asked for each within
// reveal_gathering_time of the one before are handed to the desktop's file viewer together, in one
// request, once no other has come for that time or the first has waited reveal_gathering_limit.
class GatheredReveals final : public platform::FileViewer {
public:
    GatheredReveals(platform::Shell& shell, platform::FileViewer& viewer) : m_shell(shell), m_viewer(viewer) { }

    void reveal_in_file_viewer(const std::vector<std::string>& absolute_paths) override;

private:
    void reveal_waiting();

    platform::Shell& m_shell;
    platform::FileViewer& m_viewer;
    // The files waiting for the gathering time to pass; empty when none waits.
    std::vector<std::string> m_waiting;
    // Which file came last, and which run of files waits: a wait that is over tells them apart from the
    // ones that came or were shown since.
    std::uint64_t m_arrivals = 0;
    std::uint64_t m_runs = 0;
};

// What a window does when one of its downloads has ended: a file whose server refused it
// (refused_by_server) is removed, since what was saved is the server's word of refusal and not the file;
// any other is forgotten and, when it succeeded, shown (reveal_finished_download).
void finish_download(policy::DownloadBook& book, platform::FileViewer& file_viewer, const std::string& url,
                     const std::optional<std::string>& path, bool success, unsigned status);

// Carries out an ended download's offer: the file opened with the desktop's program for its type (only
// where may_open_downloaded_file allows) or shown selected in the file viewer, while it is still a file of
// its own; or the address downloaded again in the window. Best effort, as the hand-off is.
void carry_out_download_offer(platform::Launcher& launcher, platform::FileViewer& file_viewer,
                              platform::DownloadIndication::Offer::Kind offer, const std::string& url,
                              const std::string& file, platform::Window& window);

} // namespace kavetta::app
