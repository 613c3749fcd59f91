/*
 * Times single calls and picks ranks from the collected samples, sorting its own copy.
 */
#include "bench/support/timing.hpp"

#include <algorithm>
#include <chrono>

namespace market::bench {

double micros_of(const std::function<void()>& once) {
  const auto begin = std::chrono::steady_clock::now();
  once();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin)
      .count();
}

double percentile(std::vector<double> micros, double p) {
  std::sort(micros.begin(), micros.end());
  // The rank is truncated: with 10 samples, p = 0.5 gives 4.5, so index 4.
  return micros[static_cast<std::size_t>(p * (micros.size() - 1))];
}

}  // namespace market::bench
