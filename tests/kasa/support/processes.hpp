#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace market::test {

// A child process running `argv` (looked up on PATH) with exactly the environment `env`; it is
// killed and reaped when the object goes away unless it was reaped before.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the child to end and returns its wait status.
  int wait();
  // Ends the child at once (SIGKILL), as a power cut or a forced end would, and reaps it.
  void kill();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// The id of a process that has ended and been reaped.
pid_t ended_process_id();

// Puts a stand-in for the desktop's browser opener (`xdg-open`) into `folder`: it appends the
// address it is given, one a line, to the file that KASA_TEST_OPENED names.
void install_browser_stand_in(const std::filesystem::path& folder);

// Copies this process's sanitizer options into a child's environment.
void pass_sanitizer_options(std::map<std::string, std::string>& env);

}  // namespace market::test
