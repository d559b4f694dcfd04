/*
 * Runs a private PipeWire stack, with its pulse server, inside a folder of the caller's. `start`
 * writes edited copies of the system configuration under the folder, launches a session bus, then
 * pipewire, wireplumber and pipewire-pulse with an environment pointing at the folder, and polls
 * pactl until the test sink shows. The children are kept in launch order, which `serverPids`
 * relies on, and the destructor pops them from the back so the last launched goes first.
 */
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "pulse.h"

namespace support {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened yields an empty string, because the stream's iterator range is then
// empty.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The null sink, in the clips' rate so that the monitor's recording is not resampled again.
const char* const nullSink = R"(
    { factory = adapter
      args = { factory.name = support.null-audio-sink node.name = "melquad_test"
               media.class = "Audio/Sink" audio.position = [ MONO ] audio.rate = 22050
               monitor.channel-volumes = true object.linger = true } }
)";

// The text without its `vm.overrides = { ... }` blocks.
std::string withoutOverrides(std::string text) {
    // After an erase the search resumes at the same offset, since the text that followed has moved
    // into place. A block ends at the first '}' after the keyword, so "a vm.overrides = { x = 1 }
    // b" becomes "a  b". A keyword with no '}' after it stops the loop and is kept.
    for (auto at = text.find("vm.overrides"); at != std::string::npos;
         at = text.find("vm.overrides", at)) {
        const auto end = text.find('}', at);
        if (end == std::string::npos) break;
        text.erase(at, end + 1 - at);
    }
    return text;
}

}  // namespace

// `command -v` prints one line per program it finds, so "6\n" means all six were found; the system
// configuration must exist because `writeConfiguration` copies it.
bool PrivatePipeWire::available() {
    return output("for p in pipewire pipewire-pulse wireplumber dbus-daemon pactl parec; do "
                  "command -v $p; done | wc -l") == "6\n" &&
           fs::exists("/usr/share/pipewire/pipewire.conf");
}

PrivatePipeWire::PrivatePipeWire(fs::path folder) : folder_(std::move(folder)) {}

// Popping from the back destroys pipewire-pulse and wireplumber before pipewire, and pipewire
// before the bus they were started on.
PrivatePipeWire::~PrivatePipeWire() {
    while (!processes_.empty()) processes_.pop_back();
}

// Copies of the system's configuration with the virtual machine's overrides taken out (they
// force a quantum of 1024 samples, unlike a desktop) and the null sink added.
void PrivatePipeWire::writeConfiguration() const {
    // `start` sets XDG_CONFIG_HOME to folder/config, so these copies are read in place of the
    // system's.
    const fs::path dir = folder_ / "config" / "pipewire";
    fs::create_directories(dir);
    for (const char* name : {"pipewire.conf", "pipewire-pulse.conf"}) {
        std::string text = withoutOverrides(readText(fs::path("/usr/share/pipewire") / name));
        if (std::string(name) == "pipewire.conf") {
            const std::string objects = "context.objects = [";
            const auto at = text.find(objects);
            // The sink becomes the first entry of the list; without the key, the file is written
            // without it and `start` times out waiting for the sink.
            if (at != std::string::npos) text.insert(at + objects.size(), nullSink);
        }
        std::ofstream(dir / name) << text;
    }
}

bool PrivatePipeWire::start() {
    // Ends the children of an earlier start before the folder is reused.
    processes_.clear();
    const fs::path runtime = folder_ / "runtime";
    fs::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    writeConfiguration();
    const std::string bus = "unix:path=" + (folder_ / "bus").string();
    const std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime.string(),
                                       "XDG_CONFIG_HOME=" + (folder_ / "config").string(),
                                       "DBUS_SESSION_BUS_ADDRESS=" + bus, "PULSE_SERVER",
                                       "PIPEWIRE_RUNTIME_DIR", "DISPLAY"};
    const std::string log = (folder_ / "server.log").string();
    processes_.push_back(std::make_unique<Child>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--address=" + bus}, env,
        log));
    // dbus-daemon creates the socket file once it listens, and the other daemons need the bus.
    // This waits up to 5 s, checking every 10 ms, and fails if the socket never appears.
    for (const auto until = Clock::now() + 5s; !fs::exists(folder_ / "bus");) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(10ms);
    }
    // The order fixes the indices `serverPids` reads (0 bus, 1 pipewire, 2 wireplumber, 3
    // pipewire-pulse); the 100 ms gap gives each daemon a head start over the next.
    for (const char* program : {"pipewire", "wireplumber", "pipewire-pulse"}) {
        processes_.push_back(std::make_unique<Child>(std::vector<std::string>{program}, env, log));
        std::this_thread::sleep_for(100ms);
    }
    const std::string query = "PULSE_SERVER=" + address() + " pactl list short sinks 2>/dev/null";
    // Polls for up to 10 s, every 50 ms, for the sink defined in the configuration, whose name
    // matches PrivatePulse::sink.
    for (const auto until = Clock::now() + 10s; Clock::now() < until;) {
        if (output(query).find(PrivatePulse::sink) != std::string::npos) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

std::string PrivatePipeWire::address() const {
    // pipewire-pulse listens at pulse/native under XDG_RUNTIME_DIR, which `start` set to
    // folder/runtime.
    return "unix:" + (folder_ / "runtime" / "pulse" / "native").string();
}

std::vector<pid_t> PrivatePipeWire::serverPids() const {
    // Fewer than four children means `start` stopped early, so there is nothing to report.
    if (processes_.size() < 4) return {};
    return {processes_[1]->pid(), processes_[3]->pid()};
}

}  // namespace support
