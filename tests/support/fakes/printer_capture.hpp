#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace market::test {

// A network receipt printer on 127.0.0.1: listens on `port` (0 for an ephemeral one) and, on
// a background thread, takes one connection after another and keeps all that each sent once
// the sender has closed it. With `reads` false it never even accepts: connections wait in the
// backlog and nothing they send is read, like a printer that has hung. Lives until the
// object goes away. Throws std::runtime_error when it cannot listen.
class PrinterCapture {
 public:
  explicit PrinterCapture(int port = 0, bool reads = true);
  ~PrinterCapture();
  PrinterCapture(const PrinterCapture&) = delete;
  PrinterCapture& operator=(const PrinterCapture&) = delete;

  int port() const { return port_; }

  // The bytes of the next connection that ended, waiting up to `patience` for one.
  std::optional<std::string> next_job(std::chrono::milliseconds patience);

 private:
  void serve();
  // Reads `connection` to its end, false when told to stop first.
  bool read_to_end(int connection, std::string& bytes);

  int listener_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::string> jobs_;
  std::thread serving_;
};

// A loopback port on which nothing listens (bound for a moment, then released).
int closed_port();

}  // namespace market::test
