// The desktop launcher of the shop computer: takes no arguments; starts the local server (or
// finds the instance already serving) and shows it in the program's window, or in the default
// browser where no window can be shown.
#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "kasa/library_leaks.hpp"
#include "kasa/shell.hpp"
#include "market/config.hpp"
#include "market/core/crash.hpp"
#include "market/launcher/browser.hpp"
#include "market/launcher/console.hpp"
#include "market/launcher/local_server.hpp"
#include "market/launcher/port_probe.hpp"
#include "market/launcher/readiness.hpp"
#include "market/launcher/running_marker.hpp"
#include "market/launcher/shell_storage.hpp"
#include "market/launcher/uncaught.hpp"
#include "market/log.hpp"

namespace {

using namespace market::launcher;

// How long a closed window waits for the server thread to finish its shutdown work.
constexpr std::chrono::milliseconds SHUTDOWN_PATIENCE{1000};

std::filesystem::path downloads_dir() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return folder ? folder : g_get_home_dir();
}

int run_launcher() {
  // The launcher is the shop computer by definition, whatever the environment says.
  ::setenv("MARKET_MODE", "local", 1);
  const market::Environment env = market::process_environment();
  market::Settings settings = market::load_settings(env);
  market::setup_logging(settings.data_dir, /*to_stderr=*/::isatty(STDERR_FILENO) == 1);
  market::core::install_crash_reports(settings.data_dir);
  auto log = market::logger("market.kasa");

  const PortChoice choice = choose_port(settings.port);
  const std::string address = server_address(choice.port);
  if (choice.port != settings.port) {
    log->info("port {} başka programda, {} kullanılıyor", settings.port, choice.port);
  }

  // Only the process that serves owns the marker: a second start that found the instance
  // serving leaves that instance's marker alone.
  std::optional<RunningMarker> marker;
  std::unique_ptr<LocalServer> server;
  if (choice.state == PortState::bos) {
    notice_irregular_shutdown(settings.data_dir);
    marker.emplace(settings.data_dir);
    settings.port = choice.port;
    market::install_settings(settings);
    server = std::make_unique<LocalServer>(market::settings(), choice.port);
  }
  if (!wait_until_ready(choice.port)) log->error("yerel sunucu açılamadı");

  if (!kasa::init_window_system()) serve_in_browser(address);
  {
    kasa::Shell shell({address, shell_storage_dir(env), downloads_dir()});
    shell.run();
  }
  if (server && !server->stop(SHUTDOWN_PATIENCE)) {
    // Idle connections (the web view's own among them) hold the server thread; the process
    // ends without waiting for them, taking the thread with it, as a closed window promises.
    marker.reset();
    std::_Exit(EXIT_SUCCESS);
  }
  return EXIT_SUCCESS;
}

}  // namespace

// Read by LeakSanitizer in sanitized builds only.
extern "C" const char* __lsan_default_suppressions() {
  return kasa::LIBRARY_LEAKS;
}

int main() {
  discard_output_without_console();
  install_terminate_reporting();
  try {
    return run_launcher();
  } catch (...) {
    report_uncaught(std::current_exception());
    return EXIT_FAILURE;
  }
}
