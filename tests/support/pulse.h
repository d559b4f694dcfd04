#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "child.h"

namespace support {

// A private PulseAudio server in a folder of the caller's, with one null sink in the clips'
// format (8-bit mono 22050 Hz). It can be stopped, killed and started again in the same folder.
class PrivatePulse {
public:
    static constexpr const char* sink = "melquad_test";
    static bool available();  // pulseaudio, pactl and parec are installed

    // `exact`: the sink renders only what it plays, so that its monitor records it byte for
    // byte. `rewinding`: as a desktop's sinks, it renders far ahead (2 s) while no stream asks
    // for less, and takes back only a little of it when one comes; its monitor blanks up to one
    // such rewind (about 110 bytes) at a clip's start.
    enum class Sink { exact, rewinding };

    // `realtime`: priorities as a desktop's server has them (its sink thread real-time), so that
    // the test's own load does not break the sound up.
    explicit PrivatePulse(std::filesystem::path folder, bool realtime = false,
                          Sink kind = Sink::exact);

    bool start();                 // returns once the sink is there
    void stop();                  // as a server shut down
    void kill();                  // as a crash would: no goodbye to the clients
    void pause();                 // as a hung server: it stops answering, its socket stays
    void resume();
    std::string address() const;  // for PULSE_SERVER
    pid_t pid() const { return server_ ? server_->pid() : 0; }
    // How far ahead of time the sink renders, and so how early its monitor passes samples on,
    // as configured for the streams connected now; zero if unknown.
    std::chrono::microseconds renderAhead() const;

private:
    std::filesystem::path folder_;
    bool realtime_;
    Sink kind_;
    std::unique_ptr<Child> server_;
};

// A private PipeWire with its pulse server, headless, as a desktop runs it (no virtual machine's
// larger minimum quantum), with one null sink of the same name, on a session bus of its own.
class PrivatePipeWire {
public:
    static bool available();  // pipewire, pipewire-pulse, wireplumber, dbus-daemon, pactl, parec

    explicit PrivatePipeWire(std::filesystem::path folder);
    ~PrivatePipeWire();

    bool start();  // returns once the sink is there
    std::string address() const;
    // The processes serving the sound: pipewire and pipewire-pulse.
    std::vector<pid_t> serverPids() const;

private:
    void writeConfiguration() const;

    std::filesystem::path folder_;
    std::vector<std::unique_ptr<Child>> processes_;  // stopped in reverse order
};

// The playback streams connected to a server, by pactl: one line each.
std::string playbackStreams(const std::string& serverAddress);

// Records the sink's monitor into a WAVE file with parec.
class Recorder {
public:
    // A recorder asking for small fragments delivers promptly, but pulls the sink to a small
    // block (and PipeWire's graph to a small quantum): one asking nothing measures the server as
    // players have it.
    enum class Asks { smallLatency, nothing };

    Recorder(const PrivatePulse& server, std::filesystem::path file,
             Asks asks = Asks::smallLatency)
        : Recorder(server.address(), std::move(file), asks) {}
    Recorder(const std::string& serverAddress, std::filesystem::path file,
             Asks asks = Asks::smallLatency);
    const std::filesystem::path& file() const { return file_; }
    // Bytes before the first sample in the file, once parec has written its header; 0 before.
    std::size_t headerBytes() const;
    // Ends the recording and returns its samples.
    std::vector<std::uint8_t> finish();

private:
    std::filesystem::path file_;
    std::unique_ptr<Child> parec_;
};

}  // namespace support
