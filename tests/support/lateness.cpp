#include "lateness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace support {

void expectOnTime(const std::string& what, std::vector<double> late, const Lateness& bound) {
    ASSERT_FALSE(late.empty()) << what;
    std::sort(late.begin(), late.end());
    const std::size_t last = late.size() - 1, tenth = last / 10;
    const double low = late[tenth], median = late[last / 2], high = late[last - tenth];
    std::cout << "  " << what << " (ms, " << late.size() << "): least " << late.front()
              << ", tenth " << low << ", median " << median << ", ninth tenth " << high << ", most "
              << late.back() << "\n";
    EXPECT_GT(late.front(), bound.least) << what;
    EXPECT_GT(low, bound.low) << what;
    EXPECT_LT(median, bound.median) << what;
    EXPECT_LT(high, bound.high) << what;
    EXPECT_LT(late.back(), bound.most) << what;
}

}  // namespace support
