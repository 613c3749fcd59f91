#include "market/core/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "market/core/security/random.hpp"

namespace market::core {
namespace {

// Reads errno, so it must be called straight after the failed system call.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
  throw std::filesystem::filesystem_error(what, path,
                                          std::error_code(errno, std::generic_category()));
}

// write may accept only part of the content, so the loop drops what was taken and continues with
// the rest; a call interrupted by a signal is repeated.
void write_all(int fd, std::string_view content, const std::filesystem::path& path) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("write", path);
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Flushes the rename itself to disk. Errors are ignored because the new file is already in place
// by then.
void sync_directory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void write_file_atomic(const std::filesystem::path& path, std::string_view content,
                       bool owner_only) {
  const std::filesystem::path temp = path.string() + ".tmp-" + random_hex(4);
  // O_EXCL makes the open fail if the temporary name already exists, so another writer's file is
  // never overwritten.
  const int fd =
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, owner_only ? 0600 : 0644);
  if (fd < 0) fail("open", temp);
  try {
    write_all(fd, content, temp);
    // Must precede the rename; otherwise the new name could reach the disk before its content.
    if (::fsync(fd) != 0) fail("fsync", temp);
  } catch (...) {
    ::close(fd);
    std::filesystem::remove(temp);
    throw;
  }
  ::close(fd);
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp);
    throw std::filesystem::filesystem_error("rename", temp, path, ec);
  }
  sync_directory(path.parent_path());
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace market::core
