#include "desktop.h"

#include <signal.h>
#include <unistd.h>

#include <thread>

namespace a11y {

using namespace std::chrono_literals;

namespace {

// Variables of the test's own environment that would make a program skip the desktop's bus
// or switch accessibility on by itself.
const std::vector<std::string> cleared{"AT_SPI_BUS_ADDRESS", "QT_ACCESSIBILITY",
                                       "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "NO_AT_BRIDGE",
                                       "DBUS_SYSTEM_BUS_ADDRESS"};

// The program leads a group of its own (setsid runs it in place: the child is no group leader,
// so it needs no fork), beside a watch that ends the group once this process has gone, also
// when it was killed: what the program started, the accessibility bus, would outlive it.
std::vector<std::string> prefixed(std::vector<std::string> argv) {
    const std::string watch =
        "(while kill -0 " + std::to_string(getpid()) +
        " 2>/dev/null; do sleep 0.2; done; kill -KILL 0) & exec \"$0\" \"$@\"";
    argv.insert(argv.begin(), {"setsid", "sh", "-c", watch});
    return argv;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

Group::Group(std::vector<std::string> argv, const std::vector<std::string>& env)
    : child_(prefixed(std::move(argv)), env) {}

Group::~Group() {
    const pid_t group = child_.pid();
    kill(-group, SIGTERM);
    if (!child_.wait(2s)) kill(-group, SIGKILL);
    std::this_thread::sleep_for(50ms);
    // Whatever the leader started (the accessibility bus, its registry) goes with it.
    kill(-group, SIGKILL);
}

Desktop::Desktop() {
    if (!start() && failure_.empty()) failure_ = "the accessibility buses did not start";
}

std::vector<std::string> Desktop::env() const { return on(sessionBus_); }

std::vector<std::string> Desktop::withoutBus() const {
    return on("unix:path=" + (home_.path() / "no-bus").string());
}

std::vector<std::string> Desktop::on(const std::string& bus) const {
    std::vector<std::string> out = cleared;
    const std::string home = home_.path().string();
    out.insert(out.end(), {"DBUS_SESSION_BUS_ADDRESS=" + bus, "HOME=" + home,
                           "XDG_RUNTIME_DIR=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                           "XDG_CACHE_HOME=" + home + "/cache", "GSETTINGS_BACKEND=memory"});
    return out;
}

std::string Desktop::call(const std::string& arguments) const {
    return support::output("DBUS_SESSION_BUS_ADDRESS=" + quoted(sessionBus_) +
                           " dbus-send --session --print-reply " + arguments + " 2>&1");
}

bool Desktop::start() {
    if (home_.path().empty()) return false;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    std::vector<std::string> environment = env();
    environment.push_back("DISPLAY");
    sessionDaemon_ = std::make_unique<Group>(
        std::vector<std::string>{"sh", "-c",
                                 "exec dbus-daemon --session --nofork --print-address=3 3>&" +
                                     std::to_string(pipeEnds[1])},
        environment);
    close(pipeEnds[1]);
    char c = 0;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') sessionBus_ += c;
    close(pipeEnds[0]);
    if (sessionBus_.empty()) return false;
    environment = env();
    environment.push_back("DISPLAY");
    // The accessibility bus and its registry run ahead of the game, like the screen reader.
    launcher_ = std::make_unique<Group>(
        std::vector<std::string>{"nice", "-n", "-10", "/usr/libexec/at-spi-bus-launcher"}, environment);
    const std::string owner =
        "--dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "
        "string:org.a11y.Bus";
    for (auto until = support::Clock::now() + 10s; call(owner).find("true") == std::string::npos;) {
        if (support::Clock::now() > until || !launcher_->running()) {
            failure_ = "at-spi-bus-launcher did not take its name on the private session bus";
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    for (const char* property : {"IsEnabled", "ScreenReaderEnabled"}) {
        const std::string answer = call(
            "--dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set "
            "string:org.a11y.Status string:" +
            std::string(property) + " variant:boolean:true");
        if (answer.find("Error") != std::string::npos) {
            failure_ = "accessibility could not be switched on: " + answer;
            return false;
        }
    }
    return true;
}

}  // namespace a11y
