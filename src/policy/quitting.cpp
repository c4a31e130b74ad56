#include "policy/quitting.h"

#include "policy/texts.h"

#include <string>

namespace kavetta {

namespace {

// The one text of the pair that fits the count, with the count written in.
std::string counted(std::string_view one, std::string_view more, unsigned count)
{
    return count == 1 ? std::string(one) : fill_in(more, std::to_string(count));
}

} // namespace

std::optional<platform::QuitQuestion> quit_question(unsigned running_downloads)
{
    if (running_downloads == 0)
        return std::nullopt;
    return platform::QuitQuestion {
        .message = counted(program_texts.quit_one_download, program_texts.quit_downloads, running_downloads),
        .detail = counted(program_texts.quit_stops_one_download, program_texts.quit_stops_downloads, running_downloads),
        .stay_label = std::string(program_texts.keep_downloading),
        .quit_label = std::string(program_texts.quit),
    };
}

} // namespace kavetta
