#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "figures.h"

namespace bench {

// A sound server to measure against: its name in the table, its address, its processes.
struct Server {
    std::string name;
    std::string address;
    std::vector<pid_t> pids;
    bool pipewire = false;
};

// The game's sound output played in this process, with the physical floor (the same stream
// with the smallest block) beside each figure: onset, return, clicks, clips broken under load,
// and the server's CPU at rest.
std::vector<Figure> soundFigures(const Server& server);

// CPU time of all a process's threads, in milliseconds, and their context switches.
double cpuMs(pid_t pid);
double contextSwitches(pid_t pid);

}  // namespace bench
