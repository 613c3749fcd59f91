#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace market::test {

// A child process running `argv` (looked up on PATH) with exactly the environment `env`; it is
// killed and reaped when the object goes away unless it was reaped before. With `output` its
// standard output and error go to that file instead of this process's.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
        const std::filesystem::path& output = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the child to end and returns its wait status.
  int wait();
  // The wait status once the child has ended (reaping it), nothing while it runs.
  std::optional<int> ended();
  // Ends the child at once (SIGKILL), as a power cut or a forced end would, and reaps it.
  void kill();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

// The headless server program (market-server) in local mode on `data_dir`, serving
// 127.0.0.1:`port`, with its standard output and error in `output`.
std::unique_ptr<Child> start_market_server(const std::filesystem::path& data_dir, int port,
                                           const std::filesystem::path& output);

// The id of a process that has ended and been reaped.
pid_t ended_process_id();

// Puts a stand-in for the desktop's browser opener (`xdg-open`) into `folder`: it appends the
// address it is given, one a line, to the file that KASA_TEST_OPENED names.
void install_browser_stand_in(const std::filesystem::path& folder);

// Copies this process's sanitizer options into a child's environment.
void pass_sanitizer_options(std::map<std::string, std::string>& env);

}  // namespace market::test
