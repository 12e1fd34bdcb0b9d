// SPDX-License-Identifier: MIT
// splitmix64: a small, fast generator that draws the same numbers on every
// platform, for the seeded tests and the benchmark corpora.
#pragma once

#include <cstddef>
#include <cstdint>

#include "environment_setting.hpp"

namespace hanfold::testing {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15U);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9U;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBU;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    char byte_in(unsigned low, unsigned high) {
        return static_cast<char>(low + below(high - low + 1));
    }

private:
    std::uint64_t state_;
};

// How many of a random loop's `count` rounds run: all of them, or one in N
// where HANFOLD_TEST_ONE_ROUND_IN is N (the thread sanitizer's run and the
// emulated CPUs', where each round costs many times more and the edges have
// tests of their own). The first rounds are kept, so that a round's number
// means the same input in every build.
inline int rounds_run_here(int count) {
    const long one_in = positive_setting("HANFOLD_TEST_ONE_ROUND_IN");
    if (one_in == 0)
        return count;
    return static_cast<int>((count + one_in - 1) / one_in);
}

} // namespace hanfold::testing
