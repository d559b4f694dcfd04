// The built program played as a person plays it: clicks through XTest, the board read from the
// screen's pixels, and the sound heard from a private PulseAudio server.
#include "player.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <algorithm>
#include <iostream>
#include <thread>

#include "lateness.h"

namespace {

using namespace std::chrono_literals;
using namespace player;
using support::expectOnTime;

// How late the screen watcher may see a change, which bounds how short a flash, or how early a
// clip after its white, can seem: up to about 30 ms on a busy 2-core machine (measured: a white
// seen 30 ms after its clip's sound had started, the sound output's onset being 5 ms).
constexpr double watcherDelayMs = 35;

void save(const QImage& shot, const std::string& stage) {
    QDir().mkpath(SCREENSHOT_DIR);
    const QString path =
        QDir(SCREENSHOT_DIR).filePath(QString::fromStdString("player-" + stage + ".png"));
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    std::cout << "  screenshot " << path.toStdString() << "\n";
}

// The text's width in the window's Gothic, bold, at this size.
int textWidth(const QString& text, int points) {
    QFont gothic("IPAPGothic");
    gothic.setPointSize(points);
    gothic.setBold(true);
    return QFontMetrics(gothic).tightBoundingRect(text).width();
}

// Checks that the box holds one line of dark ink, centred, as wide as the text would be.
void expectText(const QImage& shot, QRect box, const QString& text, int points) {
    int left = box.right(), right = box.left(), ink = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (shot.pixelColor(x, y).lightness() < 100) {
                ++ink;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(ink, 100) << text.toStdString();
    EXPECT_NEAR(right - left + 1, textWidth(text, points), 6) << text.toStdString();
    EXPECT_NEAR((left + right) / 2.0, box.center().x(), 4) << text.toStdString();
}

// An entry that misses: the last colour changed.
std::string missed(std::string sequence) {
    sequence.back() = sequence.back() == 'R' ? 'G' : 'R';
    return sequence;
}

class Play : public testing::Test {
protected:
    // Climbs three levels, judging with the button and with a right-press, then misses the
    // fourth round on purpose and ends the game.
    void playThrough(Session& session, bool screenshots) {
        Player player(session);
        auto shoot = [&](const char* stage) {
            if (screenshots) save(player.snap(), stage);
        };
        shoot("board");
        int count = 2;
        for (char rightPressOn : {'\0', 'G', '\0'}) {
            const std::string target = player.playRound(count, [&] {
                if (count == 2) shoot("lit");
            });
            ASSERT_EQ(target.size(), static_cast<std::size_t>(count))
                << "round of " << count << "; " << player.problem();
            std::cout << "  level " << count - 1 << ": shown " << target << ", judged "
                      << (rightPressOn ? "with a right-press" : "with the Judge button") << "\n";
            ASSERT_TRUE(player.enter(target)) << player.problem();
            QImage smile;
            ASSERT_TRUE(player.judge(Player::Verdict::Right, target, rightPressOn,
                                     [&] { smile = player.snap(); }))
                << "no smiling face after " << target;
            if (count == 2) {
                if (screenshots) save(smile, "smile");
                expectText(smile, layout::status, "OK Next Level ! Push スタート", 20);
            }
            ++count;
        }

        const std::string target = player.playRound(count);
        ASSERT_EQ(target.size(), static_cast<std::size_t>(count)) << player.problem();
        const std::string entry = missed(target);
        std::cout << "  level " << count - 1 << ": shown " << target << ", entered " << entry
                  << "\n";
        ASSERT_TRUE(player.enter(entry)) << player.problem();
        QImage failure;
        ASSERT_TRUE(
            player.judge(Player::Verdict::Wrong, target, 0, [&] { failure = player.snap(); }))
            << "no glum face, or another replay than " << target;
        if (screenshots) save(failure, "failure");
        expectText(failure, layout::status, QString("はずれ !　正解は") + target.c_str(), 18);
        EXPECT_TRUE(player.indexLineSeen());
        const QImage index = player.snap();
        if (screenshots) save(index, "index");
        expectText(index, layout::indexLine,
                   QString("あなたのピコラッタ指数は%1です").arg(target.size()), 16);

        // Each verdict's clip plays out before its face shows.
        for (auto d : player.judgeToSmile()) EXPECT_GE(d, lengthOf("ATARI"));
        for (auto d : player.judgeToGlum()) EXPECT_GE(d, lengthOf("HAZURE"));
        ASSERT_EQ(player.glumFaceShown().size(), 1u);
        const double glum = ms(player.glumFaceShown().front());
        std::cout << "  glum face shown for " << glum << " ms\n";
        EXPECT_GT(glum, 3000 - watcherDelayMs);
        EXPECT_LT(glum, 3000 + 250);

        // Every flash lasts its pause and its clip, late by about the sound device's latency;
        // a round's first colour follows the start clip and the announcement's pause.
        std::vector<double> flashLate;
        for (const Flash& flash : player.flashes())
            if (flash.of == 1)
                flashLate.push_back(
                    ms(flash.off - flash.on - 100ms - lengthOf(clipOf(flash.letter))));
        expectOnTime("flash length - (100 ms + clip)", flashLate,
                     {-90, -watcherDelayMs, 25, 100, 250});
        std::vector<double> startLate;
        for (auto start : player.startToWhite()) startLate.push_back(ms(start) - 3681);
        expectOnTime("Start to the first white - 3681 ms", startLate, {-5, -5, 60, 150, 250});

        player.pressEnd();
        const auto exit = session.game().wait(10s);
        ASSERT_TRUE(exit.has_value()) << "the game did not end after End";
        EXPECT_EQ(*exit, 0);
        flashes_ = player.flashes();
        cues_ = player.cues();
    }

    std::vector<Flash> flashes_;
    std::vector<Cue> cues_;
};

TEST_F(Play, ThreeLevelsAndAMissWithEveryClipHeardOnCue) {
    Session session(true, SCREENSHOT_DIR "/../player-game.log");
    const std::string problem = session.launch(MELQUAD_EXECUTABLE);
    ASSERT_EQ(problem, "");
    // A fresh server is slow on its first stream: give it the game's open device for a while.
    std::this_thread::sleep_for(3s);
    playThrough(session, true);
    if (HasFatalFailure()) return;

    const auto recording = session.recorder()->finish();
    const auto start = session.recordingStart();
    ASSERT_NE(start, Clock::time_point::max()) << "nothing was recorded";
    std::string fault;
    const std::vector<Heard> heard = hear(recording, start, cues_, fault);
    EXPECT_EQ(fault, "");
    if (!fault.empty()) {
        // Kept for a look at what was heard instead.
        QFile raw(SCREENSHOT_DIR "/../player-recording.u8");
        if (raw.open(QIODevice::WriteOnly))
            raw.write(reinterpret_cast<const char*>(recording.data()),
                      static_cast<qint64>(recording.size()));
    }
    EXPECT_EQ(heard.size(), cues_.size());
    std::cout << "  " << heard.size() << " clips heard in order; onset after cue (ms):";
    std::vector<double> afterPause, afterPress;
    for (const Heard& h : heard) {
        const double late = ms(h.onset - h.cue.at);
        std::cout << " " << h.cue.clip.substr(0, 2) << (h.cue.exact ? "" : "~") << late;
        if (!h.cue.exact) continue;
        // A press's clip follows the handler's work before it (the verdict loads its face
        // first); a flash's follows its pause.
        if (h.cue.flash < 0) {
            afterPress.push_back(late);
            continue;
        }
        afterPause.push_back(late);
        // The quarter turns back only once its clip has been heard.
        const Flash& flash = flashes_[static_cast<std::size_t>(h.cue.flash)];
        if (flash.repeat == flash.of - 1) {
            EXPECT_GT(ms(flash.off - h.end), -10) << flash.letter;
        }
    }
    std::cout << "\n";
    expectOnTime("a flash's sound onset - (white + 100 ms)", afterPause,
                 {-90, -watcherDelayMs, 15, 60, 250});
    expectOnTime("a press's sound onset - press", afterPress,
                 {-watcherDelayMs, -watcherDelayMs, 30, 120, 250});
}

// A desktop's sink rewinds only a little and, with no client asking it for a small latency,
// renders seconds ahead at rest: the game's stream is made while the board is shown, so that the
// first round starts as promptly as the second and its start clip is heard to its end.
TEST_F(Play, FirstRoundOnARewindingSinkAsPromptAsTheSecond) {
    const QString log = SCREENSHOT_DIR "/../player-rewinding-game.log";
    const qint64 logged = QFileInfo(log).size();  // the log is appended to, run after run
    Session session(true, log.toStdString(), SoundServer::rewindingPulse);
    ASSERT_EQ(session.launch(MELQUAD_EXECUTABLE), "");
    std::this_thread::sleep_for(2500ms);  // a person takes a moment to find Start
    Player player(session);
    const std::string first = player.playRound(2);
    ASSERT_EQ(first.size(), 2u) << player.problem();
    ASSERT_TRUE(player.enter(first)) << player.problem();
    ASSERT_TRUE(player.judge(Player::Verdict::Right, first));
    ASSERT_EQ(player.playRound(3).size(), 3u) << player.problem();
    player.pressEnd();
    EXPECT_TRUE(session.game().wait(10s).has_value()) << "the game did not end after End";

    const double firstRound = ms(player.startToWhite()[0]), second = ms(player.startToWhite()[1]);
    std::cout << "  Start to the first white: first round " << firstRound << " ms, second "
              << second << " ms\n";
    // The goal is the second round's + 10 ms (the benchmark prints it); one moment on a busy
    // machine may miss that by a few milliseconds, while a start clip that waits for the sink's
    // block comes 250 ms to 2 s late, and the program itself then says so.
    EXPECT_LE(firstRound, second + 60) << "the first round waited on the sound output";
    QFile said(log);
    ASSERT_TRUE(said.open(QIODevice::ReadOnly) && said.seek(logged));
    EXPECT_FALSE(said.readAll().contains(" late")) << "the program heard a clip start late";
    // The monitor blanks up to one rewind (about 110 bytes) at a clip's start.
    const auto recording = session.recorder()->finish();
    const auto start = samplesOf("START");
    const auto tail = start.subspan(128);
    int heard = 0;
    for (auto from = recording.begin();; ++heard) {
        from = std::search(from, recording.end(), tail.begin(), tail.end());
        if (from == recording.end()) break;
        from += static_cast<std::ptrdiff_t>(tail.size());
    }
    EXPECT_EQ(heard, 2) << "a round's start clip was cut short";
}

// On PipeWire with another client keeping the graph at its default quantum (the recorder, which
// asks for no latency), a stream started from rest waits 50-70 ms for the graph. Start held as a
// person holds it gets the output going before it acts, so that a round started after a rest (the
// first, or one 5 s after the verdict) shows its first colour as soon as one started at once.
TEST_F(Play, OnPipeWireARoundAfterARestStartsAsPromptlyAsOneStartedAtOnce) {
    QDir().mkpath(SCREENSHOT_DIR);
    Session session(true, SCREENSHOT_DIR "/../player-pipewire-game.log", SoundServer::pipewire);
    const std::string problem = session.launch(MELQUAD_EXECUTABLE);
    if (problem == "the private PipeWire did not come up") GTEST_SKIP() << problem;
    ASSERT_EQ(problem, "");
    std::this_thread::sleep_for(2500ms);  // a person takes a moment to find Start
    Player player(session);
    player.holdClicks(80ms);
    std::vector<double> afterRest, atOnce;
    for (int count = 2; count <= 4; ++count) {
        if (count == 4) std::this_thread::sleep_for(5s);
        const std::string target = player.playRound(count);
        ASSERT_FALSE(target.empty()) << "round of " << count << " not seen";
        (count == 3 ? atOnce : afterRest).push_back(ms(player.startToWhite().back()) - 3681);
        if (count == 4) break;  // only its start is looked at
        ASSERT_EQ(target.size(), static_cast<std::size_t>(count));
        ASSERT_TRUE(player.enter(target));
        ASSERT_TRUE(player.judge(Player::Verdict::Right, target));
    }
    player.pressEnd();
    EXPECT_TRUE(session.game().wait(10s).has_value()) << "the game did not end after End";
    // Started from rest, each is some 50 ms later than a round started at once. (The player now
    // and then reads more colours than a long round on PipeWire has: the last round is looked at
    // only up to its first colour.)
    support::expectNoLater("Start to the first white - 3681 ms, after a rest", afterRest,
                           "started at once", atOnce, 25);
}

TEST_F(Play, SameRhythmWithoutAnySoundServer) {
    Session session(false, SCREENSHOT_DIR "/../player-silent-game.log");
    const std::string problem = session.launch(MELQUAD_EXECUTABLE);
    ASSERT_EQ(problem, "");
    playThrough(session, false);
    EXPECT_EQ(session.eyes().mostWindows(), 1) << "a second window (a message box) appeared";
}

}  // namespace
