#include "speech.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace a11y {

using namespace std::chrono_literals;

namespace {

void write(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << content;
}

}  // namespace

Orca::Orca(const Desktop& desktop, const std::string& display) {
    if (!start(desktop, display) && failure_.empty()) failure_ = "Orca did not start";
}

Orca::~Orca() {
    orca_.reset();
    speech_.reset();
}

bool Orca::start(const Desktop& desktop, const std::string& display) {
    const std::filesystem::path& dir = folder_.path();
    if (dir.empty()) return false;
    // The voice: the time its speech begins, then the text, one line each. The null sound
    // device keeps the speech server from looking for a sound server.
    write(dir / "voice", "#!/bin/sh\nprintf '%s\\t%s\\n' \"$(date +%s%N)\" \"$1\" >> '" +
                             (dir / "said").string() + "'\n");
    std::filesystem::permissions(dir / "voice", std::filesystem::perms::owner_all);
    write(dir / "said", "");
    write(dir / "conf/speechd.conf",
          "AddModule \"file\" \"sd_generic\" \"file.conf\"\n"
          "DefaultModule file\n"
          "AudioOutputMethod \"alsa\"\n"
          "AudioALSADevice \"null\"\n");
    write(dir / "conf/modules/file.conf",
          "GenericExecuteSynth \"'" + (dir / "voice").string() + "' \\'$DATA\\'\"\n"
          "GenericDelimiters \"\"\n"
          "GenericMaxChunkLength 100000\n"
          "AddVoice \"en\" \"male1\" \"file\"\n"
          "AddVoice \"ja\" \"male1\" \"file\"\n"
          "GenericLanguage \"en\" \"en\" \"utf-8\"\n"
          "GenericLanguage \"ja\" \"ja\" \"utf-8\"\n");
    const std::string socket = (dir / "speechd.sock").string();
    std::vector<std::string> env = desktop.env();
    env.push_back("DISPLAY=" + display);
    env.push_back("SPEECHD_ADDRESS=unix_socket:" + socket);
    // The screen reader's side stands for a person's desktop, and on a loaded machine it is not
    // the part under test: it runs ahead of the game, which keeps its ordinary priority.
    speech_ = std::make_unique<Group>(
        std::vector<std::string>{"nice", "-n", "-10", "speech-dispatcher", "--run-single", "--timeout", "0",
                                 "--config-dir", (dir / "conf").string(), "--log-dir",
                                 dir.string(), "--socket-path", socket},
        env);
    for (const auto until = support::Clock::now() + 10s; !std::filesystem::exists(socket);) {
        if (support::Clock::now() > until || !speech_->running()) {
            failure_ = "speech-dispatcher did not open its socket (see " + dir.string() + ")";
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    // Orca refuses to start beside another Orca of the same user, found with pgrep; the test's
    // own session is the only one it must look at (another may be running on the machine).
    write(dir / "bin/pgrep", "#!/bin/sh\nexec /usr/bin/pgrep -s 0 \"$@\"\n");
    std::filesystem::permissions(dir / "bin/pgrep", std::filesystem::perms::owner_all);
    // Newer Orca names the C locale's language "C", for which the voice would get Latin-1.
    env.push_back("LANG=en_US.UTF-8");
    const char* path = getenv("PATH");
    env.push_back("PATH=" + (dir / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
    orca_ = std::make_unique<Group>(
        std::vector<std::string>{"nice", "-n", "-10", "sh", "-c", "orca 2>'" + (dir / "orca.log").string() + "'; echo ended $? >>'" + (dir / "orca.log").string() + "'"},
        env);
    if (!waitFor("", 30s)) {
        failure_ = (orca_->running() ? "Orca said nothing within 30 s: " : "Orca ended: ") + log();
        return false;
    }
    return true;
}

std::string Orca::log() const {
    std::ifstream in(folder_.path() / "orca.log");
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

bool Orca::running() const { return orca_ && orca_->running(); }

std::vector<Utterance> Orca::said() const {
    std::vector<Utterance> out;
    std::ifstream in(folder_.path() / "said");
    std::string line;
    while (std::getline(in, line)) {
        // A line that does not begin with the time continues the utterance before it.
        const std::size_t tab = line.find('\t');
        const bool timed = tab != std::string::npos && tab > 0 &&
                           line.find_first_not_of("0123456789") == tab;
        if (!timed) {
            if (!out.empty()) out.back().text += "\n" + line;
            continue;
        }
        const auto ns = std::chrono::nanoseconds(std::stoll(line.substr(0, tab)));
        out.push_back({std::chrono::system_clock::time_point(
                           std::chrono::duration_cast<std::chrono::system_clock::duration>(ns)),
                       line.substr(tab + 1)});
    }
    return out;
}

bool Orca::waitFor(const std::string& text, std::chrono::milliseconds timeout) const {
    for (const auto until = support::Clock::now() + timeout;; std::this_thread::sleep_for(20ms)) {
        for (const Utterance& u : said())
            if (u.text.find(text) != std::string::npos) return true;
        if (support::Clock::now() > until) return false;
    }
}

}  // namespace a11y
