#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace market::services {

// The one shape of the program's background work (sync, backups, reminders, update checks):
// a named thread that runs a round, waits the time the round asked for or until `kick`, and
// runs the next round.
//
// A kick that arrives while a round runs is kept, so the wait after that round ends at once:
// no kick is lost. A round that throws is logged on `logger_name` and recorded as a crash
// report; the thread carries on with the next round after `failure_wait`. Every member is
// safe from any thread; `kick` never blocks for longer than a mutex hold.
class BackgroundWorker {
 public:
  // One round; returns how long to wait before the next one.
  using Round = std::function<std::chrono::milliseconds()>;

  // `name` names the thread (at most 15 bytes are kept).
  BackgroundWorker(std::string name, std::string logger_name, Round round,
                   std::chrono::milliseconds failure_wait);
  // Stops the thread and waits for it.
  ~BackgroundWorker();
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;

  // Starts the thread unless it runs already.
  void start();
  // Raises the stop signal, ends any wait and waits for the round in progress to finish.
  void stop();
  // Ends the current wait at once, or the next one when a round is running.
  void kick();
  bool running() const;

 private:
  void loop();
  void wait(std::chrono::milliseconds how_long);

  const std::string name_;
  const std::string logger_name_;
  const Round round_;
  const std::chrono::milliseconds failure_wait_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  bool kicked_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace market::services
