#include "market/launcher/local_server.hpp"

#include <thread>

#include "market/core/failure.hpp"
#include "market/launcher/uncaught.hpp"
#include "market/log.hpp"

namespace market::launcher {

LocalServer::LocalServer(Settings settings, int port)
    : app_(app::build_application(std::move(settings))),
      http_(std::make_unique<app::HttpServer>(*app_)),
      thread_(start_reporting_thread("server", [this, port] { serve(port); })) {}

LocalServer::~LocalServer() {
  while (!stop(std::chrono::hours(1))) {
  }
  thread_.join();
}

bool LocalServer::stop(std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // The HTTP library drops a stop that comes before it listens (while the start-up work still
  // runs), so the stop is repeated until the thread has ended.
  for (;;) {
    http_->stop();
    if (finished_) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void LocalServer::serve(int port) {
  struct Finished {
    std::atomic<bool>& flag;
    ~Finished() { flag = true; }
  } finished{finished_};
  try {
    http_->bind("127.0.0.1", port);
    http_->run();
  } catch (...) {
    logger("market.kasa")
        ->error("yerel sunucu çöktü\n{}", core::failure_traceback(std::current_exception()));
    throw;
  }
}

}  // namespace market::launcher
