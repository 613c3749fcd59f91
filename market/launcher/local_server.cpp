#include "market/launcher/local_server.hpp"

#include <chrono>

#include "market/core/failure.hpp"
#include "market/launcher/uncaught.hpp"
#include "market/log.hpp"

namespace market::launcher {

LocalServer::LocalServer(Settings settings, int port)
    : app_(app::build_application(std::move(settings))),
      http_(std::make_unique<app::HttpServer>(*app_)),
      thread_(start_reporting_thread("server", [this, port] { serve(port); })) {}

LocalServer::~LocalServer() {
  // The HTTP library drops a stop that comes before it listens (while the start-up work still
  // runs), so the stop is repeated until the thread has ended.
  while (!finished_) {
    http_->stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  thread_.join();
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
