// Prints the program's figures: responsiveness, rhythm and sound as a player meets them, the
// start-up and memory against a minimal Qt window, the CPU used at rest, and the headless
// game's cost per colour.
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "figures.h"
#include "headless.h"
#include "player.h"
#include "sound_bench.h"

namespace {

using namespace std::chrono_literals;
using namespace player;
using bench::Figure;

// The program measured: the one built here, unless another is named.
std::string program = MELQUAD_EXECUTABLE;

// Returns the first line of the file that begins with `key`, so the default empty key gives the
// file's first line; an unreadable file or no match gives an empty string.
std::string firstLine(const std::string& path, const std::string& key = {}) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key)) return line;
    return {};
}

// Describes the machine from the text after "model name: " in /proc/cpuinfo, the online cores,
// uname and /proc/loadavg; main prints it before and after the run.
void printMachine() {
    std::string cpu = firstLine("/proc/cpuinfo", "model name");
    cpu = cpu.substr(cpu.find(':') + 2);
    utsname uts{};
    uname(&uts);
    std::printf("machine: %s, %ld cores, %s %s, load average %s\n", cpu.c_str(),
                sysconf(_SC_NPROCESSORS_ONLN), uts.sysname, uts.release,
                firstLine("/proc/loadavg").c_str());
}

// Resident memory in KiB.
double residentKiB(pid_t pid) {
    // The VmRSS line holds the key and then the figure in kB; streaming skips the key and takes
    // the number, and a missing line leaves 0.
    std::istringstream line(firstLine("/proc/" + std::to_string(pid) + "/status", "VmRSS:"));
    std::string key;
    double kib = 0;
    line >> key >> kib;
    return kib;
}

// One launch's time from start to the probe turning red, and its resident memory 2 s later; both
// are NaN when the window did not show within 20 s.
struct Launch {
    double startupMs;
    double residentKiB;
};

// Starts a program whose first frame paints the probe red, and measures it.
Launch launch(Screen& screen, const std::string& executable, const std::vector<std::string>& env) {
    // The window's origin plus the first quarter's offset: a point inside the minimal window,
    // which is red all over, and one where the game shows normalColour('R').
    const QPoint probe = QPoint(277, 99) + layout::quarters[0];
    support::Child child({executable}, env);
    // Polls every 200 µs so that start-up is timed to a fraction of a millisecond; a child that
    // exits early ends the wait too.
    while (screen.pixel(probe) != normalColour('R') && child.running()) {
        if (Clock::now() - child.started() > 20s) return {NAN, NAN};
        std::this_thread::sleep_for(200us);
    }
    const double startup = ms(Clock::now() - child.started());
    std::this_thread::sleep_for(2s);
    const double resident = residentKiB(child.pid());
    child.stop();
    while (screen.pixel(probe) == normalColour('R')) std::this_thread::sleep_for(10ms);
    return {startup, resident};
}

// Launches the minimal window and the game in turn, five times each, so that a drift in the
// machine's load touches both sides of each ratio.
std::vector<Figure> startupAndMemory() {
    XServer x;
    support::TempDir folder("melquad_bench");
    support::PrivatePulse server(folder.path(), true);
    Screen screen(x.display());
    if (!screen.connected() || !server.start()) {
        std::cerr << "bench: no X server or sound server for the start-up figures\n";
        return {};
    }
    const std::vector<std::string> env{"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb",
                                       "PULSE_SERVER=" + server.address()};
    std::vector<double> startup, memory;
    for (int i = 0; i < 5; ++i) {
        const Launch minimal = launch(screen, MINIMAL_WINDOW, env);
        const Launch game = launch(screen, program, env);
        // For example, 330 ms against the minimal window's 300 ms gives 1.10, just within the
        // goal; a NaN launch makes the ratio NaN.
        startup.push_back(game.startupMs / minimal.startupMs);
        memory.push_back(game.residentKiB / minimal.residentKiB);
        std::printf(
            "  launch %d: start-up %.0f ms (minimal window %.0f ms), resident %.0f KiB "
            "(%.0f KiB)\n",
            i + 1, game.startupMs, minimal.startupMs, game.residentKiB, minimal.residentKiB);
    }
    return {{"start-up, exec to first frame, / window with label", "<= 1.10", "", startup},
            {"resident memory at rest, / window with label", "<= 1.15", "", memory}};
}

// Plays five rounds, the last one missed after enough clicks for the click figures; the round
// `restBefore` (0 for the first) is started 5 s after the previous verdict, the others at once.
bool play(Player& player, int restBefore = -1) {
    // count is the argument to playRound and count - 2 is the round's index from 0, so restBefore
    // 3 sleeps before the fourth round, which is played with count 5.
    int count = 2;
    // The second and fourth rounds are judged right with a press on G and on R; '\0' passes no
    // press for the first and third rounds.
    for (char rightPressOn : {'\0', 'G', '\0', 'R'}) {
        if (count - 2 == restBefore) std::this_thread::sleep_for(5s);
        const std::string target = player.playRound(count++);
        if (target.empty() || !player.enter(target) ||
            !player.judge(Player::Verdict::Right, target, rightPressOn))
            return false;
    }
    if (count - 2 == restBefore) std::this_thread::sleep_for(5s);
    const std::string target = player.playRound(count);
    std::string entry;
    while (player.clickToWhite().size() + entry.size() < 32) entry += "RBYG"[entry.size() % 4];
    if (target.empty() || !player.enter(entry)) return false;
    return player.judge(Player::Verdict::Wrong, target);
}

// Plays the rounds in one session, measures the game at rest and closes it, then turns the
// player's timings and the session's recording into figures.
std::vector<Figure> played() {
    Session session(true);
    const std::string problem = session.launch(program);
    if (!problem.empty()) {
        std::cerr << "bench: " << problem << "\n";
        return {};
    }
    std::printf("  the sound server's sink renders %.1f ms ahead\n", ms(session.renderAhead()));
    Player player(session);
    if (!play(player)) std::cerr << "bench: the play went wrong; figures are partial\n";
    // At rest after the rounds, with the sound output connected.
    const pid_t game = session.game().pid();
    // A second's settling after the last verdict keeps the rounds' work out of the 10 s at-rest
    // window.
    std::this_thread::sleep_for(1s);
    const double cpuBefore = bench::cpuMs(game), switchesBefore = bench::contextSwitches(game);
    std::this_thread::sleep_for(10s);
    const double atRest = bench::cpuMs(game) - cpuBefore;
    // The switches counted over 10 s, divided by 10, give wake-ups per second: 12 switches make
    // 1.2.
    const double wakeUps = (bench::contextSwitches(game) - switchesBefore) / 10;
    player.pressEnd();
    session.game().wait(10s);

    Figure click{"click to white", "<= 16.7 ms", "ms", {}};
    for (auto d : player.clickToWhite()) click.values.push_back(ms(d));
    Figure length{"flash length - (100 ms + clip)", "<= 5 / 8 ms", "ms", {}};
    // Only single flashes (of == 1) are measured, less 100 ms and the letter's clip: a 503 ms
    // flash with a 400 ms clip gives 3 ms.
    for (const Flash& f : player.flashes())
        if (f.of == 1)
            length.values.push_back(ms(f.off - f.on - 100ms - lengthOf(clipOf(f.letter))));
    Figure start{"Start to first white - 3681 ms", "<= 8 ms", "ms", {}};
    // 3681 ms is taken off each Start-to-first-white interval, so each value is the delay beyond
    // that.
    for (auto d : player.startToWhite()) start.values.push_back(ms(d) - 3681);

    Figure onset{"sound onset - (white onset + 100 ms)", "< 25 ms", "ms", {}};
    Figure end{"white end - sound end", "0 .. 17 ms", "ms", {}};
    const auto recording = session.recorder()->finish();
    std::string fault;
    const auto heard = hear(recording, session.recordingStart(), player.cues(), fault);
    // When hearing fails, the raw 8-bit recording is written to the temp directory, and whatever
    // was heard is still used.
    if (!fault.empty()) {
        const auto kept = std::filesystem::temp_directory_path() / "melquad-bench-recording.u8";
        std::ofstream(kept, std::ios::binary)
            .write(reinterpret_cast<const char*>(recording.data()),
                   static_cast<std::streamsize>(recording.size()));
        std::cerr << "bench: " << fault << "; sound figures are partial (recording kept as "
                  << kept.string() << ")\n";
    }
    for (const Heard& h : heard) {
        if (h.cue.flash < 0) continue;
        const Flash& flash = player.flashes()[static_cast<std::size_t>(h.cue.flash)];
        // Onsets count only for cues marked exact, and ends only for a flash's last repeat, whose
        // sound end is set against the white end.
        if (h.cue.exact) onset.values.push_back(ms(h.onset - h.cue.at));
        if (flash.repeat == flash.of - 1) end.values.push_back(ms(flash.off - h.end));
    }
    return {click, length, start, onset, end,
            {"wake-ups at rest, all threads, per second", "<= 1", "", {wakeUps}},
            {"CPU time in 10 s at rest", "<= 2 ms", "ms", {atRest}}};
}

// The game's rhythm on a sound server players have, Start pressed a few seconds after the
// window shows, as a person would, and every click held 80 ms, as a person's is; the fourth round
// is started 5 s after the third's verdict.
std::vector<Figure> rhythmOn(SoundServer kind, const std::string& name) {
    Session session(true, {}, kind);
    const std::string problem = session.launch(program);
    if (!problem.empty()) {
        std::cerr << "bench: " << name << ": " << problem << "\n";
        return {};
    }
    std::this_thread::sleep_for(2500ms);
    Player player(session);
    constexpr auto hold = 80ms;
    player.holdClicks(hold);
    if (!play(player, 3)) std::cerr << "bench: " << name << ": the play went wrong; figures are partial\n";
    player.pressEnd();
    session.game().wait(10s);
    const auto& starts = player.startToWhite();
    std::vector<double> late[4];  // the first round, the second, after a rest, the later ones
    for (std::size_t i = 0; i < starts.size(); ++i)
        late[i == 3 ? 2 : i < 2 ? i : 3].push_back(ms(starts[i] - hold) - 3681);
    const std::string n = name + ": ";
    // The second round's first value plus 5 ms becomes the goal for the first-round and after-rest
    // rows; substr keeps five characters, so 17.345678 prints as 17.34; "?" is used when there is
    // no second round.
    const std::string second = late[1].empty() ? "?" : std::to_string(late[1].front() + 5);
    Figure length{n + "flash length - (100 ms + clip)",
                  kind == SoundServer::pipewire ? "<= 25 / 45 ms" : "<= 5 / 8 ms", "ms", {}};
    for (const Flash& f : player.flashes())
        if (f.of == 1)
            length.values.push_back(ms(f.off - f.on - 100ms - lengthOf(clipOf(f.letter))));
    Figure face{n + "Judge to smiling face - ATARI length", "<= 45 ms", "ms", {}};
    // play() judges the second and fourth rounds with a right press, which acts on the press.
    for (std::size_t i = 0; i < player.judgeToSmile().size(); ++i)
        face.values.push_back(ms(player.judgeToSmile()[i] - (i % 2 ? 0ms : hold) - lengthOf("ATARI")));
    const std::string title = n + "Start (released) to first white - 3681 ms, ";
    return {{title + "first round", "<= " + second.substr(0, 5) + " ms", "ms", late[0]},
            {title + "second round", "", "ms", late[1]},
            {title + "5 s after a verdict", "<= " + second.substr(0, 5) + " ms", "ms", late[2]},
            {title + "later rounds", "<= 45 ms", "ms", late[3]},
            length,
            face};
}

// The sound output in this process against private servers of the three kinds players have,
// and the game's rhythm on each.
std::vector<Figure> againstServers(const std::string& only) {
    using bench::Kind;
    std::vector<Figure> out;
    auto add = [&](std::vector<Figure> figures) {
        for (auto& f : figures) out.push_back(std::move(f));
    };
    const std::pair<Kind, SoundServer> kinds[] = {{Kind::rewinding, SoundServer::rewindingPulse},
                                                  {Kind::exact, SoundServer::exactPulse},
                                                  {Kind::pipewire, SoundServer::pipewire}};
    for (const auto& [kind, session] : kinds) {
        // A non-empty filter keeps only the kinds whose name contains it, so "PipeWire" selects
        // the last kind.
        if (!only.empty() && std::string(bench::nameOf(kind)).find(only) == std::string::npos)
            continue;
        {
            bench::PrivateServer server(kind);
            if (!server.start()) {
                std::cerr << "bench: a private server did not come up; its figures are left out\n";
                continue;
            }
            add(bench::soundFigures(server.server()));
        }
        add(bench::firstPlayFigures(kind));
        add(rhythmOn(session, bench::nameOf(kind)));
    }
    return out;
}

std::vector<Figure> headless() {
    std::vector<Figure> out;
    // Each round plays level + 1 colours, so the three levels run 3,300, 30,030 and 300,003
    // colours in all; the goal "flat" asks that the cost per colour not grow with the level.
    for (const auto& [level, rounds] : {std::pair{10, 300}, {1000, 30}, {100000, 3}}) {
        Figure f{"headless cost per colour, level " + std::to_string(level), "flat", "us", {}};
        for (int i = 0; i < rounds; ++i) f.values.push_back(bench::microsecondsPerColour(level));
        out.push_back(std::move(f));
    }
    return out;
}

}  // namespace

int main(int argc, char* argv[]) {
    // --sound: the sound output's figures alone; --sound WORD: on the servers whose names hold
    // it ("rewinding", "norewinds", "PipeWire").
    const bool soundOnly = argc > 1 && std::string(argv[1]) == "--sound";
    const std::string only = soundOnly && argc > 2 ? argv[2] : "";
    if (argc > 1 && !soundOnly) program = argv[1];
    printMachine();
    std::vector<Figure> figures = soundOnly ? std::vector<Figure>{} : played();
    for (auto& f : againstServers(only)) figures.push_back(std::move(f));
    if (soundOnly) {
        std::printf("\n");
        bench::printTable(figures);
        return 0;
    }
    for (auto& f : startupAndMemory()) figures.push_back(std::move(f));
    for (auto& f : headless()) figures.push_back(std::move(f));
    std::printf("\n");
    bench::printTable(figures);
    printMachine();
}
