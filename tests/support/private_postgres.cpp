#include "tests/support/private_postgres.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace market::test {
namespace {

// What `scripts/test-postgres action folder` printed, without its line break.
std::string run_script(const std::string& action, const std::string& folder) {
  const std::string command =
      std::string(MARKET_TEST_SCRIPTS) + "/test-postgres " + action + " '" + folder + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  if (::pclose(pipe) != 0) throw std::runtime_error(command + " failed");
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A folder name of this process's own. Not made here: the script makes it for the server's
// user, which a folder private to this user would keep out.
std::string fresh_folder() {
  static std::atomic<int> serial = 0;
  return (std::filesystem::temp_directory_path() /
          ("market-private-pg-" + std::to_string(::getpid()) + "-" + std::to_string(++serial)))
      .string();
}

}  // namespace

PrivatePostgres::PrivatePostgres() : folder_(fresh_folder()), url_(run_script("start", folder_)) {}

PrivatePostgres::~PrivatePostgres() {
  try {
    run_script("stop", folder_);
  } catch (const std::exception&) {
    // Nothing more to do for a server that would not stop.
  }
}

void PrivatePostgres::halt() {
  run_script("halt", folder_);
}

void PrivatePostgres::resume() {
  run_script("resume", folder_);
}

}  // namespace market::test
