// The real sound output when there is nothing to play on, or when it goes away mid-game: the
// game plays on silently with the same rhythm, and sound comes back without a restart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include "app/sound.h"
#include "app/tform1.h"
#include "doubles.h"
#include "lateness.h"
#include "layout.h"
#include "media/embedded.h"
#include "pulse.h"
#include "riff.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// How many times the text occurs in what was written to standard error.
std::size_t countIn(const std::string& output, const std::string& text) {
    std::size_t count = 0;
    for (auto at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
        ++count;
    return count;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double lengthMs(std::span<const std::uint8_t> wave) {
    return static_cast<double>(support::dataChunk(wave).size()) * 1000 / 22050;
}

std::string nameOf(std::span<const std::uint8_t> wave) {
    for (const std::string& name : support::clipNames())
        if (std::ranges::equal(media::embedded().find(name).bytes, wave)) return name;
    return "?";
}

// Every pause and clip, timed, around the real ones; a hook may act before each.
class TimedTiming final : public game::Timing {
public:
    explicit TimedTiming(game::Timing& real) : real_(real) {}

    struct Step {
        std::string what;  // "pause N" or the clip's name
        double expectedMs;
        double tookMs;
    };

    void pause(std::chrono::milliseconds duration) override {
        const std::string what = "pause " + std::to_string(duration.count());
        if (before) before(what);
        const auto start = Clock::now();
        real_.pause(duration);
        steps.push_back({what, static_cast<double>(duration.count()), ms(Clock::now() - start)});
    }

    void play(std::span<const std::uint8_t> wave) override {
        const std::string what = nameOf(wave);
        if (before) before(what);
        const auto start = Clock::now();
        real_.play(wave);
        steps.push_back({what, lengthMs(wave), ms(Clock::now() - start)});
    }

    std::function<void(const std::string&)> before;
    std::vector<Step> steps;

private:
    game::Timing& real_;
};

// A play lasts its clip: a silent one exactly, a heard one until its last sample has played.
// None is cut short; how late they may end is the caller's.
void expectRhythm(const std::vector<TimedTiming::Step>& steps, double median, double high,
                  double most) {
    std::vector<double> late;
    for (const auto& [what, expected, took] : steps) {
        std::cout << "  " << what << ": " << expected << " ms expected, " << took << " ms\n";
        EXPECT_GE(took, expected - 1) << what;
        late.push_back(took - expected);
    }
    support::expectOnTime("each step - its length", late, {-1, -1, median, high, most});
}

// A first round through the real window and sound, missed by one yellow and replayed.
std::vector<TimedTiming::Step> playMissedRound(Sound& sound,
                                               std::function<void(const std::string&)> before) {
    RealTiming real(sound);
    TimedTiming timing(real);
    timing.before = std::move(before);
    support::ScriptedRandom draws;
    draws.script("RB");
    TForm1 form(timing, media::embedded(), draws);
    form.showAtHome();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, support::layout::start);
    EXPECT_EQ(form.game().Target, "RB");
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, support::layout::inYellow);
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, support::layout::judge);
    EXPECT_EQ(form.game().Entered, "YRB") << "the replay ran";
    EXPECT_EQ(form.game().Level, 1);
    return timing.steps;
}

const std::vector<std::string> missedRound = {
    "START",  "pause 2000", "pause 100",  "RED",       "pause 100", "BLUE",      "pause 100",
    "YELLOW", "HAZURE",     "pause 3000", "pause 100", "RED",       "pause 100", "BLUE"};

std::vector<std::string> whats(const std::vector<TimedTiming::Step>& steps) {
    std::vector<std::string> out;
    for (const auto& step : steps) out.push_back(step.what);
    return out;
}

struct Silence {
    const char* name;
    const char* alsaConfiguration;  // nullptr for the machine's own
};

void PrintTo(const Silence& silence, std::ostream* out) { *out << silence.name; }

// No sound server to reach, and no card ALSA can open.
class NothingToPlayOn : public testing::TestWithParam<Silence> {
protected:
    void SetUp() override {
        setenv("PULSE_SERVER", "unix:/nonexistent/melquad-faults/native", 1);
        if (GetParam().alsaConfiguration == nullptr) {
            unsetenv("ALSA_CONFIG_PATH");
            return;
        }
        std::ofstream(configuration_) << GetParam().alsaConfiguration;
        setenv("ALSA_CONFIG_PATH", configuration_.c_str(), 1);
    }
    void TearDown() override { unsetenv("ALSA_CONFIG_PATH"); }

private:
    const std::string configuration_ =
        testing::TempDir() + "sound_faults_" + std::to_string(getpid()) + ".conf";
};

TEST_P(NothingToPlayOn, EveryClipLastsItsLengthInSilenceAndSaysSoOnce) {
    testing::internal::CaptureStderr();
    Sound sound;
    std::vector<double> late;
    for (const std::string& name : support::clipNames()) {
        const auto wave = media::embedded().find(name).bytes;
        const auto start = Clock::now();
        sound.play(wave);
        const double took = ms(Clock::now() - start);
        std::cout << "  " << name << ": " << lengthMs(wave) << " ms clip, play " << took << " ms\n";
        EXPECT_GE(took, lengthMs(wave) - 1) << name;
        late.push_back(took - lengthMs(wave));
    }
    support::expectOnTime("play - clip", late, {-1, -1, 5, 15, 100});
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countIn(told, "melquad: no sound output ("), 1u) << told;
    EXPECT_EQ(countIn(told, "the game goes on silently\n"), 1u) << told;
    EXPECT_EQ(countIn(told, "\n"), 1u) << "nothing else, libasound's own lines included:\n" << told;
}

TEST_P(NothingToPlayOn, GameKeepsItsRhythm) {
    Sound sound;
    const auto steps = playMissedRound(sound, {});
    EXPECT_EQ(whats(steps), missedRound);
    // Slept, not played: a step held past its length by 100 ms or more is no machine's noise.
    expectRhythm(steps, 5, 15, 100);
}

// The machine's own configuration is the one a player meets (here, with no card: its pulse
// plugin looks for a server and finds none).
INSTANTIATE_TEST_SUITE_P(Silence, NothingToPlayOn,
                         testing::Values(Silence{"NoCard", "pcm.!default { type hw card 31 }\n"},
                                         Silence{"MachinesOwnAlsa", nullptr}),
                         [](const auto& param) { return std::string(param.param.name); });

bool heard(const Bytes& recorded, const char* clip) {
    const auto samples = support::dataChunk(media::embedded().find(clip).bytes);
    return std::search(recorded.begin(), recorded.end(), samples.begin(), samples.end()) !=
           recorded.end();
}

// A private sound server the game plays on, with standard error captured from the start.
class PrivateServer : public testing::Test {
protected:
    void SetUp() override {
        if (!support::PrivatePulse::available())
            GTEST_SKIP() << "pulseaudio, pactl or parec missing";
        ASSERT_TRUE(pulse.start());
        setenv("PULSE_SERVER", pulse.address().c_str(), 1);
        testing::internal::CaptureStderr();
    }

    const support::TempDir dir{"melquad_faults"};
    support::PrivatePulse pulse{dir.path()};
};

class LostSoundServer : public PrivateServer {};
class HungSoundServer : public PrivateServer {};

// The server is killed as the first colour is about to play, and a new one is up during the
// failure's pause: every play keeps its length, and the replay is heard on the new server.
TEST_F(LostSoundServer, GameGoesOnInRhythmAndSoundComesBack) {
    Sound sound;
    // Record a while before the game: a fresh server drops what it records at first.
    support::Recorder first(pulse, dir.path() / "before.wav");
    std::this_thread::sleep_for(2s);

    int colours = 0;
    Bytes before;
    std::optional<support::Recorder> second;
    const auto steps = playMissedRound(sound, [&](const std::string& step) {
        if (step == "RED" && ++colours == 1) {
            pulse.kill();
            before = first.finish();
        }
        if (step == "pause 3000" && pulse.start()) second.emplace(pulse, dir.path() / "after.wav");
    });
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(second) << "no new server";
    const Bytes after = second->finish();
    const std::string told = testing::internal::GetCapturedStderr();

    EXPECT_EQ(whats(steps), missedRound);
    std::vector<TimedTiming::Step> plays;
    for (const auto& step : steps)
        if (!step.what.starts_with("pause ")) plays.push_back(step);
    // A heard clip ends once its last sample has played, a few milliseconds after its length;
    // a fresh server is slow on its first stream (the first play on each server connects). A
    // play held to the output's 250 ms deadline would be a fault.
    expectRhythm(plays, 25, 200, 200);

    std::cout << "  recorded " << before.size() << " samples before the loss, " << after.size()
              << " on the new server\n";
    EXPECT_TRUE(heard(before, "START"));
    const bool red = heard(after, "RED"), blue = heard(after, "BLUE");
    std::cout << "  on the new server: replayed RED " << (red ? "heard" : "silent")
              << ", replayed BLUE " << (blue ? "heard" : "silent") << "\n";
    EXPECT_TRUE(red || blue) << "sound returns at a later play";
    EXPECT_EQ(countIn(told, "melquad: no sound output ("), 1u) << told;
    EXPECT_EQ(countIn(told, "melquad: sound output is back\n"), 1u) << told;
    EXPECT_LT(told.find("no sound output"), told.find("sound output is back")) << told;
}

// The server stops answering (SIGSTOP) while the first colour plays: no play holds the window's
// thread past its clip + 300 ms, the game goes on in its rhythm, and ending it, with the window
// and the sound output, does not wait for the server.
TEST_F(HungSoundServer, GameGoesOnInRhythmAndEndsAtOnce) {
    auto sound = std::make_unique<Sound>();
    int colours = 0;
    std::thread hang;
    const auto steps = playMissedRound(*sound, [&](const std::string& step) {
        if (step == "RED" && ++colours == 1)
            hang = std::thread([this] {
                std::this_thread::sleep_for(300ms);
                pulse.pause();
            });
    });
    hang.join();
    const auto start = Clock::now();
    sound.reset();
    const double end = ms(Clock::now() - start);
    pulse.resume();
    const std::string told = testing::internal::GetCapturedStderr();

    EXPECT_EQ(whats(steps), missedRound);
    for (const auto& [what, expected, took] : steps) {
        std::cout << "  " << what << ": " << expected << " ms expected, " << took << " ms\n";
        EXPECT_GE(took, expected - 1) << what;
        EXPECT_LE(took, expected + 300) << what;
    }
    std::cout << "  sound output ended in " << end << " ms\n";
    EXPECT_LT(end, 1000);
    EXPECT_EQ(countIn(told, "melquad: no sound output (the sound server stopped answering)"), 1u)
        << told;
}

}  // namespace
