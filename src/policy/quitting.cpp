/*
 * Builds the question put before a quit from the number of running downloads, which goes into both
 * the message and the detail; zero yields no question.
 */
#include "policy/quitting.h"

#include "policy/texts.h"

#include <string>

namespace kavetta::policy {

std::optional<platform::QuitQuestion> quit_question(unsigned running_downloads)
{
    if (running_downloads == 0)
        return std::nullopt;
    return platform::QuitQuestion {
        .message = program_texts.quit_downloads.for_count(running_downloads),
        .detail = program_texts.quit_stops_downloads.for_count(running_downloads),
        .stay_label = std::string(program_texts.keep_downloading),
        .quit_label = std::string(program_texts.quit),
    };
}

} // namespace kavetta::policy
