#include "backend_fixture.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kavetta::platform::gtk::test {

namespace {

// A report as text, which a failure shows as it is.
std::string described(const WindowEvent& event)
{
    if (const auto* moved = std::get_if<WindowMoved>(&event))
        return "moved to " + std::to_string(moved->position.x) + ", " + std::to_string(moved->position.y);
    if (const auto* resized = std::get_if<WindowResized>(&event))
        return "resized to " + std::to_string(resized->size.width) + " x " + std::to_string(resized->size.height);
    return "close requested";
}

// The window is on a display without a window manager, where a window goes where it is asked at once
// and the scale is 1, so physical and logical pixels are one.
class GtkWindowGeometry : public BackendTest {
protected:
    void SetUp() override
    {
        WebWindow& opened = open_window();
        g_signal_connect(opened.gtk_window(), "configure-event", G_CALLBACK(on_configure), &m_configured);
        // Where the window stands is reported before the test begins, so that each test sees only the
        // reports of its own changes.
        ASSERT_TRUE(opened.set_outer_position({ 10, 10 }));
        ASSERT_TRUE(wait_for_configure({ 10, 10 }, { 640, 480 }));
        opened.flush_geometry();
        opened.subscribe([this](const WindowEvent& event) { m_events.push_back(described(event)); });
    }

    // Waits until the toolkit has told the window that it stands at the place with the size.
    bool wait_for_configure(base::PhysicalPosition position, base::PhysicalSize size)
    {
        return wait_until([&] { return m_configured == std::pair(position, size); });
    }

    static gboolean on_configure(GtkWidget*, GdkEventConfigure* event,
                                 std::pair<base::PhysicalPosition, base::PhysicalSize>* seen)
    {
        *seen = { { event->x, event->y },
                  { static_cast<std::uint32_t>(event->width), static_cast<std::uint32_t>(event->height) } };
        return FALSE;
    }

    std::pair<base::PhysicalPosition, base::PhysicalSize> m_configured;
    std::vector<std::string> m_events;
};

TEST_F(GtkWindowGeometry, AResizeIsReportedOnceAtItsSettledSize)
{
    ASSERT_TRUE(window().set_content_size({ 800, 600 }));
    ASSERT_TRUE(wait_until([this] { return !m_events.empty(); }));
    // The settling time passes without a further report.
    run_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m_events, (std::vector<std::string> { "resized to 800 x 600" }));
}

TEST_F(GtkWindowGeometry, AMoveIsReportedWhereItEnded)
{
    ASSERT_TRUE(window().set_outer_position({ 120, 90 }));
    ASSERT_TRUE(wait_until([this] { return !m_events.empty(); }));
    run_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m_events, (std::vector<std::string> { "moved to 120, 90" }));
}

// A maximise moves the window and changes its size in one burst. The place where the window stood at its
// old size is reported before the change, whether or not it had settled, so that it is not lost.
TEST_F(GtkWindowGeometry, APlaceAChangeOfSizeFollowsIsReportedBeforeTheChange)
{
    ASSERT_TRUE(window().set_outer_position({ 150, 100 }));
    ASSERT_TRUE(wait_for_configure({ 150, 100 }, { 640, 480 }));
    // The window manager's part: one change of place and size on screen, as a maximise is.
    gdk_window_move_resize(gtk_widget_get_window(GTK_WIDGET(window().gtk_window())), 0, 0, 900, 700);
    ASSERT_TRUE(wait_for_configure({ 0, 0 }, { 900, 700 }));
    ASSERT_TRUE(wait_until([this] { return m_events.size() >= 3; })) << testing::PrintToString(m_events);
    run_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m_events, (std::vector<std::string> { "moved to 150, 100", "moved to 0, 0", "resized to 900 x 700" }));
}

TEST_F(GtkWindowGeometry, AFlushReportsWhatIsStillSettlingAtOnce)
{
    ASSERT_TRUE(window().set_content_size({ 500, 400 }));
    ASSERT_TRUE(wait_for_configure({ 10, 10 }, { 500, 400 }));
    window().flush_geometry();
    EXPECT_EQ(m_events, (std::vector<std::string> { "resized to 500 x 400" }));
    run_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m_events.size(), 1u) << "the flushed resize was reported again";
}

} // namespace
} // namespace kavetta::platform::gtk::test
