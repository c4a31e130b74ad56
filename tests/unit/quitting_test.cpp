/*
 * Checks, from the number of running downloads alone, whether quitting needs a question and how it
 * is worded. Rows pair a count with the expected words and go through quit_question; a row without
 * a message expects no question, so its detail is not compared.
 */
#include "policy/quitting.h"

#include "fake/case_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string_view>

namespace kavetta::policy {
namespace {

struct QuitQuestionCase {
    std::string_view name;
    unsigned running_downloads;
    // None: the run ends at once.
    std::optional<std::string_view> message;
    std::string_view detail;

    friend void PrintTo(const QuitQuestionCase& c, std::ostream* os) { *os << c.running_downloads << " running"; }
};

class QuitQuestionFor : public testing::TestWithParam<QuitQuestionCase> { };

TEST_P(QuitQuestionFor, AsksWhileDownloadsRunWithTheirNumberAndStayingAsTheDefault)
{
    auto question = quit_question(GetParam().running_downloads);
    // Fatal on a mismatch, so past this line the question and the expected message are both
    // present or both missing, and the one early return below guards both dereferences.
    ASSERT_EQ(question.has_value(), GetParam().message.has_value());
    if (!question)
        return;
    EXPECT_EQ(question->message, *GetParam().message);
    EXPECT_EQ(question->detail, GetParam().detail);
    EXPECT_EQ(question->stay_label, "Keep Downloading");
    EXPECT_EQ(question->quit_label, "Quit");
}

// The wording turns at one: 1 gives the singular without a number, while 2 and 12 give the plural
// with the count written in digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuitQuestionFor,
    testing::Values(QuitQuestionCase { "none_running", 0, std::nullopt, {} },
                    QuitQuestionCase { "one_running", 1, "Quit while a download is running?",
                                       "Quitting stops the download and deletes what has arrived of it." },
                    QuitQuestionCase { "two_running", 2, "Quit while 2 downloads are running?",
                                       "Quitting stops the downloads and deletes what has arrived of them." },
                    QuitQuestionCase { "many_running", 12, "Quit while 12 downloads are running?",
                                       "Quitting stops the downloads and deletes what has arrived of them." }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::policy
