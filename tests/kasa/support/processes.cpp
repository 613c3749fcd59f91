#include "tests/kasa/support/processes.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/temp_dir.hpp"

namespace market::test {

Child::Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             const std::filesystem::path& output) {
  std::vector<std::string> words = argv;
  std::vector<std::string> settings;
  // All strings must be in place before pointers to them are taken below, as a growing vector
  // moves its elements.
  for (const auto& [name, value] : env) settings.push_back(name + "=" + value);
  std::vector<char*> args;
  std::vector<char*> envp;
  for (auto& word : words) args.push_back(word.data());
  for (auto& setting : settings) envp.push_back(setting.data());
  args.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!output.empty()) {
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  // The program is searched on this process's PATH, not on the one in `env`. The call returns the
  // error number itself instead of setting errno.
  const int error = ::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
}

Child::~Child() {
  // Once reaped, the process id may belong to another process, so no signal may be sent to it.
  if (!reaped_) kill();
}

// The result is the raw wait status, to be read with WIFEXITED and its like: exit code 3 arrives
// as 768.
int Child::wait() {
  if (reaped_) return status_;
  while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  return status_;
}

std::optional<int> Child::ended() {
  // With WNOHANG waitpid gives 0 while the child runs and its id once it has ended.
  if (!reaped_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  if (!reaped_) return std::nullopt;
  return status_;
}

void Child::kill() {
  ::kill(pid_, SIGKILL);
  wait();
}

void install_browser_stand_in(const std::filesystem::path& folder) {
  const auto program = folder / "xdg-open";
  write_text(program, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$KASA_TEST_OPENED\"\n");
  // A freshly written file is not executable, and a PATH search would pass over it.
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

// Child hands on nothing by itself, so without this a sanitized child would run with default
// options. Unset variables are left out.
void pass_sanitizer_options(std::map<std::string, std::string>& env) {
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env[name] = value;
  }
}

// Returns right after the spawn, so the caller has to wait until the port answers. HOME points
// beside the data folder, away from the user's own files.
std::unique_ptr<Child> start_market_server(const std::filesystem::path& data_dir, int port,
                                           const std::filesystem::path& output) {
  std::map<std::string, std::string> env = {
      {"HOME", data_dir.parent_path().string()},
      {"PATH", std::getenv("PATH")},
      {"MARKET_MODE", "local"},
      {"MARKET_DATA_DIR", data_dir.string()},
      {"HOST", "127.0.0.1"},
      {"PORT", std::to_string(port)},
  };
  pass_sanitizer_options(env);
  return std::make_unique<Child>(std::vector<std::string>{MARKET_SERVER_BINARY}, env, output);
}

pid_t ended_process_id() {
  Child child({"true"}, {{"PATH", "/usr/bin:/bin"}});
  child.wait();
  return child.pid();
}

}  // namespace market::test
