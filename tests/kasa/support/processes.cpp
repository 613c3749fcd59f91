#include "tests/kasa/support/processes.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/temp_dir.hpp"

namespace market::test {

Child::Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
  std::vector<std::string> words = argv;
  std::vector<std::string> settings;
  for (const auto& [name, value] : env) settings.push_back(name + "=" + value);
  std::vector<char*> args;
  std::vector<char*> envp;
  // The pointers refer into `words` and `settings`, so neither may change from here until the
  // spawn returns.
  for (auto& word : words) args.push_back(word.data());
  for (auto& setting : settings) envp.push_back(setting.data());
  args.push_back(nullptr);
  envp.push_back(nullptr);
  // From descriptor 3 up everything is closed in the child, so it holds no socket, pipe or lock of
  // the test open.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  const int error = ::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
}

Child::~Child() {
  if (!reaped_) kill();
}

int Child::wait() {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Tells the destructor not to signal an id the system may have given to another process.
  reaped_ = true;
  return status;
}

void Child::kill() {
  ::kill(pid_, SIGKILL);
  wait();
}

void install_browser_stand_in(const std::filesystem::path& folder) {
  const auto program = folder / "xdg-open";
  write_text(program, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$KASA_TEST_OPENED\"\n");
  // Without the execute bit the PATH lookup would pass over the script.
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

void pass_sanitizer_options(std::map<std::string, std::string>& env) {
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env[name] = value;
  }
}

pid_t ended_process_id() {
  Child child({"true"}, {{"PATH", "/usr/bin:/bin"}});
  child.wait();
  return child.pid();
}

}  // namespace market::test
