/*
 * Hands a URL to the desktop's opener in a child process, then parks the calling thread for good.
 * serve_in_browser reaps the child that start_browser returns; a failed start or a non-zero exit
 * is only logged, so the process lives on either way.
 */
#include "market/launcher/browser.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "market/log.hpp"

extern char** environ;

namespace market::launcher {
namespace {

// Ties the init and destroy calls together, so the actions are released when start_browser throws
// as well.
class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

pid_t start_browser(const std::string& url) {
  SpawnActions actions;
  ::posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
  // posix_spawnp takes non-const argument strings, hence the local copies.
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, argv, environ);
  if (error != 0) throw std::system_error(error, std::generic_category(), "xdg-open");
  return pid;
}

void serve_in_browser(const std::string& address) {
  auto log = logger("market.kasa");
  try {
    const pid_t pid = start_browser(address);
    int status = 0;
    // A signal may interrupt the wait; without the retry `status` would stay 0 and read as a
    // successful exit.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      log->warn("tarayıcı açılamadı: xdg-open çıkış kodu {}", WEXITSTATUS(status));
    }
  } catch (const std::exception& e) {
    log->warn("tarayıcı açılamadı: {}", e.what());
  }
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace market::launcher
