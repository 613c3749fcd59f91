/*
 * Claims a data folder through an exclusive lock on a file inside it and uses that file's contents
 * to say who holds it. The lock itself decides ownership; the JSON record is only information,
 * read without taking the lock. A DataDirLock owns the open descriptor, and the claim lasts as
 * long as that stays open.
 */
#include "market/app/data_dir_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "market/core/atomic_file.hpp"

namespace market::app {
namespace {

std::filesystem::path lock_path(const std::filesystem::path& data_dir) {
  return data_dir / LOCK_FILE;
}

// Reads errno, so nothing that could change it may run between the failed call and this one.
[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

// The file is opened without O_TRUNC, so a claim that fails leaves the holder's record intact.
std::optional<DataDirLock> DataDirLock::try_take(const std::filesystem::path& data_dir) {
  // flock, not fcntl: an fcntl lock belongs to the process, so a second claim from this process
  // would be granted, and closing any other descriptor of the file (reading the record) would
  // drop it.
  const int fd = ::open(lock_path(data_dir).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fail("market.lock");
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Saved because close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return std::nullopt;
    errno = error;
    fail("market.lock");
  }
  // Owns the descriptor before the record is written, so a failed write releases the claim. The
  // write replaces the previous holder's record, and with it an outdated port.
  DataDirLock lock(fd);
  lock.write_record(std::nullopt);
  return lock;
}

DataDirLock DataDirLock::take(const std::filesystem::path& data_dir) {
  auto lock = try_take(data_dir);
  if (!lock) throw std::runtime_error(held_folder_message(data_dir));
  return std::move(*lock);
}

void DataDirLock::record_port(int port) {
  write_record(port);
}

void DataDirLock::write_record(std::optional<int> port) {
  nlohmann::json record = {{"pid", static_cast<long long>(::getpid())}};
  if (port) record["port"] = *port;
  const std::string text = record.dump();
  // Written in place: a file renamed over this one would be a new file that anyone could lock.
  if (::ftruncate(fd_, 0) != 0) fail("market.lock");
  // pwrite may store fewer bytes than asked: if 10 of 26 are written, the next call continues at
  // offset 10.
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n =
        ::pwrite(fd_, text.data() + written, text.size() - written, static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("market.lock");
    written += static_cast<std::size_t>(n);
  }
}

DataDirLock::DataDirLock(int fd) : fd_(fd) {}

// The source is left with -1, so its destructor does not close the descriptor and drop the lock
// now held here.
DataDirLock::DataDirLock(DataDirLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), keep_(other.keep_) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
  if (this != &other) {
    // Gives up the claim held so far before taking over the other; without the self-check above, a
    // self-move would close its own lock.
    release();
    fd_ = std::exchange(other.fd_, -1);
    keep_ = other.keep_;
  }
  return *this;
}

DataDirLock::~DataDirLock() {
  release();
}

void DataDirLock::release() {
  // Closing is what drops the lock. With keep_ set the descriptor is left open for the system to
  // close at process end.
  if (fd_ >= 0 && !keep_) ::close(fd_);
  fd_ = -1;
}

std::optional<LockRecord> read_lock_record(const std::filesystem::path& data_dir) {
  std::string text;
  try {
    text = core::read_file(lock_path(data_dir));
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
  // With exceptions off, malformed or empty text gives a discarded value, which fails the object
  // test below.
  const auto record = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!record.is_object()) return std::nullopt;
  const auto pid = record.find("pid");
  if (pid == record.end() || !pid->is_number_integer()) return std::nullopt;
  LockRecord found{pid->get<long long>(), std::nullopt};
  const auto port = record.find("port");
  if (port != record.end() && port->is_number_integer()) {
    const auto number = port->get<long long>();
    // A port out of range is ignored but the pid is kept: {"pid": 4242, "port": 70000} gives pid
    // 4242 and no port.
    if (number > 0 && number <= 65535) found.port = static_cast<int>(number);
  }
  return found;
}

std::string held_folder_message(const std::filesystem::path& data_dir) {
  const auto holder = read_lock_record(data_dir);
  const std::string process = holder ? " (süreç " + std::to_string(holder->pid) + ")" : "";
  return "Veri klasörü " + data_dir.string() +
         " başka bir Tavilor Vododa sunucusu tarafından kullanılıyor" + process +
         "; aynı veri klasöründe ikinci bir sunucu başlatılamaz.";
}

bool needs_data_dir_lock(const Settings& settings) {
  // The database URL matters only for a cloud server; a shop computer needs the lock whatever its
  // URL.
  return !settings.is_cloud() || settings.database_url.starts_with("sqlite");
}

}  // namespace market::app
