#pragma once

#include <cstdint>
#include <functional>

namespace market::services {

// Process-wide hooks that write endpoints run once their operation has committed, so that
// the shop computer's sync client can send the change at once. Nothing is registered on the
// cloud, where `after_write` does nothing.
//
// Safe from any thread. Hooks run on the thread of the request that committed, one after
// another, outside the registry's lock; they should return quickly (a sync client only wakes
// its own thread). A hook that throws is logged on "market" and does not stop the others:
// the write has already committed and its reply must not turn into a failure.
using WriteHook = std::function<void()>;

// A registered hook; it is removed when this object goes away. Movable, not copyable.
class WriteHookRegistration {
 public:
  WriteHookRegistration() = default;
  explicit WriteHookRegistration(std::uint64_t id) : id_(id) {}
  WriteHookRegistration(WriteHookRegistration&& other) noexcept;
  WriteHookRegistration& operator=(WriteHookRegistration&& other) noexcept;
  WriteHookRegistration(const WriteHookRegistration&) = delete;
  WriteHookRegistration& operator=(const WriteHookRegistration&) = delete;
  ~WriteHookRegistration();

 private:
  std::uint64_t id_ = 0;
};

// Adds `hook` to the hooks `after_write` runs, until the registration is destroyed.
[[nodiscard]] WriteHookRegistration on_after_write(WriteHook hook);

// Runs every registered hook, in the order they were registered.
void after_write();

}  // namespace market::services
