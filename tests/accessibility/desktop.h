#pragma once

#include <memory>
#include <string>
#include <vector>

#include "child.h"
#include "temp_dir.h"

namespace a11y {

// A child process leading a process group of its own, stopped with all it started.
class Group {
public:
    Group(std::vector<std::string> argv, const std::vector<std::string>& env);
    ~Group();
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;
    bool running() { return child_.running(); }

private:
    support::Child child_;
};

// What a desktop with a screen reader gives a program: a private session bus, the
// accessibility bus launcher on it (which starts the accessibility bus and its registry), and
// accessibility switched on through the launcher's status, as the desktop's settings do.
class Desktop {
public:
    Desktop();
    // Empty when it is ready, else what went wrong.
    const std::string& failure() const { return failure_; }
    const std::string& sessionBus() const { return sessionBus_; }
    // The environment a program started on this desktop gets.
    std::vector<std::string> env() const;
    // The environment of a program on a desktop without any bus, hence without assistive
    // technology.
    std::vector<std::string> withoutBus() const;

private:
    bool start();
    std::vector<std::string> on(const std::string& bus) const;
    std::string call(const std::string& arguments) const;

    support::TempDir home_{"melquad_a11y"};
    std::unique_ptr<Group> sessionDaemon_, launcher_;
    std::string sessionBus_, failure_;
};

}  // namespace a11y
