#include "app/instance_message.h"
#include "app/single_instance.h"
#include "platform/desktop/unix_socket.h"

#include "fake/case_name.h"
#include "fake/temporary_directory.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <ostream>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace kavetta::app {
namespace {

using namespace std::string_literals;

// Records the hand-overs the listener delivers, for a test to wait on.
class Deliveries {
public:
    SecondInstanceCallback callback()
    {
        return [this](std::vector<std::string> args, std::string cwd) {
            std::lock_guard lock(m_mutex);
            m_received.push_back({ std::move(args), std::move(cwd) });
            m_arrived.notify_all();
        };
    }

    // Waits until `count` hand-overs have arrived. The bound only keeps a broken listener from hanging
    // the suite; it is not a measure of speed.
    std::vector<InstanceMessage> wait_for(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait_for(lock, std::chrono::seconds(60), [&] { return m_received.size() >= count; });
        return m_received;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<InstanceMessage> m_received;
};

int connected_socket(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Leaves a socket file at the path with nothing listening, as a copy that crashed does.
void leave_stale_socket(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

class SingleInstanceGuardTest : public testing::Test {
protected:
    SingleInstanceGuardTest()
    {
        std::filesystem::create_directory(own_directory());
        chmod(own_directory().c_str(), 0700);
    }

    // The shared path, and the user's own folder with the socket of the same name in it.
    std::string path() const { return directory / "si.sock"; }
    std::string own_directory() const { return directory / "own"; }
    std::string own_path() const { return own_directory() + "/si.sock"; }
    platform::desktop::InstanceRendezvous rendezvous() const
    {
        return { path(), own_directory(), platform::desktop::own_program_name() };
    }

    SingleInstanceGuard running_copy()
    {
        auto guard = SingleInstanceGuard::probe_at(rendezvous(), "/first", { "/usr/bin/Kavetta" });
        EXPECT_EQ(guard.role(), SingleInstanceGuard::Role::RunningCopy);
        guard.listen(deliveries.callback());
        EXPECT_EQ(guard.role(), SingleInstanceGuard::Role::RunningCopy);
        return guard;
    }

    fake::TemporaryDirectory directory;
    Deliveries deliveries;
};

TEST_F(SingleInstanceGuardTest, SecondLaunchHandsOverItsDirectoryAndArguments)
{
    auto first = running_copy();
    auto second = SingleInstanceGuard::probe_at(rendezvous(), "/elsewhere", { "/usr/bin/Kavetta", "--flag", "\xFF" });
    EXPECT_TRUE(second.handed_over());
    EXPECT_EQ(deliveries.wait_for(1),
              (std::vector<InstanceMessage> { { { "/usr/bin/Kavetta", "--flag", "\xEF\xBF\xBD" }, "/elsewhere" } }));
}

TEST_F(SingleInstanceGuardTest, StaleSocketIsTakenOver)
{
    leave_stale_socket(path());
    auto first = running_copy();
    EXPECT_TRUE(SingleInstanceGuard::probe_at(rendezvous(), "/b", { "b" }).handed_over());
    EXPECT_EQ(deliveries.wait_for(1), (std::vector<InstanceMessage> { { { "b" }, "/b" } }));
}

TEST_F(SingleInstanceGuardTest, SomethingElseAtThePathIsLeftAloneAndTheCopyServesInItsOwnFolder)
{
    std::ofstream(path()) << "not a socket";
    auto first = running_copy();
    EXPECT_TRUE(std::filesystem::is_socket(own_path()));
    EXPECT_TRUE(SingleInstanceGuard::probe_at(rendezvous(), "/b", { "b" }).handed_over());
    EXPECT_EQ(deliveries.wait_for(1), (std::vector<InstanceMessage> { { { "b" }, "/b" } }));
    first.release();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(own_path())));
    std::ifstream file(path());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "not a socket");
}

// A link at the shared path, which anyone may put there, to a socket this user listens on (the session
// bus, say): connecting would follow it and hand the message to whatever listens there.
TEST_F(SingleInstanceGuardTest, ALinkAtThePathToAListenerOfThisUserIsNotHandedOverTo)
{
    const std::string bus = directory / "bus.sock";
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bus.data(), bus.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    std::filesystem::create_symlink(bus, path());

    auto first = running_copy();
    EXPECT_TRUE(std::filesystem::is_socket(own_path()));
    EXPECT_TRUE(std::filesystem::is_symlink(path()));
    close(listener);
}

TEST_F(SingleInstanceGuardTest, AListenerOfThisUserThatIsNotACopyOfThisProgramIsNotHandedOverTo)
{
    // The running copy here is this test program; a launch of a program of another name does not take
    // it for its own.
    auto first = running_copy();
    platform::desktop::InstanceRendezvous other_program = rendezvous();
    other_program.program_name = "Kavetta";
    auto second = SingleInstanceGuard::probe_at(other_program, "/b", { "b" });
    EXPECT_EQ(second.role(), SingleInstanceGuard::Role::RunningCopy);
    EXPECT_TRUE(std::filesystem::is_socket(own_path()));
    second.release();
    EXPECT_TRUE(SingleInstanceGuard::probe_at(rendezvous(), "/c", { "c" }).handed_over());
    // The other program's launch connected and closed, having sent nothing: an empty message, which
    // carries neither its arguments nor its folder.
    EXPECT_EQ(deliveries.wait_for(2), (std::vector<InstanceMessage> { { { "" }, "" }, { { "c" }, "/c" } }));
}

TEST_F(SingleInstanceGuardTest, ACopyInItsOwnFolderIsFoundAfterTheSharedPathIsFreed)
{
    std::ofstream(path()) << "not a socket";
    auto first = running_copy();
    std::filesystem::remove(path());
    // Were the free shared path taken, the user would have two copies.
    EXPECT_TRUE(SingleInstanceGuard::probe_at(rendezvous(), "/b", { "b" }).handed_over());
    EXPECT_EQ(deliveries.wait_for(1), (std::vector<InstanceMessage> { { { "b" }, "/b" } }));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path())));
}

TEST_F(SingleInstanceGuardTest, WithoutAnOwnFolderALaunchHandsOverButTakesNothing)
{
    const platform::desktop::InstanceRendezvous shared_only { path(), std::nullopt,
                                                              platform::desktop::own_program_name() };
    EXPECT_EQ(SingleInstanceGuard::probe_at(shared_only, "/a", { "a" }).role(), SingleInstanceGuard::Role::Unguarded);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path())));
    auto first = running_copy();
    EXPECT_TRUE(SingleInstanceGuard::probe_at(shared_only, "/b", { "b" }).handed_over());
    EXPECT_EQ(deliveries.wait_for(1), (std::vector<InstanceMessage> { { { "b" }, "/b" } }));
}

TEST_F(SingleInstanceGuardTest, PathTooLongRunsUnguarded)
{
    const std::string long_path = directory / std::string(120, 'p');
    // The own folder's socket has the same file name, so it cannot be had either.
    EXPECT_EQ(SingleInstanceGuard::probe_at({ long_path, own_directory(), platform::desktop::own_program_name() }, "/a",
                                            { "a" })
                  .role(),
              SingleInstanceGuard::Role::Unguarded);
    EXPECT_EQ(SingleInstanceGuard::probe_at({ path() + "\0x"s, own_directory(), platform::desktop::own_program_name() },
                                            "/a", { "a" })
                  .role(),
              SingleInstanceGuard::Role::Unguarded);
}

TEST_F(SingleInstanceGuardTest, AnOwnFolderWhosePathIsLongerThanASocketAddressServes)
{
    // A state folder deep in a long home folder: its socket's path is longer than the address field.
    const std::string deep = directory / std::string(120, 'o');
    std::filesystem::create_directory(deep);
    chmod(deep.c_str(), 0700);
    std::ofstream(path()) << "not a socket";
    const platform::desktop::InstanceRendezvous deep_rendezvous { path(), deep, platform::desktop::own_program_name() };
    auto first = SingleInstanceGuard::probe_at(deep_rendezvous, "/first", { "a" });
    ASSERT_EQ(first.role(), SingleInstanceGuard::Role::RunningCopy);
    first.listen(deliveries.callback());
    EXPECT_TRUE(std::filesystem::is_socket(deep + "/si.sock"));
    EXPECT_TRUE(SingleInstanceGuard::probe_at(deep_rendezvous, "/b", { "b" }).handed_over());
    EXPECT_EQ(deliveries.wait_for(1), (std::vector<InstanceMessage> { { { "b" }, "/b" } }));
    first.release();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(deep + "/si.sock")));
}

TEST_F(SingleInstanceGuardTest, PeerThatNeverClosesDoesNotBlockTheNextHandOver)
{
    auto first = running_copy();
    int silent = connected_socket(path());
    ASSERT_GE(silent, 0);
    ASSERT_EQ(send(silent, "half a message", 14, MSG_NOSIGNAL), 14);
    EXPECT_TRUE(SingleInstanceGuard::probe_at(rendezvous(), "/next", { "next" }).handed_over());
    EXPECT_EQ(deliveries.wait_for(1), (std::vector<InstanceMessage> { { { "next" }, "/next" } }));
    close(silent);
}

TEST_F(SingleInstanceGuardTest, InvalidMessageIsDroppedAndListeningGoesOn)
{
    auto first = running_copy();
    int sender = connected_socket(path());
    ASSERT_GE(sender, 0);
    ASSERT_EQ(send(sender, "\xFF\0\0x", 4, MSG_NOSIGNAL), 4);
    close(sender);
    EXPECT_TRUE(SingleInstanceGuard::probe_at(rendezvous(), "/ok", { "ok" }).handed_over());
    EXPECT_EQ(deliveries.wait_for(1), (std::vector<InstanceMessage> { { { "ok" }, "/ok" } }));
}

TEST_F(SingleInstanceGuardTest, ReleaseRemovesTheSocketFileAndFreesThePath)
{
    auto first = running_copy();
    ASSERT_TRUE(std::filesystem::exists(path()));
    first.release();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path())));
    EXPECT_EQ(SingleInstanceGuard::probe_at(rendezvous(), "/a", { "a" }).role(),
              SingleInstanceGuard::Role::RunningCopy);
}

TEST_F(SingleInstanceGuardTest, TheLargestCommandLineTheSystemAllowsIsHandedOver)
{
    auto first = running_copy();
    // As many arguments of the longest length one may have as fit the system's argument limit, every
    // byte invalid so that each becomes a three-byte U+FFFD, from a directory of the longest name.
    const std::size_t argument_limit = static_cast<std::size_t>(sysconf(_SC_ARG_MAX));
    const std::size_t longest_argument = 128 * 1024 - 1;
    std::vector<std::string> arguments(argument_limit / (longest_argument + 1), std::string(longest_argument, '\xFF'));
    const std::string directory(PATH_MAX - 1, '\xFF');
    const std::string message = build_instance_message(directory, arguments);
    ASSERT_GT(message.size(), std::size_t { 1 } << 20);

    int sender = connected_socket(path());
    ASSERT_GE(sender, 0);
    for (std::size_t sent = 0; sent < message.size();) {
        const ssize_t written = send(sender, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        ASSERT_GT(written, 0);
        sent += static_cast<std::size_t>(written);
    }
    close(sender);
    const std::vector<InstanceMessage> received = deliveries.wait_for(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].args.size(), arguments.size());
    EXPECT_EQ(received[0].cwd.size(), 3 * directory.size());
}

TEST_F(SingleInstanceGuardTest, AMessageBeyondTheLimitIsDroppedAndListeningGoesOn)
{
    auto first = running_copy();
    const std::string message = "/big\0\0"s + std::string(max_instance_message_bytes(), 'a');
    int sender = connected_socket(path());
    ASSERT_GE(sender, 0);
    // The running copy stops reading once it is over the limit, so the rest of the message may not go.
    for (std::size_t sent = 0; sent < message.size();) {
        const ssize_t written = send(sender, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            break;
        sent += static_cast<std::size_t>(written);
    }
    close(sender);
    EXPECT_TRUE(SingleInstanceGuard::probe_at(rendezvous(), "/after", { "after" }).handed_over());
    EXPECT_EQ(deliveries.wait_for(1), (std::vector<InstanceMessage> { { { "after" }, "/after" } }));
}

// Ten launches that probe at the same moment, each in a process of its own: the role of each, sorted,
// one letter a launch ('R' the running copy, 'H' handed over, 'U' unguarded).
std::string roles_of_launches_at_once(const platform::desktop::InstanceRendezvous& rendezvous)
{
    constexpr int launches = 10;
    int start[2];
    int finish[2];
    int results[2];
    if (pipe(start) != 0 || pipe(finish) != 0 || pipe(results) != 0)
        return "no pipes";
    std::vector<pid_t> children;
    for (int index = 0; index < launches; ++index) {
        pid_t child = fork();
        if (child == 0) {
            char go = 0;
            close(start[1]);
            close(finish[1]);
            (void)!read(start[0], &go, 1);
            auto guard = SingleInstanceGuard::probe_at(rendezvous, "/" + std::to_string(index), { "k" });
            const char role = guard.role() == SingleInstanceGuard::Role::RunningCopy ? 'R'
                : guard.handed_over()                                                ? 'H'
                                                                                     : 'U';
            (void)!write(results[1], &role, 1);
            // The running copy keeps its socket until every launch has had its answer.
            if (role == 'R')
                (void)!read(finish[0], &go, 1);
            _exit(0);
        }
        children.push_back(child);
    }
    close(start[0]);
    // Closing the write end releases every launch at once.
    close(start[1]);
    std::string roles;
    char role = 0;
    while (roles.size() < launches && read(results[0], &role, 1) == 1)
        roles += role;
    close(finish[1]);
    close(finish[0]);
    for (pid_t child : children)
        waitpid(child, nullptr, 0);
    close(results[0]);
    close(results[1]);
    std::sort(roles.begin(), roles.end());
    return roles;
}

// Exactly one launch becomes the running copy, and every other one hands over to it, also when they all
// find the same stale file.
TEST_F(SingleInstanceGuardTest, OfManyLaunchesAtOnceExactlyOneRuns)
{
    for (const bool stale : { false, true }) {
        SCOPED_TRACE(stale ? "over a stale socket file" : "with nothing at the path");
        // The running copy of the round before ended without removing its file, as a crash does.
        std::filesystem::remove(path());
        if (stale)
            leave_stale_socket(path());
        EXPECT_EQ(roles_of_launches_at_once(rendezvous()), "HHHHHHHHHR");
    }
}

// The same when the shared path cannot be had, also over a stale file in the own folder.
TEST_F(SingleInstanceGuardTest, OfManyLaunchesAtOnceWithTheSharedPathTakenExactlyOneRuns)
{
    std::ofstream(path()) << "not a socket";
    for (const bool stale : { false, true }) {
        SCOPED_TRACE(stale ? "over a stale socket file" : "with nothing at the path");
        std::filesystem::remove(own_path());
        if (stale)
            leave_stale_socket(own_path());
        EXPECT_EQ(roles_of_launches_at_once(rendezvous()), "HHHHHHHHHR");
        EXPECT_TRUE(std::filesystem::is_regular_file(path()));
    }
}

// The same when the own folder's path is longer than a socket address, also over a stale file there.
TEST_F(SingleInstanceGuardTest, OfManyLaunchesAtOnceInAnOwnFolderWithALongPathExactlyOneRuns)
{
    const std::string deep = directory / std::string(120, 'o');
    std::filesystem::create_directory(deep);
    chmod(deep.c_str(), 0700);
    std::ofstream(path()) << "not a socket";
    const platform::desktop::InstanceRendezvous deep_rendezvous { path(), deep, platform::desktop::own_program_name() };
    for (const bool stale : { false, true }) {
        SCOPED_TRACE(stale ? "over a stale socket file" : "with nothing at the path");
        std::filesystem::remove(deep + "/si.sock");
        if (stale) {
            const auto address = platform::desktop::SocketAddress::of(deep + "/si.sock");
            ASSERT_TRUE(address);
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_EQ(bind(fd, address->get(), address->size()), 0);
            close(fd);
        }
        EXPECT_EQ(roles_of_launches_at_once(deep_rendezvous), "HHHHHHHHHR");
    }
}

// The tests below need a second user, which only root can act as.
constexpr uid_t nobody = 65534;

class OtherUserTest : public SingleInstanceGuardTest {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to act as another user";
        // The other user must be able to reach the socket inside the test's directory.
        chmod(directory.path().c_str(), 0755);
    }

    // Runs `body` in a child process that has become the other user; returns its exit status.
    template<typename Body>
    static pid_t as_other_user(Body body)
    {
        pid_t child = fork();
        if (child == 0) {
            if (setresuid(nobody, nobody, nobody) != 0)
                _exit(100);
            _exit(body());
        }
        return child;
    }

    static int exit_status(pid_t child)
    {
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(OtherUserTest, ListenerOfAnotherUserIsToldNothing)
{
    // The child binds as root, then listens as the other user: the listener's credentials are those
    // in force when it listens. It never accepts, so a hand-over could only land in its backlog.
    int ready[2];
    int finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const std::string socket_path = path();
    pid_t child = fork();
    if (child == 0) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socket_path.data(), socket_path.size());
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || setresuid(nobody, nobody, nobody) != 0 || listen(fd, 4) != 0)
            _exit(1);
        char byte = 1;
        (void)!write(ready[1], &byte, 1);
        (void)!read(finish[0], &byte, 1);
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(
        platform::desktop::notify_running_instance(socket_path, "secret\0\0x"s, platform::desktop::own_program_name()),
        platform::desktop::NotifyOutcome::Unreachable);
    // This user's copy serves in its own folder, and a later launch of this user finds it there.
    auto first = running_copy();
    EXPECT_TRUE(std::filesystem::is_socket(own_path()));
    EXPECT_TRUE(SingleInstanceGuard::probe_at(rendezvous(), "/b", { "b" }).handed_over());
    EXPECT_EQ(deliveries.wait_for(1), (std::vector<InstanceMessage> { { { "b" }, "/b" } }));
    (void)!write(finish[1], &byte, 1);
    EXPECT_EQ(exit_status(child), 0);
    EXPECT_TRUE(std::filesystem::exists(socket_path));
    for (int fd : { ready[0], ready[1], finish[0], finish[1] })
        close(fd);
}

TEST_F(OtherUserTest, StaleSocketOfAnotherUserIsLeftAlone)
{
    leave_stale_socket(path());
    ASSERT_EQ(chown(path().c_str(), nobody, nobody), 0);
    EXPECT_EQ(roles_of_launches_at_once(rendezvous()), "HHHHHHHHHR");
    struct stat status { };
    ASSERT_EQ(lstat(path().c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, nobody);
}

TEST_F(OtherUserTest, ConnectionOfAnotherUserIsDroppedUnread)
{
    auto first = running_copy();
    // The product leaves the socket's permissions to the system; the test opens it to the other user.
    ASSERT_EQ(chmod(path().c_str(), 0777), 0);
    const std::string socket_path = path();
    const std::string message = "/intruder\0\0evil"s;
    pid_t child = as_other_user([&socket_path, &message] {
        int fd = connected_socket(socket_path);
        if (fd < 0)
            return 1;
        (void)!send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        close(fd);
        return 0;
    });
    ASSERT_EQ(exit_status(child), 0);
    EXPECT_TRUE(SingleInstanceGuard::probe_at(rendezvous(), "/own", { "own" }).handed_over());
    EXPECT_EQ(deliveries.wait_for(1), (std::vector<InstanceMessage> { { { "own" }, "/own" } }));
}

TEST_F(OtherUserTest, ListenerOfAnotherUserWithAFullBacklogDoesNotHoldUpTheLaunch)
{
    // The other user listens with the smallest backlog and never accepts; connections fill it up.
    int ready[2];
    int finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const std::string socket_path = path();
    // As in the test above, the child binds as root and listens as the other user.
    pid_t listener = fork();
    if (listener == 0) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socket_path.data(), socket_path.size());
        // The other user fills the backlog itself, so it must be able to connect.
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || chmod(socket_path.c_str(), 0777) != 0 || setresuid(nobody, nobody, nobody) != 0 || listen(fd, 0) != 0)
            _exit(1);
        // Fill the backlog from inside, so that every later connection finds it full.
        int queued = 0;
        while (queued < 64) {
            int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                break;
            ++queued;
        }
        if (queued == 0 || errno != EAGAIN)
            _exit(2);
        char byte = 1;
        (void)!write(ready[1], &byte, 1);
        (void)!read(finish[0], &byte, 1);
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);

    // The probe runs in a process of its own, so that a probe that hangs fails the test instead of the
    // suite.
    int answer[2];
    ASSERT_EQ(pipe(answer), 0);
    pid_t launch = fork();
    if (launch == 0) {
        const char role = SingleInstanceGuard::probe_at(rendezvous(), "/a", { "a" }).role()
                == SingleInstanceGuard::Role::RunningCopy
            ? 'R'
            : '?';
        (void)!write(answer[1], &role, 1);
        _exit(0);
    }
    pollfd wait { answer[0], POLLIN, 0 };
    const bool answered = poll(&wait, 1, 10'000) == 1;
    char role = 0;
    if (answered)
        (void)!read(answer[0], &role, 1);
    else
        kill(launch, SIGKILL);
    waitpid(launch, nullptr, 0);
    EXPECT_TRUE(answered) << "the probe was still waiting after 10 s";
    EXPECT_EQ(role, 'R');

    (void)!write(finish[1], &byte, 1);
    EXPECT_EQ(exit_status(listener), 0);
    for (int fd : { ready[0], finish[0], finish[1], answer[0], answer[1] })
        close(fd);
}

// The name in Linux's abstract namespace made of a zero byte and the shared path: anyone can bind it.
TEST_F(OtherUserTest, AnotherUserHoldingTheAbstractNameOfThePathLeavesTheGuardWhole)
{
    int ready[2];
    int finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const std::string name = "\0"s + path();
    pid_t holder = as_other_user([&] {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
            return 1;
        char byte = 1;
        (void)!write(ready[1], &byte, 1);
        (void)!read(finish[0], &byte, 1);
        return 0;
    });
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(roles_of_launches_at_once(rendezvous()), "HHHHHHHHHR");
    (void)!write(finish[1], &byte, 1);
    EXPECT_EQ(exit_status(holder), 0);
    for (int fd : { ready[0], finish[0], finish[1] })
        close(fd);
}

struct OwnFolderCase {
    std::string_view name;
    // What is at the runtime folder's place ("absent": the variable is unset) and at the fallback's.
    std::string_view runtime;
    std::string_view fallback;
    // "runtime", "fallback" or "none".
    std::string_view chosen;
};

void PrintTo(const OwnFolderCase& c, std::ostream* out)
{
    *out << "runtime " << c.runtime << ", fallback " << c.fallback;
}

// Makes `kind` at `path`: nothing ("absent"), a private folder ("private"), a folder others may enter
// ("open"), a link to a private folder ("link"), a plain file ("file"), or a relative path's text.
void make_entry(const std::string& path, std::string_view kind)
{
    if (kind == "private" || kind == "open") {
        std::filesystem::create_directory(path);
        chmod(path.c_str(), kind == "private" ? 0700 : 0755);
    } else if (kind == "link") {
        std::filesystem::create_directory(path + ".target");
        chmod((path + ".target").c_str(), 0700);
        std::filesystem::create_directory_symlink(path + ".target", path);
    } else if (kind == "file") {
        std::ofstream(path) << "x";
    }
}

class OwnInstanceDirectory : public testing::TestWithParam<OwnFolderCase> {
protected:
    fake::TemporaryDirectory directory;
};

TEST_P(OwnInstanceDirectory, IsAFolderOfThisUserAloneAndNeverALink)
{
    const auto& test = GetParam();
    const std::string runtime = directory / "runtime";
    const std::string fallback = directory / "fallback";
    make_entry(runtime, test.runtime);
    make_entry(fallback, test.fallback);
    std::optional<std::string> runtime_variable;
    if (test.runtime == "relative")
        runtime_variable = "runtime";
    else if (test.runtime != "absent")
        runtime_variable = runtime;

    const auto chosen = platform::desktop::own_instance_directory(runtime_variable, { fallback });
    if (test.chosen == "runtime")
        EXPECT_EQ(chosen, runtime);
    else if (test.chosen == "fallback")
        EXPECT_EQ(chosen, fallback);
    else
        EXPECT_EQ(chosen, std::nullopt);
    if (test.fallback == "absent" && test.chosen == "fallback") {
        struct stat status { };
        ASSERT_EQ(lstat(fallback.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnInstanceDirectory,
    testing::Values(OwnFolderCase { "private_runtime_folder", "private", "absent", "runtime" },
                    OwnFolderCase { "no_runtime_folder_makes_the_fallback", "absent", "absent", "fallback" },
                    OwnFolderCase { "relative_runtime_folder", "relative", "absent", "fallback" },
                    OwnFolderCase { "runtime_folder_open_to_others", "open", "absent", "fallback" },
                    OwnFolderCase { "runtime_folder_a_link", "link", "absent", "fallback" },
                    OwnFolderCase { "runtime_folder_a_file", "file", "private", "fallback" },
                    OwnFolderCase { "fallback_open_to_others", "absent", "open", "none" },
                    OwnFolderCase { "fallback_a_link", "absent", "link", "none" },
                    OwnFolderCase { "fallback_a_file", "absent", "file", "none" }),
    fake::CaseName());

TEST_F(OtherUserTest, AFolderOfAnotherUserIsNeverTheOwnOne)
{
    const std::string runtime = directory / "runtime";
    const std::string fallback = directory / "fallback";
    for (const auto& folder : { runtime, fallback }) {
        std::filesystem::create_directory(folder);
        ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
        ASSERT_EQ(chown(folder.c_str(), nobody, nobody), 0);
    }
    EXPECT_EQ(platform::desktop::own_instance_directory(runtime, { fallback }), std::nullopt);
}

TEST_F(OtherUserTest, AFallbackThatAnotherUserMadeFirstLeadsToTheNextOneMadeWithItsParents)
{
    const std::string taken = directory / "taken";
    const std::string home_state = directory / "home/.local/state/app";
    std::filesystem::create_directory(taken);
    ASSERT_EQ(chmod(taken.c_str(), 0700), 0);
    ASSERT_EQ(chown(taken.c_str(), nobody, nobody), 0);
    EXPECT_EQ(platform::desktop::own_instance_directory(std::nullopt, { taken, home_state }), home_state);
    struct stat status { };
    ASSERT_EQ(lstat(home_state.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

} // namespace
} // namespace kavetta::app
