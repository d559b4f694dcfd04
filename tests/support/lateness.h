#pragma once

#include <string>
#include <vector>

namespace support {

// Bounds, in ms, on how late a kind of moment comes. A busy machine now and then holds back a
// thread, a paint or a server for tens of milliseconds, so single moments are judged loosely:
// the median shows a steady delay of the program's, the middle eight in ten the usual spread
// (judged from ten figures on), and every one must keep within what only a fault explains (a
// wait held to a deadline, a clip cut short, a pause left out).
struct Lateness {
    double least, low, median, high, most;
};

// Prints the spread of these lateness figures and checks it against the bounds.
void expectOnTime(const std::string& what, std::vector<double> late, const Lateness& bound);

// Checks that these figures' median is no more than `tolerance` above a yardstick's, measured in
// the same run: a delay of the program's moves the median, one moment held back by the machine
// does not.
void expectNoLater(const std::string& what, std::vector<double> late, const std::string& yardstick,
                   std::vector<double> measured, double tolerance);

}  // namespace support
