#pragma once

#include <functional>
#include <vector>

namespace market::bench {

// How long `once` takes, in microseconds of the steady clock.
double micros_of(const std::function<void()>& once);

// The `p`-th fraction (0 to 1) of `micros` by rank, nearest below; `micros` must not be empty.
double percentile(std::vector<double> micros, double p);

}  // namespace market::bench
