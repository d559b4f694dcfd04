#include "sound_bench.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <thread>

#include "app/pulse_output.h"
#include "app/sound.h"
#include "child.h"
#include "clips.h"
#include "media/embedded.h"
#include "monitor.h"

namespace bench {

namespace {

using namespace std::chrono_literals;

constexpr int kPlays = 32;
constexpr const char* kClips[] = {"RED", "BLUE", "YELLOW", "GREEN"};
// Samples within one step of silence: a clip's own near-silent samples, or rounding.
bool sounding(std::uint8_t s) { return std::abs(s - 128) > 1; }

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Play {
    std::string clip;
    Clock::time_point called, returned;
    bool counted = true;
};

struct Heard {
    double onsetMs, returnMs;
    bool click, broken;
};

// Where a clip's own first and last sounding samples are.
std::pair<std::size_t, std::size_t> soundingSpan(std::span<const std::uint8_t> clip) {
    std::size_t first = 0, last = clip.size() - 1;
    while (first < last && !sounding(clip[first])) ++first;
    while (last > first && !sounding(clip[last])) --last;
    return {first, last};
}

// Finds the plays in the recording, in order, each as its first sounding stretch after the
// previous one; a stretch longer than its clip has a click at an end, one with 2 ms or more of
// silence inside is broken.
std::vector<Heard> hear(const Recording& rec, const std::vector<Play>& plays) {
    std::vector<Heard> out;
    std::size_t from = 0;
    for (const Play& play : plays) {
        const auto clip = player::samplesOf(play.clip);
        const auto [first, last] = soundingSpan(clip);
        std::size_t f = from;
        while (f < rec.samples.size() && !sounding(rec.samples[f])) ++f;
        if (f >= rec.samples.size()) break;
        std::size_t l = f, quiet = 0, longestQuiet = 0;
        for (std::size_t i = f; i < rec.samples.size() && quiet < 2205; ++i) {
            if (sounding(rec.samples[i])) {
                longestQuiet = std::max(longestQuiet, quiet);
                quiet = 0;
                l = i;
            } else {
                ++quiet;
            }
        }
        from = l + 1;
        if (!play.counted) continue;
        const auto onset = rec.at(f - std::min(f, first));
        const auto end = rec.at(l + (clip.size() - 1 - last));
        out.push_back({ms(onset - play.called), ms(play.returned - end),
                       l - f > last - first + 22, longestQuiet >= 44});
    }
    return out;
}

std::vector<std::int16_t> wide(std::span<const std::uint8_t> clip) {
    std::vector<std::int16_t> out;
    for (std::uint8_t s : clip) out.push_back(static_cast<std::int16_t>((s - 128) * 256));
    return out;
}

using Player = std::function<void(const std::string& clip)>;

// Plays kPlays clips with a flash's gap between them, after one that is not counted.
std::vector<Play> playRound(const Player& play) {
    std::vector<Play> plays;
    for (int i = -1; i < kPlays; ++i) {
        const std::string clip = kClips[(i + 4) % 4];
        const auto called = Clock::now();
        play(clip);
        plays.push_back({clip, called, Clock::now(), i >= 0});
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
    Monitor monitor(server.address, "melquad_test.monitor");
    if (!monitor.recording()) {
        std::cerr << "bench: cannot record " << server.name << "\n";
        return {};
    }
    std::this_thread::sleep_for(1s);
    auto sound = std::make_unique<Sound>();
    const Player game = [&](const std::string& clip) { sound->play(media::embedded().find(clip).bytes); };
    // The floor: the same stream with the smallest block the server gives.
    auto floorOutput = sound::PulseOutput::connect(std::chrono::microseconds(500));
    floorOutput->wait(Clock::now() + 1s);
    const Player floor = [&](const std::string& clip) {
        std::string why;
        floorOutput->play(wide(player::samplesOf(clip)), why);
    };
    std::vector<Play> plays[4];
    plays[0] = playRound(game);
    plays[1] = playRound(floor);
    {
        support::Child stress({"stress-ng", "--cpu", "2", "--quiet"});
        std::this_thread::sleep_for(1s);
        plays[2] = playRound(game);
        plays[3] = playRound(floor);
    }
    floorOutput.reset();
    std::this_thread::sleep_for(1s);
    const double withGame = restingServerCpu(server);
    sound.reset();
    const double without = restingServerCpu(server);
    const Recording recording = monitor.finish();

    std::vector<Play> all;
    for (const auto& round : plays) all.insert(all.end(), round.begin(), round.end());
    const std::vector<Heard> heard = hear(recording, all);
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
    const auto click = [](const Heard& h) { return double(h.click); };
    const auto broken = [](const Heard& h) { return double(h.broken); };
    const std::string n = server.name + ": ";
    const bool pw = server.pipewire;
    return {
        {n + "first sample heard - play() called", pw ? "<= 35 ms p95" : "<= 3 / 5 ms", "ms",
         values(0, onset), values(1, onset)},
        {n + "play() return - last sample heard", pw ? "0 .. +8 ms" : "0 .. +1 ms", "ms",
         values(0, back), values(1, back)},
        {n + "clips with a click at an end, of 32", "0", "", count(0, click), count(1, click)},
        {n + "clips broken under stress-ng --cpu 2, of 32", "0", "", count(2, broken),
         count(3, broken)},
        {n + "server CPU at rest per 10 s (floor: no game)", "unchanged", "ms", {withGame},
         {without}},
    };
}

}  // namespace bench
