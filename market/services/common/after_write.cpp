/*
 * Keeps a process-wide table of hooks and runs them when after_write is called. on_after_write
 * stores a hook under a fresh id and returns a handle that removes it when destroyed. One mutex
 * guards the table, but hooks run outside it.
 */
#include "market/services/common/after_write.hpp"

#include <exception>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "market/log.hpp"

namespace market::services {
namespace {

struct Registry {
  std::mutex mutex;
  // Incremented before use, so the first id is 1 and 0 can mark a handle that owns nothing.
  std::uint64_t last_id = 0;
  std::map<std::uint64_t, WriteHook> hooks;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

void remove_hook(std::uint64_t id) {
  if (id == 0) return;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.hooks.erase(id);
}

}  // namespace

WriteHookRegistration::WriteHookRegistration(WriteHookRegistration&& other) noexcept
    : id_(std::exchange(other.id_, 0)) {}

WriteHookRegistration& WriteHookRegistration::operator=(WriteHookRegistration&& other) noexcept {
  if (this != &other) {
    remove_hook(id_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

WriteHookRegistration::~WriteHookRegistration() {
  remove_hook(id_);
}

WriteHookRegistration on_after_write(WriteHook hook) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  const std::uint64_t id = ++r.last_id;
  r.hooks.emplace(id, std::move(hook));
  return WriteHookRegistration(id);
}

void after_write() {
  std::vector<WriteHook> hooks;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Running copies lets a hook add or remove hooks without deadlock; one removed meanwhile may
    // still run from this copy.
    for (const auto& [id, hook] : r.hooks) hooks.push_back(hook);
  }
  for (const WriteHook& hook : hooks) {
    try {
      hook();
    } catch (const std::exception& e) {
      logger("market")->error("yazma sonrası kanca başarısız: {}", e.what());
    } catch (...) {
      logger("market")->error("yazma sonrası kanca başarısız");
    }
  }
}

}  // namespace market::services
