// quiz.cpp - the quiz's order and its key.
#include "snapshot/sheets/quiz.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>

namespace quiz {

std::vector<int> order(int count, unsigned long seed) {
    std::vector<int> o(static_cast<std::size_t>(std::max(count, 0)));
    for (int k = 0; k < count; ++k) o[static_cast<std::size_t>(k)] = k;
    std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
    for (int k = count - 1; k > 0; --k) {
        // A number below k + 1 without bias: draws past the last whole run of k + 1 are drawn again.
        const std::uint32_t bound = static_cast<std::uint32_t>(k) + 1, limit = UINT32_MAX - UINT32_MAX % bound;
        std::uint32_t x;
        do x = static_cast<std::uint32_t>(rng());
        while (x >= limit);
        std::swap(o[static_cast<std::size_t>(k)], o[x % bound]);
    }
    return o;
}

std::string key_line(int number, int a, int b, const std::vector<int> &phases, const std::string &words) {
    std::string s = std::to_string(number) + ": " + std::to_string(a) + ":" + std::to_string(b) + ",";
    for (std::size_t k = 0; k < phases.size(); ++k) s += (k ? " = " : " ") + std::to_string(phases[k]) + "\u00b0";
    return words.empty() ? s : s + "; " + words;
}

}  // namespace quiz
