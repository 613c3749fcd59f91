/*
 * Adds a ring-buffer sink to a named logger, joins its formatted lines on request and removes it
 * again; past 1000 lines the oldest are dropped.
 */
#include "tests/kasa/support/log_capture.hpp"

#include <algorithm>

#include "market/log.hpp"

namespace market::test {

LogCapture::LogCapture(std::string name)
    : name_(std::move(name)), sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(1000)) {
  // The level comes first, so a line reads "error disk dolu".
  sink_->set_pattern("%l %v");
  logger(name_)->sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
  auto& sinks = logger(name_)->sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::string LogCapture::text() const {
  std::string all;
  for (const std::string& line : sink_->last_formatted()) all += line;
  return all;
}

}  // namespace market::test
