#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "desktop.h"
#include "temp_dir.h"

namespace a11y {

// One thing the screen reader said, and when its speech began (the system clock, which the
// speech server's own process reads too).
struct Utterance {
    std::chrono::system_clock::time_point at;
    std::string text;
};

// Debian's screen reader, Orca, on the desktop's buses and an X server, speaking through a
// private speech server whose only voice writes each utterance to a file; a fresh home, so it
// runs on its default settings and asks nothing. Both stop with the object.
class Orca {
public:
    Orca(const Desktop& desktop, const std::string& display);
    ~Orca();
    // Empty once it has greeted, else what went wrong.
    const std::string& failure() const { return failure_; }
    std::vector<Utterance> said() const;
    // What it wrote on standard error.
    std::string log() const;
    bool running() const;
    // Waits until something it says contains `text`.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout) const;

private:
    bool start(const Desktop& desktop, const std::string& display);

    support::TempDir folder_{"melquad_orca"};
    std::unique_ptr<Group> speech_, orca_;
    std::string failure_;
};

}  // namespace a11y
