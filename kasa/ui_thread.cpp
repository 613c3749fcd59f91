/*
 * Carries work from other threads to the GTK main loop and blocks the caller until it is done. A
 * task sits in a waiting set until either the loop claims it or close fails it; both happen under
 * one lock, so its promise is settled exactly once.
 */
#include "kasa/ui_thread.hpp"

#include <glib.h>

#include <future>
#include <mutex>
#include <set>
#include <stdexcept>

namespace kasa {
namespace {

constexpr const char* CLOSED = "pencere kapandı";

struct Task {
  std::function<void()> work;
  std::promise<void> done;
};

}  // namespace

// Shared with each queued invocation, so a source still in the main loop can use it after the
// UiThread is gone.
struct UiThread::State {
  std::mutex lock;
  bool closed = false;
  std::set<std::shared_ptr<Task>> waiting;

  void refuse_if_closed() {
    std::lock_guard guard(lock);
    if (closed) throw std::runtime_error(CLOSED);
  }

  // The check and the insertion share one lock; otherwise close could run between them and leave a
  // task nobody settles.
  void enqueue(const std::shared_ptr<Task>& task) {
    std::lock_guard guard(lock);
    if (closed) throw std::runtime_error(CLOSED);
    waiting.insert(task);
  }

  // Takes `task` off the waiting list for running; false when `close` failed it already.
  bool claim(const std::shared_ptr<Task>& task) {
    std::lock_guard guard(lock);
    return waiting.erase(task) > 0;
  }
};

struct UiThread::Invocation {
  std::shared_ptr<State> state;
  std::shared_ptr<Task> task;
};

int UiThread::dispatch(void* data) {
  auto* invocation = static_cast<Invocation*>(data);
  if (invocation->state->claim(invocation->task)) {
    Task& task = *invocation->task;
    try {
      task.work();
      task.done.set_value();
    } catch (...) {
      // The exception travels through the promise to the waiting caller, as it must not unwind
      // through GLib's C frames.
      task.done.set_exception(std::current_exception());
    }
  }
  return G_SOURCE_REMOVE;
}

void UiThread::release(void* data) {
  delete static_cast<Invocation*>(data);
}

UiThread::UiThread() : gtk_thread_(std::this_thread::get_id()), state_(std::make_shared<State>()) {}

void UiThread::run(std::function<void()> work) {
  // Queuing from the GTK thread would make it wait for a loop that it is itself holding up.
  if (std::this_thread::get_id() == gtk_thread_) {
    state_->refuse_if_closed();
    work();
    return;
  }
  auto task = std::make_shared<Task>();
  task->work = std::move(work);
  std::future<void> done = task->done.get_future();
  state_->enqueue(task);
  // Always queued: g_main_context_invoke would run the work on this thread whenever the loop
  // does not hold the context at that moment.
  GSource* source = g_idle_source_new();
  // Idle sources start at a lower priority, where other events could keep the caller waiting
  // longer.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, dispatch, new Invocation{state_, task}, release);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
  done.get();
}

void UiThread::close() {
  std::lock_guard guard(state_->lock);
  state_->closed = true;
  for (const auto& task : state_->waiting) {
    task->done.set_exception(std::make_exception_ptr(std::runtime_error(CLOSED)));
  }
  state_->waiting.clear();
}

}  // namespace kasa
