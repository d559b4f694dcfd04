/*
 * Drives the game as a person would, through clicks and the colours of a few probed pixels.
 * Session::launch must succeed before anything else is used: it starts the game on the X display,
 * with a private PulseAudio or PipeWire server and a recorder when sound is on, waits for the
 * window, and sets a Watcher on the probe points. Player then clicks through Session::hands() and
 * reads the Watcher's frames, each wait starting at a frame index taken with mark() before the
 * action it times. Player keeps every flash, a sound cue per clip it expects, and lists of delays
 * for the tests to check.
 */
#include "player.h"

#include <array>
#include <cmath>
#include <numeric>
#include <thread>

namespace player {

using namespace std::chrono_literals;

namespace {

// The quarter probes come first in every Colours; the two index-line corners follow at indexProbes
// and indexProbes + 1.
constexpr std::size_t indexProbes = std::size(layout::quarters);
// Longer than the game leaves the board at rest between two flashes of a sequence.
constexpr auto quietAfterFlashes = 400ms;

// An unknown letter gives npos, which callers reject by comparing with letters.size().
std::size_t quarterOf(char letter) { return letters.find(letter); }

// Looks only at probes 0 and 1, the red and blue quarters' points.
bool smiling(const Watcher::Colours& c) { return c[0] == yellow && c[1] == yellow; }
// Looks at probes 0, 2 and 3; probe 1 is not checked.
bool glum(const Watcher::Colours& c) { return c[0] == blue && c[2] == blue && c[3] == blue; }

}  // namespace

// Fractional milliseconds, so sub-millisecond parts survive in ratios and printed delays.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Empty for any other letter.
std::string_view clipOf(char letter) {
    switch (letter) {
        case 'R':
            return "RED";
        case 'B':
            return "BLUE";
        case 'Y':
            return "YELLOW";
        case 'G':
            return "GREEN";
    }
    return {};
}

// 0 for any other letter.
std::uint32_t normalColour(char letter) {
    switch (letter) {
        case 'R':
            return 0xff0000;
        case 'B':
            return 0x0000ff;
        case 'Y':
            return 0xffff00;
        case 'G':
            return 0x00ff00;
    }
    return 0;
}

Session::Session(bool sound, std::string logFile, SoundServer server)
    : sound_(sound), logFile_(std::move(logFile)), kind_(server) {}

// The game goes first: the servers it uses are stopped after it.
Session::~Session() {
    // The watcher is dropped before the game is stopped, so it no longer reads a display whose
    // window is going away.
    eyes_.reset();
    if (game_) game_->stop();
}

std::string Session::launch(const std::string& executable, const std::vector<std::string>& env) {
    // An empty display name means no X server was started, so nothing else can run.
    if (display().empty()) return "no Xvfb could be started";
    // Without sound, the game is sent to a socket under the temp directory that nothing here
    // serves.
    std::string pulse =
        "unix:" +
        (std::filesystem::temp_directory_path() / "melquad_no_sound_server" / "native").string();
    if (sound_) {
        const std::string problem = startSound();
        if (!problem.empty()) return problem;
        // Whichever server startSound made gives the address.
        pulse = server_ ? server_->address() : pipewire_->address();
    }
    std::vector<std::string> environment{"DISPLAY=" + display(), "QT_QPA_PLATFORM=xcb",
                                         "PULSE_SERVER=" + pulse};
    environment.insert(environment.end(), env.begin(), env.end());
    game_ = std::make_unique<support::Child>(std::vector<std::string>{executable}, environment,
                                             logFile_);
    hands_ = std::make_unique<Screen>(display());
    if (!hands_->connected()) return "cannot connect to " + display();
    // Polls for the window every 20 ms for up to 20 s, and gives up at once if the game exits.
    const auto until = Clock::now() + 20s;
    std::optional<QPoint> window;
    while (!(window = hands_->findWindow("MELQUAD"))) {
        if (Clock::now() > until || !game_->running()) return "the game's window did not appear";
        std::this_thread::sleep_for(20ms);
    }
    origin_ = *window;
    // Probe order sets the index of each colour in Colours: the four quarters, then the two index
    // corners.
    std::vector<QPoint> probes;
    for (QPoint p : layout::quarters) probes.push_back(origin_ + p);
    for (QPoint p : layout::indexCorners) probes.push_back(origin_ + p);
    eyes_ = std::make_unique<Watcher>(display(), probes, recorder_.get());
    std::size_t from = 0;
    // Starting at frame 0, waits until every quarter shows its own colour.
    if (!eyes_->waitFor(from, atRest, 10s)) return "the board was not painted";
    // The game's stream is connected by now, and sets how far ahead the sink renders.
    if (server_) renderAhead_ = server_->renderAhead();
    return {};
}

std::string Session::startSound() {
    using support::Recorder;
    const auto file = soundFolder_.path() / "recording.wav";
    // PipeWire's recorder asks for no latency; if PipeWire is unavailable, start() is never
    // called.
    if (kind_ == SoundServer::pipewire) {
        pipewire_ = std::make_unique<support::PrivatePipeWire>(soundFolder_.path());
        if (!support::PrivatePipeWire::available() || !pipewire_->start())
            return "the private PipeWire did not come up";
        recorder_ = std::make_unique<Recorder>(pipewire_->address(), file, Recorder::Asks::nothing);
        return {};
    }
    // The exact sink is recorded by a client asking for a small latency, and the rewinding one by
    // a client asking for nothing.
    const bool exact = kind_ == SoundServer::exactPulse;
    server_ = std::make_unique<support::PrivatePulse>(
        soundFolder_.path(), true,
        exact ? support::PrivatePulse::Sink::exact : support::PrivatePulse::Sink::rewinding);
    if (!server_->start()) return "the private sound server did not come up";
    recorder_ = std::make_unique<Recorder>(
        *server_, file, exact ? Recorder::Asks::smallLatency : Recorder::Asks::nothing);
    return {};
}

Clock::time_point Session::recordingStart() const {
    // max() means nothing was recorded; it is passed on unshifted so callers can test for it.
    const auto seen = eyes_->recordingStart();
    // The monitor's samples arrive as they are rendered, ahead of being played.
    return seen == Clock::time_point::max() ? seen : seen + renderAhead_;
}

Clock::time_point Player::press(QPoint at, Screen::Button button) {
    // Taken before the click, so a held button does not move the press's time later.
    const auto now = Clock::now();
    session_.hands().click(session_.origin() + at, button, hold_);
    return now;
}

bool atRest(const Watcher::Colours& colours) {
    // Only the quarter probes are compared; the index corners may show anything.
    for (std::size_t q = 0; q < indexProbes; ++q)
        if (colours[q] != normalColour(letters[q])) return false;
    return true;
}

std::size_t whiteQuarter(const Watcher::Colours& colours) {
    // The size check keeps a Colours with fewer entries than quarters in range.
    for (std::size_t q = 0; q < indexProbes && q < colours.size(); ++q)
        if (colours[q] == white) return q;
    return letters.size();
}

std::vector<Flash> Player::readFlashes(std::size_t from, int count,
                                       const std::function<void()>& whileLit) {
    // For example, 4 flashes allow 6 s + 6 s = 12 s.
    const auto until = Clock::now() + 6s + count * 1500ms;
    for (bool litSeen = false;;) {
        // Each pass rebuilds every run from `from`, so a run still open last pass is closed now if
        // its quarter has turned back.
        const std::vector<Frame> frames = session_.eyes().frames();
        std::vector<Flash> runs;
        std::array<int, indexProbes> open;
        open.fill(-1);
        for (std::size_t f = from; f < frames.size(); ++f)
            for (std::size_t q = 0; q < indexProbes; ++q) {
                const bool lit = frames[f].colours[q] == white;
                // A run opens on a quarter's first white frame and closes on its first frame that
                // is not white; an open run keeps a default `off`.
                if (lit && open[q] < 0) {
                    open[q] = static_cast<int>(runs.size());
                    runs.push_back({letters[q], frames[f].at, {}, 0, 1});
                } else if (!lit && open[q] >= 0) {
                    runs[static_cast<std::size_t>(open[q])].off = frames[f].at;
                    open[q] = -1;
                }
            }
        // whileLit runs on the first pass that sees any white, and never again.
        if (!runs.empty() && !litSeen && whileLit) whileLit();
        litSeen = litSeen || !runs.empty();
        const bool closed = std::ranges::all_of(open, [](int run) { return run < 0; });
        // Enough closed runs are returned as they are, even when there are more than count.
        if (closed && std::ssize(runs) >= count) return runs;
        // Fewer runs than flashes: some are repeats, told by their length. A flash held up by a
        // busy machine is long too, so the runs are split only once nothing more has flashed
        // for longer than the game ever leaves between two flashes, and only as far as `count`.
        if (closed && !runs.empty() && Clock::now() - runs.back().off > quietAfterFlashes) {
            // Each run as many flashes as its length holds, then as many more or fewer as make
            // the round's length, taken where a flash's share of its run is longest or shortest.
            std::vector<int> of(runs.size());
            // Run length over nominal length: a 1050 ms run of a 400 ms clip gives 1050 / 510 ≈
            // 2.06, so two flashes.
            std::vector<double> ratio(runs.size());
            for (std::size_t r = 0; r < runs.size(); ++r) {
                const auto nominal = 110ms + lengthOf(clipOf(runs[r].letter));
                ratio[r] = ms(runs[r].off - runs[r].on) / ms(nominal);
                of[r] = std::max(1, static_cast<int>(std::lround(ratio[r])));
            }
            auto share = [&](std::size_t r, int flashes) { return ratio[r] / flashes; };
            // With too many flashes, takes one from the run whose flashes are shortest, never
            // below one. With too few, adds one to the run whose flashes are longest.
            for (auto total = std::accumulate(of.begin(), of.end(), 0); total != count;) {
                std::size_t pick = runs.size();
                for (std::size_t r = 0; r < runs.size(); ++r) {
                    if (total > count && of[r] == 1) continue;
                    if (pick == runs.size() ||
                        (total < count ? share(r, of[r]) > share(pick, of[pick])
                                       : share(r, of[r]) < share(pick, of[pick])))
                        pick = r;
                }
                // A run too short to hold one more flash means one has not been seen yet.
                if (pick == runs.size() || (total < count && share(pick, of[pick] + 1) < 0.6))
                    break;
                // Each step moves the total by one toward count, so the loop ends unless the break
                // stops it first.
                of[pick] += total < count ? 1 : -1;
                total += total < count ? 1 : -1;
            }
            std::vector<Flash> seen;
            for (std::size_t r = 0; r < runs.size(); ++r)
                for (int k = 0; k < of[r]; ++k)
                    seen.push_back({runs[r].letter, runs[r].on, runs[r].off, k, of[r]});
            // Short of count, polling goes on. The result can exceed count when every run already
            // holds a single flash.
            if (std::ssize(seen) >= count) return seen;
        }
        if (Clock::now() > until) {
            // The message lists each run's letter and length, or "(still white)" when its off time
            // is still the default.
            problem_ = "flashes seen for " + std::to_string(count) + ":";
            for (const Flash& run : runs) {
                const bool stillWhite = run.off == Clock::time_point{};
                problem_ +=
                    std::string(" ") + run.letter + " " +
                    (stillWhite ? "(still white)"
                                : std::to_string(std::lround(ms(run.off - run.on))) + " ms");
            }
            return {};
        }
        std::this_thread::sleep_for(5ms);
    }
}

void Player::noteFlashes(const std::vector<Flash>& seen) {
    for (const Flash& flash : seen) {
        flashes_.push_back(flash);
        // Cue 100 ms after the white. It is exact only for a run's first flash, because later
        // flashes share the run's on time. The last field indexes flashes_.
        cues_.push_back({std::string(clipOf(flash.letter)), flash.on + 100ms, flash.repeat == 0,
                         static_cast<int>(flashes_.size()) - 1});
    }
}

std::string Player::playRound(int count, const std::function<void()>& whileLit) {
    // The mark is taken before the press, so no frame after it is missed.
    const std::size_t from = mark();
    const auto pressed = press(layout::start);
    cues_.push_back({"START", pressed});
    const std::vector<Flash> seen = readFlashes(from, count, whileLit);
    if (seen.empty()) return {};
    startToWhite_.push_back(seen.front().on - pressed);
    noteFlashes(seen);
    std::string sequence;
    for (const Flash& flash : seen) sequence += flash.letter;
    return sequence;
}

std::string Player::readRound(std::size_t from, int count) {
    const std::vector<Flash> seen = readFlashes(from, count);
    noteFlashes(seen);
    std::string sequence;
    for (const Flash& flash : seen) sequence += flash.letter;
    return sequence;
}

bool Player::enter(std::string_view sequence) {
    for (char letter : sequence) {
        const std::size_t q = quarterOf(letter);
        auto failed = [&](const std::string& why) {
            problem_ = std::string("entering ") + letter + ": " + why;
            return false;
        };
        if (q >= letters.size()) return failed("not a colour");
        // Starts at the latest frame already taken, so a board already at rest is accepted without
        // a new frame.
        std::size_t from = mark() == 0 ? 0 : mark() - 1;
        if (!session_.eyes().waitFor(from, atRest, 5s))
            return failed("the board not at rest in 5 s");
        // A fresh mark before the click, so the white found is one that followed it.
        from = mark();
        const auto pressed = press(layout::quarters[q]);
        const auto lit = session_.eyes().waitFor(
            from, [&](const Watcher::Colours& c) { return c[q] == white; }, 2s);
        if (!lit) return failed("no white within 2 s of the click");
        const auto back = session_.eyes().waitFor(
            from, [&](const Watcher::Colours& c) { return c[q] != white; }, 5s);
        if (!back) return failed("still white 5 s after the click");
        clickToWhite_.push_back(lit->at - pressed);
        // A clicked quarter lights once, so each click is a flash of its own.
        noteFlashes({{letter, lit->at, back->at, 0, 1}});
    }
    return true;
}

bool Player::judge(Verdict expected, const std::string& target, char rightPressOn,
                   const std::function<void()>& onFace) {
    std::size_t from = mark();
    // A letter picks its quarter for a right-press; 0 picks the Judge button.
    const auto pressed = rightPressOn != 0
                             ? press(layout::quarters[quarterOf(rightPressOn)], Screen::Right)
                             : press(layout::judge);
    cues_.push_back({expected == Verdict::Right ? "ATARI" : "HAZURE", pressed});
    if (expected == Verdict::Right) {
        const auto face = session_.eyes().waitFor(from, smiling, 5s);
        if (!face) return false;
        judgeToSmile_.push_back(face->at - pressed);
        if (onFace) onFace();
        return true;
    }
    const auto face = session_.eyes().waitFor(from, glum, 5s);
    if (!face) return false;
    judgeToGlum_.push_back(face->at - pressed);
    if (onFace) onFace();
    // The replay is read from the press's frame, one flash per letter of target.
    const std::vector<Flash> replay = readFlashes(from, static_cast<int>(target.size()));
    if (replay.empty()) return false;
    glumFaceShown_.push_back(replay.front().on - face->at);
    noteFlashes(replay);
    replayed_.clear();
    for (const Flash& flash : replay) replayed_ += flash.letter;
    // The index line counts as shown when, within 3 s, the quarters are at rest and both corner
    // probes are white.
    indexLineSeen_ =
        session_.eyes()
            .waitFor(
                from,
                [&](const Watcher::Colours& c) {
                    return atRest(c) && c[indexProbes] == white && c[indexProbes + 1] == white;
                },
                3s)
            .has_value();
    // True only when the replayed letters equal target in order.
    return replayed_ == target;
}

void Player::pressEnd() { press(layout::end); }

// Grabs the whole window, layout::window in size, at the origin found in launch.
QImage Player::snap() { return session_.hands().grab(QRect(session_.origin(), layout::window)); }

}  // namespace player
