#include "sound_bench.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <thread>

#include <pulse/simple.h>

#include "app/pulse_output.h"
#include "app/sound.h"
#include "child.h"
#include "clips.h"
#include "media/embedded.h"
#include "monitor.h"
#include "pulse.h"
#include "temp_dir.h"

namespace bench {

namespace {

using namespace std::chrono_literals;

constexpr int kPlays = 32;
constexpr int kPressed = 6;
constexpr const char* kClips[] = {"RED", "BLUE", "YELLOW", "GREEN"};
// Samples within one step of silence: a clip's own near-silent samples, or rounding.
bool sounding(std::uint8_t s) { return std::abs(s - 128) > 1; }

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Play {
    std::string clip;
    Clock::time_point called, returned;
    bool counted = true;
    Clock::duration renderAhead{};  // the sink's, while it played
};

struct Heard {
    double onsetMs, returnMs, lateMs;  // late: how much longer than its clip the play lasted
    bool click, broken;
    double worstPart;  // the least correlation of a twentieth of the clip with what was heard
};

double correlation(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    const double n = static_cast<double>(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        sa += a[i];
        sb += b[i];
        saa += double(a[i]) * a[i];
        sbb += double(b[i]) * b[i];
        sab += double(a[i]) * b[i];
    }
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    return va <= 0 || vb <= 0 ? 0 : (sab - sa * sb / n) / std::sqrt(va * vb);
}

// The clip aligned with the recording near `at` (resampling shifts it by a few samples), then
// each twentieth of it correlated with what was heard there: a dropped, repeated or shifted
// stretch of samples shows as a twentieth that no longer matches.
double worstTwentieth(const std::vector<std::uint8_t>& heard, std::span<const std::uint8_t> clip,
                      std::size_t at) {
    if (heard.size() < clip.size() + 80) return 0;
    std::size_t best = at;
    double bestR = -2;
    for (std::size_t from = at - std::min<std::size_t>(at, 40); from <= at + 40; ++from) {
        if (from + clip.size() > heard.size()) break;
        const double r = correlation(clip, std::span(heard).subspan(from, clip.size()));
        if (r > bestR) bestR = r, best = from;
    }
    double worst = 1;
    const std::size_t part = clip.size() / 20;
    for (std::size_t k = 0; k < 20 && best + clip.size() <= heard.size(); ++k) {
        const auto piece = clip.subspan(k * part, part);
        // A twentieth of near silence (the clip's own quiet start or end) has nothing to match.
        if (std::ranges::count_if(piece, sounding) < static_cast<std::ptrdiff_t>(part / 2)) continue;
        worst = std::min(worst, correlation(piece, std::span(heard).subspan(best + k * part, part)));
    }
    return worst;
}

// Where a clip's own first and last sounding samples are.
std::pair<std::size_t, std::size_t> soundingSpan(std::span<const std::uint8_t> clip) {
    std::size_t first = 0, last = clip.size() - 1;
    while (first < last && !sounding(clip[first])) ++first;
    while (last > first && !sounding(clip[last])) --last;
    return {first, last};
}

// The monitor of a sink that rewinds blanks up to one rewind (about 110 bytes) at a clip's start.
constexpr std::size_t kBlanked = 128;

// Where a clip's samples, less those a rewind may blank, are found byte for byte from `from` on,
// within two seconds; samples.size() where they are not (PipeWire resamples them).
std::size_t exactly(const std::vector<std::uint8_t>& samples, std::span<const std::uint8_t> clip,
                    std::size_t from) {
    if (clip.size() <= 2 * kBlanked || from >= samples.size()) return samples.size();
    const auto tail = clip.subspan(kBlanked);
    const auto end = samples.begin() + static_cast<std::ptrdiff_t>(
                                           std::min(samples.size(), from + clip.size() + 44100));
    const auto at = std::search(samples.begin() + static_cast<std::ptrdiff_t>(from), end,
                                tail.begin(), tail.end());
    return at == end ? samples.size() : static_cast<std::size_t>(at - samples.begin()) - kBlanked;
}

// Finds each play in the recording: its samples byte for byte where the server keeps them, else
// the first sounding stretch after its call and after the previous play; a stretch longer than
// its clip has a click at an end, one with 2 ms or more of silence inside is broken. The monitor
// passes samples on as the sink renders them, ahead of playing them.
std::vector<Heard> hear(const Recording& recording, const std::vector<Play>& plays) {
    std::vector<Heard> out;
    const Timeline line = recording.fit(plays.front().called, plays.back().returned + 100ms);
    const auto& samples = recording.samples;
    std::size_t from = 0;
    for (const Play& play : plays) {
        const auto clip = player::samplesOf(play.clip);
        const auto [first, last] = soundingSpan(clip);
        const std::size_t called = std::max(from, line.index(play.called - play.renderAhead - 1ms));
        std::size_t f = exactly(samples, clip, called - std::min(called, kBlanked));
        std::size_t l = f + clip.size() - 1, longestQuiet = 0;
        const bool exact = f < samples.size();
        if (!exact) {
            f = called;
            while (f < samples.size() && !sounding(samples[f])) ++f;
        }
        if (f >= samples.size()) {
            std::cerr << "bench: a play of " << play.clip << " was not heard\n";
            continue;
        }
        if (!exact) {
            std::size_t quiet = 0;
            l = f;
            const std::size_t limit = std::min(samples.size(), f + clip.size() + 1102);
            for (std::size_t i = f; i < limit && quiet < 1102; ++i) {
                if (sounding(samples[i])) {
                    longestQuiet = std::max(longestQuiet, quiet);
                    quiet = 0;
                    l = i;
                } else {
                    ++quiet;
                }
            }
            f -= std::min(f, first);
            l += clip.size() - 1 - last;
        }
        from = l + 1;
        if (!play.counted) continue;
        const auto onset = line.at(f) + play.renderAhead;
        const auto end = line.at(l) + play.renderAhead;
        const auto length = player::samplesLength(clip.size());
        const bool click = !exact && l - f > clip.size() + 22;
        out.push_back({ms(onset - play.called), ms(play.returned - end),
                       ms(play.returned - play.called - length), click, longestQuiet >= 44,
                       exact ? 1.0 : worstTwentieth(samples, clip, f)});
    }
    return out;
}

std::vector<std::int16_t> wide(std::span<const std::uint8_t> clip) {
    std::vector<std::int16_t> out;
    for (std::uint8_t s : clip) out.push_back(static_cast<std::int16_t>((s - 128) * 256));
    return out;
}

using Player = std::function<void(const std::string& clip)>;

// The floor: on PulseAudio the game's own kind of stream with the smallest block the server
// gives; on PipeWire the simplest client, a stream kept playing and drained after each clip.
// It is connected only for its own plays, since its stream changes the sink or the graph for
// every stream.
class Floor {
public:
    explicit Floor(bool pipewire) : pipewire_(pipewire) {}
    ~Floor() { close(); }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    void open() {
        if (pipewire_) {
            const pa_sample_spec spec{PA_SAMPLE_S16NE, 22050, 1};
            simple_ = pa_simple_new(nullptr, "melquad-bench-floor", PA_STREAM_PLAYBACK, nullptr,
                                    "floor", &spec, nullptr, nullptr, nullptr);
            return;
        }
        output_ = sound::PulseOutput::connect(std::chrono::microseconds(500));
        output_->wait(Clock::now() + 1s);
    }
    void play(const std::string& clip) {
        if (!simple_ && !output_) open();
        const auto samples = wide(player::samplesOf(clip));
        if (simple_ != nullptr) {
            pa_simple_write(simple_, samples.data(), samples.size() * 2, nullptr);
            pa_simple_drain(simple_, nullptr);
            return;
        }
        std::string why;
        output_->play(samples, why);
    }
    void close() {
        if (simple_ != nullptr) pa_simple_free(simple_);
        simple_ = nullptr;
        output_.reset();
    }

private:
    bool pipewire_;
    pa_simple* simple_ = nullptr;
    std::unique_ptr<sound::PulseOutput> output_;
};

// Plays kPlays clips with a flash's gap between them, after one that is not counted.
std::vector<Play> playRound(const Player& play, Monitor& monitor) {
    std::vector<Play> plays;
    Clock::duration ahead{};
    for (int i = -1; i < kPlays; ++i) {
        const std::string clip = kClips[(i + 4) % 4];
        const auto called = Clock::now();
        play(clip);
        plays.push_back({clip, called, Clock::now(), i >= 0, ahead});
        if (i < 0) ahead = plays.front().renderAhead = monitor.renderAhead();
        std::this_thread::sleep_for(100ms);
    }
    return plays;
}

double serverCpuMs(const Server& server) {
    double sum = 0;
    for (pid_t pid : server.pids) sum += cpuMs(pid);
    return sum;
}

double restingServerCpu(const Server& server) {
    const double before = serverCpuMs(server);
    std::this_thread::sleep_for(10s);
    return serverCpuMs(server) - before;
}

}  // namespace

double cpuMs(pid_t pid) {
    double ns = 0;
    const auto tasks = std::filesystem::path("/proc") / std::to_string(pid) / "task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "schedstat");
        double onCpu = 0;
        if (in >> onCpu) ns += onCpu;
    }
    return ns / 1e6;
}

double contextSwitches(pid_t pid) {
    double count = 0;
    const auto tasks = std::filesystem::path("/proc") / std::to_string(pid) / "task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "status");
        for (std::string line; std::getline(in, line);)
            if (line.find("ctxt_switches:") != std::string::npos)
                count += std::atof(line.c_str() + line.find(':') + 1);
    }
    return count;
}

std::vector<Figure> soundFigures(const Server& server) {
    setenv("PULSE_SERVER", server.address.c_str(), 1);
    // PipeWire's quantum at rest: 1024 samples at 48 kHz.
    Monitor monitor(server.address, "melquad_test.monitor", server.pipewire ? 470 : 0);
    if (!monitor.recording()) {
        std::cerr << "bench: cannot record " << server.name << "\n";
        return {};
    }
    std::this_thread::sleep_for(1s);
    auto sound = std::make_unique<Sound>();
    const Player game = [&](const std::string& clip) { sound->play(media::embedded().find(clip).bytes); };
    Floor floorOutput(server.pipewire);
    const Player floor = [&](const std::string& clip) { floorOutput.play(clip); };
    std::vector<Play> plays[4];
    plays[0] = playRound(game, monitor);
    plays[1] = playRound(floor, monitor);
    floorOutput.close();
    {
        support::Child stress({"stress-ng", "--cpu", "2", "--quiet"});
        std::this_thread::sleep_for(1s);
        plays[2] = playRound(game, monitor);
        plays[3] = playRound(floor, monitor);
        floorOutput.close();
    }
    // A press, then its click's clip 80 ms later, after 5 s of quiet; the floor's stream from
    // rest, opened as long before its play as the game's output is prepared before a first one.
    std::vector<double> pressed, pressedFloor;
    auto playLate = [](const Player& play, const std::string& clip) {
        const auto called = Clock::now();
        play(clip);
        return ms(Clock::now() - called - player::samplesLength(player::samplesOf(clip).size()));
    };
    for (int i = 0; i < kPressed; ++i) {
        std::this_thread::sleep_for(5s);
        sound->wake();
        std::this_thread::sleep_for(80ms);
        pressed.push_back(playLate(game, kClips[i % 4]));
    }
    for (int i = 0; i < kPressed; ++i) {
        floorOutput.open();
        std::this_thread::sleep_for(2500ms);
        pressedFloor.push_back(playLate(floor, kClips[i % 4]));
        floorOutput.close();
    }
    std::printf("  %s: the sink renders %.1f ms ahead for the game's stream, %.1f ms for the "
                "floor's\n",
                server.name.c_str(), ms(plays[0].front().renderAhead),
                ms(plays[1].front().renderAhead));
    const Recording recording = monitor.finish();
    // At rest as on a desktop, where the server suspends a sink idle for a few seconds.
    if (!server.pipewire)
        support::output("PULSE_SERVER=" + server.address +
                        " pactl load-module module-suspend-on-idle timeout=2 >/dev/null");
    std::this_thread::sleep_for(7s);
    const double withGame = restingServerCpu(server);
    sound.reset();
    const double without = restingServerCpu(server);

    std::vector<Heard> heard;
    for (const auto& round : plays)
        for (const Heard& h : hear(recording, round)) heard.push_back(h);
    for (int round = 0; round < 4; ++round) {
        int broken = 0, mismatched = 0;
        double worst = 1;
        for (std::size_t i = std::size_t(round) * kPlays;
             i < std::min(heard.size(), std::size_t(round + 1) * kPlays); ++i) {
            broken += heard[i].broken;
            mismatched += heard[i].worstPart < 0.9;
            worst = std::min(worst, heard[i].worstPart);
        }
        std::printf("  %s: %s%s, %d of %d clips broken, %d with a twentieth correlating below "
                    "0.9 (least %.2f)\n",
                    server.name.c_str(), round % 2 ? "floor" : "game",
                    round >= 2 ? " under stress" : "", broken, kPlays, mismatched, worst);
    }
    if (heard.size() != 4 * kPlays)
        std::cerr << "bench: " << server.name << ": found " << heard.size() << " of "
                  << 4 * kPlays << " plays in the recording\n";
    auto values = [&](int round, auto field) {
        std::vector<double> out;
        for (std::size_t i = std::size_t(round) * kPlays;
             i < std::min(heard.size(), std::size_t(round + 1) * kPlays); ++i)
            out.push_back(field(heard[i]));
        return out;
    };
    auto count = [&](int round, auto field) {
        double n = 0;
        for (double v : values(round, field)) n += v;
        return std::vector<double>{n};
    };
    const auto onset = [](const Heard& h) { return h.onsetMs; };
    const auto back = [](const Heard& h) { return h.returnMs; };
    const auto late = [](const Heard& h) { return h.lateMs; };
    const auto click = [](const Heard& h) { return double(h.click); };
    const auto broken = [](const Heard& h) { return double(h.broken); };
    const std::string n = server.name + ": ";
    const bool pw = server.pipewire;
    const Figure length{n + "later plays: play() - clip", pw ? "" : "<= 2 / 5 ms", "ms",
                        values(0, late), values(1, late)};
    const Figure clicks{n + "clips with a click at an end, of 32", "0", "", count(0, click),
                        count(1, click)};
    const Figure atRest{n + "server CPU at rest per 10 s (floor: no game)", "unchanged", "ms",
                        {withGame}, {without}};
    const Figure afterPress{n + "a press, 80 ms later a play after 5 s quiet: play() - clip",
                            pw ? "<= 5 / 10 ms" : "", "ms", pressed, pressedFloor};
    // Through PipeWire's pulse server the monitor's deliveries are resampled and batched, and
    // the fitted line puts onsets before the calls: only lengths, clicks and rest are kept.
    if (pw) return {length, afterPress, clicks, atRest};
    return {{n + "later plays: onset after play()", "<= 3 / 5 ms", "ms", values(0, onset),
             values(1, onset)},
            {n + "later plays: return - last sample heard", "0 .. +1 ms", "ms", values(0, back),
             values(1, back)},
            length,
            afterPress,
            clicks,
            {n + "clips broken under stress-ng --cpu 2, of 32", "0", "", count(2, broken),
             count(3, broken)},
            atRest};
}

namespace {

constexpr int kFirstPlays = 16;
// How long after the window shows a person presses Start, at the soonest.
constexpr auto kFindStart = 2500ms;

// One first play through each, on one fresh server: the game's, then the floor's once the
// game's stream is gone.
bool firstPlays(Kind kind, std::vector<Heard>& game, std::vector<Heard>& floor) {
    PrivateServer running(kind);
    if (!running.start()) return false;
    const Server server = running.server();
    setenv("PULSE_SERVER", server.address.c_str(), 1);
    Monitor monitor(server.address, "melquad_test.monitor", server.pipewire ? 470 : 0);
    const auto& clip = media::embedded().find("START");
    std::vector<Play> plays;
    {
        Sound sound;
        sound.prepare();
        std::this_thread::sleep_for(kFindStart);
        const auto called = Clock::now();
        sound.play(clip.bytes);
        plays.push_back({"START", called, Clock::now(), true, monitor.renderAhead()});
    }
    {
        Floor output(server.pipewire);
        output.open();
        std::this_thread::sleep_for(kFindStart);
        const auto called = Clock::now();
        output.play("START");
        plays.push_back({"START", called, Clock::now(), true, monitor.renderAhead()});
        std::this_thread::sleep_for(300ms);
    }
    const Recording recording = monitor.finish();
    for (std::size_t i = 0; i < plays.size(); ++i)
        for (const Heard& h : hear(recording, {plays[i]})) (i == 0 ? game : floor).push_back(h);
    return true;
}

}  // namespace

const char* nameOf(Kind kind) {
    switch (kind) {
        case Kind::rewinding:
            return "PulseAudio, rewinding sink";
        case Kind::exact:
            return "PulseAudio, norewinds sink";
        case Kind::pipewire:
            return "PipeWire";
    }
    return "";
}

bool PrivateServer::start() {
    if (kind_ == Kind::pipewire) {
        pipewire_ = std::make_unique<support::PrivatePipeWire>(folder_.path());
        return support::PrivatePipeWire::available() && pipewire_->start();
    }
    pulse_ = std::make_unique<support::PrivatePulse>(
        folder_.path(), true,
        kind_ == Kind::exact ? support::PrivatePulse::Sink::exact
                             : support::PrivatePulse::Sink::rewinding);
    return pulse_->start();
}

Server PrivateServer::server() const {
    if (pipewire_) return {nameOf(kind_), pipewire_->address(), pipewire_->serverPids(), true};
    return {nameOf(kind_), pulse_->address(), {pulse_->pid()}, false};
}

std::vector<Figure> firstPlayFigures(Kind kind) {
    std::vector<Heard> game, floor;
    for (int run = 0; run < kFirstPlays; ++run)
        if (!firstPlays(kind, game, floor)) {
            std::cerr << "bench: no private " << nameOf(kind) << "\n";
            return {};
        }
    auto values = [](const std::vector<Heard>& heard, double Heard::*field) {
        std::vector<double> out;
        for (const Heard& h : heard) out.push_back(h.*field);
        return out;
    };
    const std::string n = std::string(nameOf(kind)) + ": first play: ";
    std::vector<Figure> out{{n + "play() - clip", "<= 5 / 10 ms", "ms", values(game, &Heard::lateMs),
                             values(floor, &Heard::lateMs)}};
    if (kind == Kind::pipewire) return out;
    out.push_back({n + "onset after play()", "<= 3 / 5 ms", "ms", values(game, &Heard::onsetMs),
                   values(floor, &Heard::onsetMs)});
    out.push_back({n + "return - last sample heard", "0 .. +1 ms", "ms", values(game, &Heard::returnMs),
                   values(floor, &Heard::returnMs)});
    return out;
}

}  // namespace bench
