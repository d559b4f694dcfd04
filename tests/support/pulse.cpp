/*
 * Runs a private PulseAudio server and records its sink's monitor, all through child processes and
 * pactl's output. PrivatePulse::start launches one server with a socket and a null sink in the
 * folder, then waits for pactl to list the sink; stop, kill, pause and resume act on that one
 * child. A Recorder runs parec on the sink's monitor into a WAVE file; `finish` ends parec and
 * cuts the samples out of the file with dataChunk.
 */
#include "pulse.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "media/bytes.h"
#include "riff.h"

namespace support {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// `limit` lets `headerBytes` read only the start of a file that parec is still writing. A missing
// file gives an empty vector.
std::vector<std::uint8_t> readFile(const fs::path& path, std::size_t limit = SIZE_MAX) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes;
    for (std::istreambuf_iterator<char> it(in), end; it != end && bytes.size() < limit; ++it)
        bytes.push_back(static_cast<std::uint8_t>(*it));
    return bytes;
}

// Where the samples start in a WAVE file's bytes; 0 when its data chunk has not begun.
std::size_t samplesStart(const std::vector<std::uint8_t>& file) {
    // A present chunk header is enough even with no samples yet: the empty span then points at the
    // file's end. For example, a 12-byte RIFF header, a 24-byte fmt chunk and an 8-byte data
    // header give 44.
    const auto data = dataChunk(file);
    return data.data() == nullptr ? 0 : static_cast<std::size_t>(data.data() - file.data());
}

}  // namespace

// "3\n" means all three programs were found, one line each.
bool PrivatePulse::available() {
    return output("for p in pulseaudio parec pactl; do command -v $p; done | wc -l") == "3\n";
}

PrivatePulse::PrivatePulse(fs::path folder, bool realtime, Sink kind)
    : folder_(std::move(folder)), realtime_(realtime), kind_(kind) {}

bool PrivatePulse::start() {
    // Destroys any earlier server child before a new one takes the folder.
    server_.reset();
    std::error_code ignored;
    fs::remove(folder_ / "native", ignored);  // left behind by a killed server
    // One flag sets both the real-time and the high-priority option.
    const std::string priority = realtime_ ? "yes" : "no";
    server_ = std::make_unique<Child>(
        std::vector<std::string>{
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
            "--realtime=" + priority, "--high-priority=" + priority, "-L",
            "module-native-protocol-unix socket=" + (folder_ / "native").string() +
                " auth-anonymous=1",
            "-L",
            // Rewinds would re-render what the monitor has already passed on: an exact sink
            // renders only what it plays.
            std::string("module-null-sink format=u8 rate=22050 channels=1 ") +
                (kind_ == Sink::exact ? "norewinds=1 " : "") + "sink_name=" + sink},
        std::vector<std::string>{"HOME=" + folder_.string(),
                                 "PULSE_RUNTIME_PATH=" + (folder_ / "runtime").string(), "DISPLAY"},
        (folder_ / "server.log").string());
    const std::string query = "PULSE_SERVER=" + address() + " pactl list short sinks 2>/dev/null";
    // Also stops as soon as the server has exited, so a failed start returns false without waiting
    // the full 10 s.
    for (const auto until = Clock::now() + 10s; Clock::now() < until && server_->running();) {
        if (output(query).find(sink) != std::string::npos) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

void PrivatePulse::stop() {
    if (server_) server_->stop();
}

void PrivatePulse::kill() {
    if (!server_) return;
    // SIGKILL lets the server close no connection. Waiting up to 3 s makes sure it is gone before
    // a restart, and that restart removes the socket file it leaves behind.
    server_->signal(SIGKILL);
    server_->wait(3000ms);
}

void PrivatePulse::pause() {
    // SIGSTOP freezes the process, but its socket stays, so clients connect and then hang until
    // SIGCONT.
    if (server_) server_->signal(SIGSTOP);
}

void PrivatePulse::resume() {
    if (server_) server_->signal(SIGCONT);
}

std::string PrivatePulse::address() const { return "unix:" + (folder_ / "native").string(); }

// Reads the number after the first "configured " in pactl's sink listing as microseconds. atoll
// stops at the first non-digit, so "configured 2000000 usec" gives 2 s; no key or no number gives
// zero.
std::chrono::microseconds PrivatePulse::renderAhead() const {
    const std::string sinks = output("PULSE_SERVER=" + address() + " pactl list sinks 2>/dev/null");
    const std::string key = "configured ";
    const auto at = sinks.find(key);
    if (at == std::string::npos) return {};
    return std::chrono::microseconds(std::atoll(sinks.c_str() + at + key.size()));
}

// The short listing has one line per sink input.
std::string playbackStreams(const std::string& serverAddress) {
    return output("PULSE_SERVER=" + serverAddress + " pactl list short sink-inputs 2>/dev/null");
}

Recorder::Recorder(const std::string& serverAddress, fs::path file, Asks asks)
    : file_(std::move(file)) {
    // The monitor is recorded in the sink's own format, 8-bit mono at 22050 Hz, so parec does not
    // convert it.
    std::vector<std::string> command{"parec", "-d", std::string(PrivatePulse::sink) + ".monitor",
                                     "--format=u8", "--rate=22050", "--channels=1",
                                     "--file-format=wav"};
    if (asks == Asks::smallLatency) command.push_back("--latency-msec=10");
    command.push_back(file_.string());
    parec_ = std::make_unique<Child>(command,
                                     std::vector<std::string>{"PULSE_SERVER=" + serverAddress});
}

// Only the first 256 bytes are read; the result stays 0 until the data chunk's header is in them.
std::size_t Recorder::headerBytes() const { return samplesStart(readFile(file_, 256)); }

std::vector<std::uint8_t> Recorder::finish() {
    if (parec_) {
        // SIGINT lets parec close the file itself. Waiting up to 3 s before reading avoids a
        // half-written file, and the reset makes a second call skip this.
        parec_->signal(SIGINT);
        parec_->wait(3000ms);
        parec_.reset();
    }
    const std::vector<std::uint8_t> file = readFile(file_);
    const std::size_t start = samplesStart(file);
    // No data chunk means no samples.
    if (start == 0) return {};
    // The chunk's size, written when parec closes the file, leaves out the pad byte that
    // follows an odd chunk; a parec that lost its server leaves the size unwritten.
    std::size_t size = file.size() - start;
    // The size field is the 4 bytes just before the samples. With 1001 bytes after a start of 44,
    // a stated 1000 drops the pad byte, while a stated 0 or 1200 keeps all 1001.
    const std::size_t stated = media::get32(&file[start - 4]);
    if (stated > 0 && stated <= size) size = stated;
    return {file.begin() + static_cast<std::ptrdiff_t>(start),
            file.begin() + static_cast<std::ptrdiff_t>(start + size)};
}

}  // namespace support
