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
#include "market/app/data_dir_lock.hpp"
#include "market/config.hpp"
#include "market/core/crash.hpp"
#include "market/launcher/browser.hpp"
#include "market/launcher/console.hpp"
#include "market/launcher/folder_owner.hpp"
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

// The instance whose window opens, and what this process runs for it when it serves itself.
struct Instance {
  int port = 0;
  std::unique_ptr<RunningMarker> marker;
  std::unique_ptr<LocalServer> server;
};

// Only the process that serves holds the data folder (and writes the marker): a start that finds
// the folder held opens the window on the server holding it, wherever that one serves. Otherwise
// the port is chosen; on a free one this process holds the folder until it ends and serves there.
Instance find_or_start_instance(market::Settings settings) {
  auto log = market::logger("market.kasa");
  auto folder = market::app::DataDirLock::try_take(settings.data_dir);
  if (!folder) {
    const int port = wait_for_folder_owner(settings.data_dir);
    log->info("veri klasörü çalışan başka bir Tavilor Vododa'da, onun sunucusu açılıyor: port {}",
              port);
    return {port, nullptr, nullptr};
  }
  const PortChoice choice = choose_port(settings.port);
  if (choice.port != settings.port) {
    log->info("port {} başka programda, {} kullanılıyor", settings.port, choice.port);
  }
  if (choice.state != PortState::bos) return {choice.port, nullptr, nullptr};
  folder->record_port(choice.port);
  folder->keep_until_exit();
  notice_irregular_shutdown(settings.data_dir);
  auto marker = std::make_unique<RunningMarker>(settings.data_dir);
  settings.port = choice.port;
  market::install_settings(settings);
  return {choice.port, std::move(marker),
          std::make_unique<LocalServer>(market::settings(), choice.port)};
}

int run_launcher() {
  // The launcher is the shop computer by definition, whatever the environment says.
  ::setenv("MARKET_MODE", "local", 1);
  const market::Environment env = market::process_environment();
  const market::Settings settings = market::load_settings(env);
  market::setup_logging(settings.data_dir, /*to_stderr=*/::isatty(STDERR_FILENO) == 1);
  market::core::install_crash_reports(settings.data_dir);

  Instance instance = find_or_start_instance(settings);
  const std::string address = server_address(instance.port);
  if (!wait_until_ready(instance.port)) {
    market::logger("market.kasa")->error("yerel sunucu açılamadı");
  }

  if (!kasa::init_window_system()) serve_in_browser(address);
  {
    kasa::Shell shell({address, shell_storage_dir(env), downloads_dir()});
    shell.run();
  }
  if (instance.server && !instance.server->stop(SHUTDOWN_PATIENCE)) {
    // Idle connections (the web view's own among them) hold the server thread; the process
    // ends without waiting for them, taking the thread with it, as a closed window promises.
    instance.marker.reset();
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
