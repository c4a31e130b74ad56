#include "backend_fixture.h"

#include "fake/case_name.h"

#include <gio/gio.h>
#include <ostream>
#include <string>
#include <vector>

namespace kavetta::platform::gtk::test {
namespace {

// What a small server on the loopback address does with each connection it is given.
enum class Serving {
    Nothing,     // it is closed before the load: nothing listens on its port
    CloseAtOnce, // it closes the connection before any answer
    NeverAnswer, // it holds the connection open without a word
    AnswerAPage, // it answers with a small page
};

class LoopbackServer {
public:
    explicit LoopbackServer(Serving serving) : m_serving(serving)
    {
        m_service = g_socket_service_new();
        g_autoptr(GError) error = nullptr;
        m_port = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(m_service), nullptr, &error);
        EXPECT_NE(m_port, 0) << (error ? error->message : "");
        g_signal_connect(m_service, "incoming", G_CALLBACK(on_incoming), this);
        // A new service is already listening; one that stands for nothing listening never does.
        if (serving == Serving::Nothing) {
            g_socket_service_stop(m_service);
            g_socket_listener_close(G_SOCKET_LISTENER(m_service));
        }
    }
    ~LoopbackServer()
    {
        g_socket_service_stop(m_service);
        g_socket_listener_close(G_SOCKET_LISTENER(m_service));
        for (GSocketConnection* connection : m_held)
            g_object_unref(connection);
        g_object_unref(m_service);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string address() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/page"; }
    int connections() const { return m_connections; }

private:
    static gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, LoopbackServer* self)
    {
        ++self->m_connections;
        switch (self->m_serving) {
        case Serving::Nothing:
        case Serving::CloseAtOnce: g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr); break;
        case Serving::NeverAnswer: self->m_held.push_back(G_SOCKET_CONNECTION(g_object_ref(connection))); break;
        case Serving::AnswerAPage: {
            // The request is not read: the answer is the same for every one, and closing after it ends it.
            const std::string body = "<p>page</p>";
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
            g_output_stream_write_all(out, answer.data(), answer.size(), nullptr, nullptr, nullptr);
            self->m_held.push_back(G_SOCKET_CONNECTION(g_object_ref(connection)));
            break;
        }
        }
        return TRUE;
    }

    Serving m_serving;
    GSocketService* m_service = nullptr;
    guint16 m_port = 0;
    int m_connections = 0;
    std::vector<GSocketConnection*> m_held;
};

struct FailureCase {
    const char* name;
    Serving serving;
    // Whether the test stops the load once the server holds its connection, as the user's Escape does.
    bool stopped;
    // What the window's logic decides of the response.
    ResponseHandling response;
    LoadFailureCause cause;

    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class GtkLoadFailure : public BackendTest, public testing::WithParamInterface<FailureCase> { };

// The web view tells why a load failed in its own errors and GLib's; the window hands the logic the cause
// as the program words it, with the address that failed.
TEST_P(GtkLoadFailure, TellsTheLogicTheCauseOfAFailedLoad)
{
    const FailureCase& c = GetParam();
    WindowOptions options = window_options();
    session().response = c.response;
    WebWindow& window = open_window(std::move(options));
    LoopbackServer server(c.serving);

    ASSERT_TRUE(window.load(server.address()));
    if (c.stopped) {
        // The load has started once the window has heard of it and the server holds its connection.
        ASSERT_TRUE(wait_until([this, &server] {
            return server.connections() > 0 && !loads_started().empty() && loads_started().back() == server.address();
        }));
        webkit_web_view_stop_loading(window.web_view());
    }
    ASSERT_TRUE(wait_until([this] { return !failures().empty(); })) << "no failure was told";
    EXPECT_EQ(failures().front().cause, c.cause);
    EXPECT_EQ(failures().front().address, server.address());
    EXPECT_TRUE(failures().front().repeatable) << "a load of an address alone may be repeated";
}

INSTANTIATE_TEST_SUITE_P(Cases, GtkLoadFailure,
                         testing::Values(FailureCase { "nothing_listens", Serving::Nothing, false,
                                                       ResponseHandling::Open, LoadFailureCause::ConnectionRefused },
                                         FailureCase { "closed_before_the_answer", Serving::CloseAtOnce, false,
                                                       ResponseHandling::Open, LoadFailureCause::ConnectionLost },
                                         FailureCase { "stopped_while_waiting", Serving::NeverAnswer, true,
                                                       ResponseHandling::Open, LoadFailureCause::Cancelled },
                                         FailureCase { "response_refused", Serving::AnswerAPage, false,
                                                       ResponseHandling::Refuse, LoadFailureCause::PolicyChange }),
                         fake::CaseName {});

} // namespace
} // namespace kavetta::platform::gtk::test
