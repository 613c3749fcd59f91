#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace kasa {

// Runs work on the GTK thread (the thread that made this object and runs the main loop) for
// other threads, such as the server's request threads, and hands the result back. Create on
// the GTK thread after GTK is initialised; the object may be shared with any thread and used
// after the loop ended (calls are then refused).
class UiThread {
 public:
  UiThread();

  // Runs `work` on the GTK thread and waits for it; on the GTK thread itself it runs at once.
  // Returns what `work` returns and throws what it throws. Throws std::runtime_error("pencere
  // kapandı") once `close` ran, without running `work`, and fails a call still waiting when
  // `close` runs. From any thread; a thread other than the GTK thread blocks until the main
  // loop gets to the work.
  template <class Work>
  auto call(Work work) -> decltype(work()) {
    using Result = decltype(work());
    if constexpr (std::is_void_v<Result>) {
      run(std::function<void()>(std::move(work)));
    } else {
      std::optional<Result> result;
      run([&] { result.emplace(work()); });
      return std::move(*result);
    }
  }

  // Refuses every later call and fails those still waiting. Call on the GTK thread once the
  // main loop has ended, so nothing waits for a loop that no longer runs.
  void close();

 private:
  struct State;
  struct Invocation;
  void run(std::function<void()> work);
  // The main loop's side of one call (a GSourceFunc and its GDestroyNotify).
  static int dispatch(void* invocation);
  static void release(void* invocation);

  std::thread::id gtk_thread_;
  std::shared_ptr<State> state_;
};

}  // namespace kasa
