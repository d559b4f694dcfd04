#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "figures.h"
#include "pulse.h"
#include "temp_dir.h"

namespace bench {

// A sound server to measure against: its name in the table, its address, its processes.
struct Server {
    std::string name;
    std::string address;
    std::vector<pid_t> pids;
    bool pipewire = false;
};

// The servers players have: PulseAudio with a desktop's rewinding sink, PulseAudio rendering only
// what it plays, and PipeWire with its pulse server at its default quantum.
enum class Kind { rewinding, exact, pipewire };
const char* nameOf(Kind kind);

// A private server of a kind, in a folder of its own, stopped with the object.
class PrivateServer {
public:
    explicit PrivateServer(Kind kind) : kind_(kind) {}
    bool start();
    Server server() const;

private:
    Kind kind_;
    support::TempDir folder_{"melquad_bench_sound"};
    std::unique_ptr<support::PrivatePulse> pulse_;
    std::unique_ptr<support::PrivatePipeWire> pipewire_;
};

// The game's first play, each on a server started for it, played as a person would: the
// program is up (the output prepared) a few seconds before the first Start. The floor beside.
std::vector<Figure> firstPlayFigures(Kind kind);

// The game's sound output played in this process, with the physical floor (the same stream
// with the smallest block) beside each figure: onset, return, clicks, clips broken under load,
// and the server's CPU at rest.
std::vector<Figure> soundFigures(const Server& server);

// CPU time of all a process's threads, in milliseconds, and their context switches.
double cpuMs(pid_t pid);
double contextSwitches(pid_t pid);

}  // namespace bench
