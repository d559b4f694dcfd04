/*
 * Checks how late moments came, against bounds or against a yardstick. expectOnTime sorts the
 * figures, then checks the least, the median and the most. From ten figures on, it also checks the
 * values a tenth in from each end. expectNoLater compares only the two medians, so one delayed
 * moment in either list does not decide it.
 */
#include "lateness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace support {

void expectOnTime(const std::string& what, std::vector<double> late, const Lateness& bound) {
    ASSERT_FALSE(late.empty()) << what;
    std::sort(late.begin(), late.end());
    const std::size_t last = late.size() - 1;
    // For five figures, last is 4 and the median is late[2]; for four, it is late[1], the lower
    // middle.
    const double median = late[last / 2];
    std::cout << "  " << what << " (ms, " << late.size() << "): least " << late.front()
              << ", median " << median << ", most " << late.back() << "\n";
    EXPECT_GT(late.front(), bound.least) << what;
    EXPECT_LT(median, bound.median) << what;
    EXPECT_LT(late.back(), bound.most) << what;
    // Fewer than ten have no middle eight in ten to speak of.
    if (late.size() < 10) return;
    // With 20 figures, last is 19, so low is late[1] and high is late[18].
    const double low = late[last / 10], high = late[last - last / 10];
    std::cout << "  " << what << ": a tenth below " << low << ", a tenth above " << high << "\n";
    EXPECT_GT(low, bound.low) << what;
    EXPECT_LT(high, bound.high) << what;
}

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Sorts a copy and takes the lower middle when the count is even.
    return values[(values.size() - 1) / 2];
}

}  // namespace

void expectNoLater(const std::string& what, std::vector<double> late, const std::string& yardstick,
                   std::vector<double> measured, double tolerance) {
    ASSERT_FALSE(late.empty()) << what;
    ASSERT_FALSE(measured.empty()) << yardstick;
    std::cout << "  " << what << " (ms):";
    for (double v : late) std::cout << " " << v;
    std::cout << "\n  " << yardstick << " (ms):";
    for (double v : measured) std::cout << " " << v;
    std::cout << "\n";
    // Only the medians are compared; the printed lists show the whole spread.
    EXPECT_LE(median(late), median(measured) + tolerance)
        << what << ": median " << median(late) << " ms, " << yardstick << ": median "
        << median(measured) << " ms";
}

}  // namespace support
