// sound_test.cpp - the ratio named as an interval.
#include <gtest/gtest.h>

#include "interval.h"

namespace {

TEST(Interval, EveryPairOfTheKeysRange) {
    // Row a, column b, both 1..10.
    const char *const want[10][10] = {
        {"1:1 pryma", "2:1 oktawa", "3:1 kwinta + oktawa", "4:1 2 oktawy", "5:1 tercja wielka + 2 oktawy", "6:1 kwinta + 2 oktawy", "7:1 septyma naturalna + 2 oktawy", "8:1 3 oktawy", "9:1 sekunda wielka + 3 oktawy", "10:1 tercja wielka + 3 oktawy"},
        {"2:1 oktawa", "1:1 pryma", "3:2 kwinta", "2:1 oktawa", "5:2 tercja wielka + oktawa", "3:1 kwinta + oktawa", "7:2 septyma naturalna + oktawa", "4:1 2 oktawy", "9:2 sekunda wielka + 2 oktawy", "5:1 tercja wielka + 2 oktawy"},
        {"3:1 kwinta + oktawa", "3:2 kwinta", "1:1 pryma", "4:3 kwarta", "5:3 seksta wielka", "2:1 oktawa", "7:3", "8:3 kwarta + oktawa", "3:1 kwinta + oktawa", "10:3 seksta wielka + oktawa"},
        {"4:1 2 oktawy", "2:1 oktawa", "4:3 kwarta", "1:1 pryma", "5:4 tercja wielka", "3:2 kwinta", "7:4 septyma naturalna", "2:1 oktawa", "9:4 sekunda wielka + oktawa", "5:2 tercja wielka + oktawa"},
        {"5:1 tercja wielka + 2 oktawy", "5:2 tercja wielka + oktawa", "5:3 seksta wielka", "5:4 tercja wielka", "1:1 pryma", "6:5 tercja mała", "7:5", "8:5 seksta mała", "9:5 septyma mała", "2:1 oktawa"},
        {"6:1 kwinta + 2 oktawy", "3:1 kwinta + oktawa", "2:1 oktawa", "3:2 kwinta", "6:5 tercja mała", "1:1 pryma", "7:6", "4:3 kwarta", "3:2 kwinta", "5:3 seksta wielka"},
        {"7:1 septyma naturalna + 2 oktawy", "7:2 septyma naturalna + oktawa", "7:3", "7:4 septyma naturalna", "7:5", "7:6", "1:1 pryma", "8:7", "9:7", "10:7"},
        {"8:1 3 oktawy", "4:1 2 oktawy", "8:3 kwarta + oktawa", "2:1 oktawa", "8:5 seksta mała", "4:3 kwarta", "8:7", "1:1 pryma", "9:8 sekunda wielka", "5:4 tercja wielka"},
        {"9:1 sekunda wielka + 3 oktawy", "9:2 sekunda wielka + 2 oktawy", "3:1 kwinta + oktawa", "9:4 sekunda wielka + oktawa", "9:5 septyma mała", "3:2 kwinta", "9:7", "9:8 sekunda wielka", "1:1 pryma", "10:9"},
        {"10:1 tercja wielka + 3 oktawy", "5:1 tercja wielka + 2 oktawy", "10:3 seksta wielka + oktawa", "5:2 tercja wielka + oktawa", "2:1 oktawa", "5:3 seksta wielka", "10:7", "5:4 tercja wielka", "10:9", "1:1 pryma"},
    };
    for (int a = 1; a <= 10; ++a)
        for (int b = 1; b <= 10; ++b) EXPECT_EQ(interval_name(a, b), want[a - 1][b - 1]) << a << ":" << b;
}

}  // namespace
