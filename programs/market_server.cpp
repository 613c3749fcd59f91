// The application server without a window: the cloud server in production, and the shop
// computer's server for headless use. Configured only by the environment.
#include <csignal>
#include <iostream>
#include <optional>
#include <thread>

#include "market/app/app.hpp"
#include "market/app/data_dir_lock.hpp"
#include "market/app/server/http_server.hpp"
#include "market/config.hpp"
#include "market/log.hpp"

namespace {

void wait_for_stop_signal(market::app::HttpServer& server) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals, &server]() mutable {
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
  }).detach();
}

}  // namespace

int main() {
  try {
    market::install_settings(market::load_settings(market::process_environment()));
    const market::Settings& settings = market::settings();
    market::setup_logging(settings.data_dir, /*to_stderr=*/true);
    // Taken before anything opens the database, held until the process ends.
    std::optional<market::app::DataDirLock> folder;
    if (market::app::needs_data_dir_lock(settings)) {
      folder = market::app::DataDirLock::take(settings.data_dir);
      folder->keep_until_exit();
    }
    auto application = market::app::build_application(settings);
    market::app::HttpServer server(*application);
    wait_for_stop_signal(server);
    const int port = server.bind(settings.host, settings.port);
    if (folder) folder->record_port(port);
    std::cout << "Tavilor Vododa: http://" << settings.host << ":" << port << "/ (" << settings.mode
              << ")" << std::endl;
    server.run();
    return 0;
  } catch (const std::exception& e) {
    market::logger("market")->error("sunucu başlatılamadı: {}", e.what());
    return 1;
  }
}
