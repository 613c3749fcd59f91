#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "market/config.hpp"

namespace market::app {

// The start-up work of the server, in its fixed order. Each module registers the step it
// owns; the lifecycle runs the steps that belong to the current mode in this order.
enum class StartupStep {
  open_database,    // both modes
  ensure_operator,  // cloud mode only
  local_clock,      // local mode only, and the steps below too
  sync_client,
  backup_timer,
  reminder_loop,
};

// Start-up and shutdown work. Registration happens while the application is assembled, on
// one thread; `start` and `stop` are called once each by the server.
class Lifecycle {
 public:
  // Registers `work` for `step`; several pieces of work for one step run in the order added.
  void on_startup(StartupStep step, std::function<void()> work);
  // Registers work for an orderly shutdown, run in the order added.
  void on_shutdown(std::function<void()> work);

  // Runs the steps of the settings' mode in order and logs the start-up line. An exception
  // from a step propagates: the server must not serve after a failed start.
  void start(const Settings& settings);
  void stop();

 private:
  std::map<StartupStep, std::vector<std::function<void()>>> startup_;
  std::vector<std::function<void()>> shutdown_;
};

}  // namespace market::app
