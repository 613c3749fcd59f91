#pragma once

#include <exception>
#include <string>

namespace market::core {

// Text forms of a failure for log lines and crash reports. C++ keeps no stack of where an
// exception was thrown, so a traceback shows the stack of the point that describes the failure
// (typically the catch site or the terminate handler) followed by the failure itself. All
// functions are safe from any thread, never depend on the process locale, and never throw
// except std::bad_alloc.

// The demangled dynamic type of `error`, for example "std::runtime_error".
std::string failure_type_name(const std::exception& error);

// "type: text", for example "std::runtime_error: disk dolu".
std::string failure_summary(const std::exception& error);

// The summary of a captured failure; for a thrown object that is not a std::exception, its
// demangled type alone (for example "int"). Empty for an empty pointer.
std::string failure_summary(const std::exception_ptr& error);

// The calling thread's stack, one frame per line, outermost first; empty where the platform
// offers no stack walk.
std::string call_stack();

// The call stack followed by the summary on the last line, so a cut that keeps the end of the
// text keeps the failure and the innermost frames. Empty for an empty pointer.
std::string failure_traceback(const std::exception& error);
std::string failure_traceback(const std::exception_ptr& error);

}  // namespace market::core
