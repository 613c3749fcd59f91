#pragma once

#include <exception>
#include <functional>
#include <string>
#include <thread>

namespace market::launcher {

// Where failures that nothing else handled end up, on any thread of the shop computer's
// program: an ERROR line "yakalanmamış hata" with the trace on the logger "market.kasa", and a
// crash report of kind "cokme" whose message is the failure's demangled type name, ": " and its
// text (the type alone for a thrown object that is no std::exception), with the failure
// attached. The report goes to the installed recorder (none before `install_crash_reports`).
// Safe from any thread; never throws. An empty pointer stands for std::terminate called without
// an active exception.
void report_uncaught(const std::exception_ptr& failure) noexcept;

// Makes std::terminate report its active exception as above before the process aborts. Call
// once at program start.
void install_terminate_reporting();

// Runs `body`; whatever it throws is reported as above and goes no further.
template <class Body>
void run_reporting(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    report_uncaught(std::current_exception());
  }
}

// A thread named `name` (at most 15 bytes are kept) that runs `body` under `run_reporting`, so
// an exception never leaves it. The caller joins or detaches it.
std::thread start_reporting_thread(std::string name, std::function<void()> body);

}  // namespace market::launcher
