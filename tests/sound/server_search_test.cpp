// How the output looks for a sound server that is gone, missing or hung, on a machine that also
// has an ALSA device.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/sound.h"
#include "pulse.h"
#include "temp_dir.h"
#include "tests/sound/test_clips.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// libasound reads its configuration again when the path changes: each test has its own file.
void useAlsa(const std::filesystem::path& folder, const std::string& text) {
    const std::filesystem::path config = folder / "asound.conf";
    std::ofstream(config) << text;
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
}

// A card stands in as a file plugin that writes what it is given over a null device.
std::string cardWritingTo(const std::filesystem::path& file) {
    return "pcm.!default { type file slave.pcm \"nothing\" file \"" + file.string() +
           "\" format \"raw\" }\npcm.nothing { type null }\n";
}

// A desktop whose server crashes and is started again: the game stays with the server and does
// not move to the ALSA device for good, which a desktop's server holds or routes through itself.
TEST(ServerRestart, SoundStaysWithTheServerAndComesBackOnIt) {
    if (!support::PrivatePulse::available()) GTEST_SKIP() << "pulseaudio, parec or pactl missing";
    const support::TempDir dir("melquad_restart");
    ASSERT_FALSE(dir.path().empty());
    const auto card = dir.path() / "card.raw";
    useAlsa(dir.path(), cardWritingTo(card));
    support::PrivatePulse pulse(dir.path());
    setenv("PULSE_SERVER", pulse.address().c_str(), 1);
    ASSERT_TRUE(pulse.start()) << "server did not come up";

    Sound sound;
    sound.play(waveImage(samples(2000, 40)));  // connects
    pulse.kill();
    // Long enough for the server to be looked for again, and found gone, more than once.
    for (const auto until = Clock::now() + 4500ms; Clock::now() < until;)
        sound.play(waveImage(samples(6615, 41)));
    EXPECT_EQ(readFile(card.string()).size(), 0u)
        << "with the server gone, clips went to the ALSA device instead";

    ASSERT_TRUE(pulse.start()) << "server did not come back";
    support::Recorder recorder(pulse, dir.path() / "recording.wav");
    std::this_thread::sleep_for(2500ms);  // the recording starts; the server is looked for again
    const Bytes back[] = {samples(6615, 42), samples(6615, 43), samples(6615, 44)};
    for (const Bytes& clip : back) sound.play(waveImage(clip));
    std::this_thread::sleep_for(300ms);  // the recorder writes what it hears a little later
    const Bytes heard = recorder.finish();
    for (const Bytes& clip : back)
        EXPECT_LT(find(heard, clip), heard.size()) << "a clip was not heard on the server";
}

// A listening socket in place of a server: it counts the connections made to it and either holds
// them without a word (a hung server) or closes them at once (one that refuses).
class StandInServer {
public:
    enum class Manner { Hung, Closing };

    StandInServer(std::filesystem::path socket, Manner manner)
        : path_(std::move(socket)), manner_(manner) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.string().copy(address.sun_path, sizeof address.sun_path - 1);
        ok_ = listener_ >= 0 &&
              bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              listen(listener_, 64) == 0;
        if (ok_) thread_ = std::thread([this] { serve(); });
    }
    ~StandInServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int fd : held_) close(fd);
        if (listener_ >= 0) close(listener_);
        std::filesystem::remove(path_);
    }
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    bool ok() const { return ok_; }
    int connections() const { return connections_; }

private:
    void serve() {
        while (!stop_) {
            pollfd ready{listener_, POLLIN, 0};
            if (poll(&ready, 1, 20) != 1) continue;
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++connections_;
            if (manner_ == Manner::Hung)
                held_.push_back(fd);
            else
                close(fd);
        }
    }

    std::filesystem::path path_;
    Manner manner_;
    int listener_ = -1;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::vector<int> held_;  // touched by the serving thread alone until it has been joined
    std::thread thread_;
};

const char* nameOf(StandInServer::Manner manner) {
    return manner == StandInServer::Manner::Hung ? "Hung" : "Closing";
}

void PrintTo(StandInServer::Manner manner, std::ostream* os) { *os << nameOf(manner); }

class MissingServer : public testing::TestWithParam<StandInServer::Manner> {};

// Every clip of a game without a server must not open a connection: at most one attempt every
// two seconds, and still attempts, so that a server that comes back is found.
TEST_P(MissingServer, IsLookedForAtMostEveryTwoSeconds) {
    const support::TempDir dir("melquad_search");
    ASSERT_FALSE(dir.path().empty());
    useAlsa(dir.path(), "pcm.!default { type hw card 31 }\n");  // no device either
    const auto socket = dir.path() / "native";
    StandInServer server(socket, GetParam());
    ASSERT_TRUE(server.ok()) << "could not listen on " << socket;
    setenv("PULSE_SERVER", ("unix:" + socket.string()).c_str(), 1);

    testing::internal::CaptureStderr();  // the one line saying that the game goes on silently
    const auto start = Clock::now();
    {
        Sound sound;
        for (int i = 0; i < 16; ++i) sound.play(waveImage(samples(6615, 50)));  // 0.3 s each
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::this_thread::sleep_for(50ms);  // the last connection reaches accept()
    const std::string told = testing::internal::GetCapturedStderr();
    const int attempts = server.connections();
    std::cout << "  " << attempts << " connection attempts in " << seconds << " s of plays\n";
    EXPECT_LE(attempts, 1 + static_cast<int>(seconds / 2)) << "at most one every 2 s";
    EXPECT_GE(attempts, 2) << "the server is looked for again";
    EXPECT_EQ(told.find("melquad: no sound output ("), 0u) << told;
}

INSTANTIATE_TEST_SUITE_P(Sound, MissingServer,
                         testing::Values(StandInServer::Manner::Hung,
                                         StandInServer::Manner::Closing),
                         [](const auto& test) { return std::string(nameOf(test.param)); });

}  // namespace
