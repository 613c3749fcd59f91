/*
 * Keeps start-up work in a map keyed by step, so steps run in the order the enum declares them,
 * whatever the order of registration; shutdown work is a plain list.
 */
#include "market/app/lifecycle.hpp"

#include <string>

#include "market/core/version.hpp"
#include "market/log.hpp"

namespace market::app {
namespace {

bool belongs_to_mode(StartupStep step, bool cloud) {
  switch (step) {
    case StartupStep::open_database:
      return true;
    case StartupStep::ensure_operator:
      return cloud;
    // The steps declared after ensure_operator land here, and a new step counts as local only
    // until it gets its own case.
    default:
      return !cloud;
  }
}

}  // namespace

void Lifecycle::on_startup(StartupStep step, std::function<void()> work) {
  startup_[step].push_back(std::move(work));
}

void Lifecycle::on_shutdown(std::function<void()> work) {
  shutdown_.push_back(std::move(work));
}

void Lifecycle::start(const Settings& settings) {
  const bool cloud = settings.is_cloud();
  for (auto& [step, works] : startup_) {
    if (!belongs_to_mode(step, cloud)) continue;
    for (auto& work : works) work();
  }
  logger("market")->info("{} {} başladı ({})", core::PRODUCT_NAME, core::VERSION, settings.mode);
}

void Lifecycle::stop() {
  for (auto& work : shutdown_) work();
}

}  // namespace market::app
