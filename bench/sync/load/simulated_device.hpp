#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bench/sync/load/cloud_setup.hpp"
#include "bench/sync/load/sale_changes.hpp"
#include "market/core/time/hlc.hpp"

namespace market::bench {

// One request as the device saw it: when it began, how long until its whole reply had come,
// and whether that reply was a 200.
struct Sample {
  std::chrono::steady_clock::time_point at;
  double micros = 0;
  bool ok = false;
};

// What a device recorded since it was last asked: its pushes and pulls, and its failures by
// kind ("push 500", "pull: Connection", ...).
struct Samples {
  std::vector<Sample> pushes;
  std::vector<Sample> pulls;
  std::map<std::string, long> failures;
};

// A paired shop computer doing what its sync client does against the cloud at
// 127.0.0.1:`port`. `catch_up` and `cycle` run on one thread at a time; `take` may be called
// from any other thread meanwhile.
class SimulatedDevice {
 public:
  SimulatedDevice(int port, PairedDevice paired);

  // Pulls everything the device may see from cursor 0 and takes the branch's warehouse and
  // cash drawer from it for the sales to come; not recorded. Throws std::runtime_error when
  // the cloud refuses or the branch has neither.
  void catch_up();

  // One sync cycle on one keep-alive connection: pushes the rows of a new sale, then pulls
  // from the cursor until `has_more` is false. A failed request ends the cycle; the cursor
  // moves only with a pulled page, as on a shop computer.
  void cycle();

  // Everything recorded since the last call.
  Samples take();

 private:
  // Runs `call`, records its sample under `kind` (and its failure, named after `what`), and
  // gives back the reply when it was a 200.
  std::optional<httplib::Response> timed(const char* what, std::vector<Sample> Samples::*kind,
                                         const std::function<httplib::Result()>& call);

  int port_;
  PairedDevice paired_;
  core::hlc::Clock clock_;
  Till till_;
  long long cursor_ = 0;
  std::mutex lock_;
  Samples samples_;
};

}  // namespace market::bench
