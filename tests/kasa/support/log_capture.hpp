#pragma once

#include <memory>
#include <string>

#include <spdlog/sinks/ringbuffer_sink.h>

namespace market::test {

// Collects what the logger `name` writes while the object lives (message texts, one per line,
// without the time and level).
class LogCapture {
 public:
  explicit LogCapture(std::string name = "market.kasa");
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string text() const;

 private:
  std::string name_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

}  // namespace market::test
