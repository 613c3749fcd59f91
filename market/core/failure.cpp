/*
 * Turns exceptions into text: a readable type name, a summary with the message, and a traceback
 * that puts the current thread's stack before the summary. Captured exceptions are rethrown and
 * caught on the spot to learn what they hold. Without execinfo.h the stack is empty, and a
 * traceback is then just the summary.
 */
#include "market/core/failure.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define MARKET_HAVE_BACKTRACE 1
#endif

namespace market::core {
namespace {

// The ABI call returns malloc memory, hence std::free as deleter. A name it cannot demangle is
// returned unchanged.
std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

// A glibc frame reads "object(symbol+offset) [address]"; only the symbol is mangled.
std::string readable_frame(const std::string& frame) {
  const auto open = frame.find('(');
  const auto plus = frame.find('+', open);
  // Frames without a symbol, such as "app(+0x1a)", stay as they are.
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return frame;
  const std::string symbol = frame.substr(open + 1, plus - open - 1);
  return frame.substr(0, open + 1) + demangle(symbol.c_str()) + frame.substr(plus);
}

std::string with_stack(const std::string& summary) {
  const std::string stack = call_stack();
  if (stack.empty()) return summary;
  return "Call stack where the failure was recorded (most recent call last):\n" + stack + summary;
}

}  // namespace

std::string failure_type_name(const std::exception& error) {
  // typeid on a polymorphic reference gives the dynamic type, so a derived exception is named even
  // through its base.
  return demangle(typeid(error).name());
}

std::string failure_summary(const std::exception& error) {
  return failure_type_name(error) + ": " + error.what();
}

std::string failure_summary(const std::exception_ptr& error) {
  if (!error) return "";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return failure_summary(e);
  } catch (...) {
    // The catch-all has no object to ask, so the type comes from the C++ runtime, which may have
    // none to give.
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? demangle(type->name()) : "unknown";
  }
}

std::string call_stack() {
#ifdef MARKET_HAVE_BACKTRACE
  void* frames[64];
  const int depth = ::backtrace(frames, 64);
  // The array and its strings are one allocation, so a single free releases them all.
  std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, depth),
                                                       &std::free);
  if (!symbols) return "";
  std::string text;
  // Frame 0 is this function itself.
  for (int i = depth - 1; i >= 1; --i) text += "  " + readable_frame(symbols.get()[i]) + "\n";
  return text;
#else
  return "";
#endif
}

std::string failure_traceback(const std::exception& error) {
  return with_stack(failure_summary(error));
}

std::string failure_traceback(const std::exception_ptr& error) {
  if (!error) return "";
  return with_stack(failure_summary(error));
}

}  // namespace market::core
