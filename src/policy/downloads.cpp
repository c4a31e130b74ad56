/*
 * Decides whether a page may start a download, names the file it is saved as, and tells which file
 * a finished one wrote. A name is reduced to a bare file name, split into stem and extension, and
 * fitted to the byte limit anew for each numbered candidate. The destination recorded under a
 * download's address stays in the window's book until the finished event takes it out. The other
 * checks keep no state and judge only what they are given.
 */
#include "policy/downloads.h"

#include "base/ascii.h"
#include "platform/downloads.h"
#include "platform/shell.h"

#include <algorithm>
#include <array>

namespace kavetta::policy {

DownloadStart download_start_decision(const Sites& sites, const ShownPage& page, platform::UserAction action,
                                      const UserActions& presses)
{
    if (is_site_or_local(sites, page))
        return { .allow = true, .spends_press = false };
    const bool unspent = presses.is_unspent(action);
    // The press is only looked up here, since presses is const; the caller has to record it as
    // spent, or the same press would let a further download through.
    return { .allow = unspent, .spends_press = unspent };
}

namespace {

constexpr std::string_view fallback_file_name = "download";
// The longest file name Linux file systems take, in bytes.
constexpr std::size_t max_file_name_bytes = 255;

// The longest start of the text that ends on a UTF-8 character's boundary and is at most that long.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    // The byte at the cut is the first one dropped. While it is a continuation byte (10xxxxxx),
    // the cut lies inside a character and moves back: "aé" cut to 2 bytes becomes "a".
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return text.substr(0, bytes);
}

// A suggested name is only ever a file name: a directory part is dropped, and a name that would still
// lead elsewhere (empty, "." or "..") is replaced, so the file cannot land outside the directory.
std::string file_name_only(std::string suggested)
{
    if (auto slash = suggested.rfind('/'); slash != std::string::npos)
        suggested.erase(0, slash + 1);
    // A NUL byte would end the path early for the operating system.
    std::replace(suggested.begin(), suggested.end(), '\0', '_');
    // Checked after the directory part is gone, because that step can produce these names:
    // "files/" leaves an empty name and "a/.." leaves "..".
    if (suggested.empty() || suggested == "." || suggested == "..")
        return std::string(fallback_file_name);
    return suggested;
}

} // namespace

void record_download(DownloadBook& book, const std::string& url, std::string destination)
{
    // A second download of the same address replaces the destination recorded for the first, so
    // the two share one entry.
    book.entries.insert_or_assign(url, std::move(destination));
}

std::optional<std::string> finished_download_file(DownloadBook& book, const std::string& url,
                                                  const std::optional<std::string>& path, bool success)
{
    std::optional<std::string> remembered;
    if (auto entry = book.entries.find(url); entry != book.entries.end()) {
        remembered = std::move(entry->second);
        // Erased before success is looked at, so a failed download leaves no entry behind either.
        book.entries.erase(entry);
    }
    if (!success)
        return std::nullopt;
    return path ? path : remembered;
}

std::string fitted_file_name(std::string_view stem, std::string_view numbering, std::string_view extension)
{
    // The sizes are unsigned: suffix and numbering together must stay below the limit, or the room
    // would wrap round to a huge number.
    const std::size_t room = max_file_name_bytes - platform::download_intermediate_suffix.size() - numbering.size();
    if (stem.size() + extension.size() > room) {
        // With room for 240 bytes, ".pdf" leaves the stem 236. An extension that fills the room by
        // itself leaves the stem none, and is then cut to the room.
        const std::size_t stem_room = extension.size() < room ? room - extension.size() : 0;
        stem = utf8_prefix(stem, stem_room);
        extension = utf8_prefix(extension, room - stem.size());
    }
    std::string name(stem);
    name.append(numbering).append(extension);
    return name;
}

DownloadNames::DownloadNames(std::string suggested_name)
{
    std::string name = file_name_only(std::move(suggested_name));
    // Split at the first dot, so that "a.tar.gz" is numbered as "a (1).tar.gz".
    std::size_t dot = name.find('.');
    m_stem = name.substr(0, dot);
    m_extension = dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string DownloadNames::candidate(std::uint64_t number) const
{
    if (number == 0)
        return fitted_file_name(m_stem, "", m_extension);
    return fitted_file_name(m_stem, " (" + std::to_string(number) + ")", m_extension);
}

bool refused_by_server(unsigned status)
{
    return status >= 400;
}

bool may_open_downloaded_file(std::string_view file_name, std::string_view mime_type)
{
    // What the desktop runs, or installs, when asked to open it.
    constexpr std::array program_extensions { "appimage", "bash", "bat",     "bin",        "cmd", "com",  "csh", "deb",
                                              "desktop",  "exe",  "flatpak", "flatpakref", "jar", "ksh",  "msi", "pl",
                                              "py",       "rpm",  "run",     "scr",        "sh",  "snap", "zsh" };
    constexpr std::array program_types { "application/java-archive",
                                         "application/vnd.debian.binary-package",
                                         "application/vnd.flatpak",
                                         "application/vnd.flatpak.ref",
                                         "application/vnd.microsoft.portable-executable",
                                         "application/x-desktop",
                                         "application/x-executable",
                                         "application/x-msdownload",
                                         "application/x-perl",
                                         "application/x-python",
                                         "application/x-rpm",
                                         "application/x-sh",
                                         "application/x-sharedlib",
                                         "application/x-shellscript",
                                         "text/x-python",
                                         "text/x-sh" };
    // Here the last dot counts, unlike in DownloadNames: "notes.pdf.sh" is judged by "sh".
    auto dot = file_name.rfind('.');
    if (dot != std::string_view::npos) {
        const std::string extension = base::ascii_lower(file_name.substr(dot + 1));
        if (std::find(program_extensions.begin(), program_extensions.end(), extension) != program_extensions.end())
            return false;
    }
    // Parameters after the semicolon are dropped, so "text/x-sh; charset=utf-8" still matches;
    // without a semicolon the whole type is compared.
    const std::string type = base::ascii_lower(mime_type.substr(0, mime_type.find(';')));
    return std::find(program_types.begin(), program_types.end(), type) == program_types.end();
}

} // namespace kavetta::policy
