#pragma once

#include <exception>
#include <string_view>

namespace market::app {

// Reports a failure that ended the work of one of the server's own threads (`thread` names it
// in the log line): an ERROR line with the trace on the logger "market" and, where a crash
// recorder is installed, a report of kind "cokme" with the failure's type name and text. Safe
// from any thread; never throws.
void report_thread_failure(std::string_view thread, const std::exception_ptr& failure) noexcept;

}  // namespace market::app
