/*
 * Provides a uniquely named folder that is removed with its owner, and a helper that fills files
 * for tests.
 */
#include "tests/support/temp_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace market::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "market-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code form does not throw on file system errors, so a failed removal is ignored.
  std::filesystem::remove_all(path_, ec);
}

void write_text(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  // Binary mode writes line ends exactly as given.
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace market::test
