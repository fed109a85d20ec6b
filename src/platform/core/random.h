#pragma once
// Seeded random numbers; the headless player seeds it fixed so that runs repeat.
#include <cstdint>
#include <random>

namespace plat {

class Random {
public:
    explicit Random(uint32_t seed = 12345) : gen_(seed) {}
    void seed(uint32_t s) { gen_.seed(s); }
    // Uniform in [lo, hi].
    float range(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen_); }
    // Uniform in [lo, hi).
    int rangeInt(int lo, int hi) { return hi <= lo ? lo : std::uniform_int_distribution<int>(lo, hi - 1)(gen_); }

private:
    std::mt19937 gen_;
};

}  // namespace plat
