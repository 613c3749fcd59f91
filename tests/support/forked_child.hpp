#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace market::test {

// The two ends of the pipes between a test and the forked copy of it that ForkedChild runs.
class ChildChannel {
 public:
  ChildChannel(int from_parent, int to_parent) : from_parent_(from_parent), to_parent_(to_parent) {}
  // Blocks until the parent calls ForkedChild::go; false when the parent went away instead.
  bool wait_for_go();
  // Sends one line (without a line break) to the parent.
  void tell(const std::string& line);

 private:
  int from_parent_;
  int to_parent_;
};

// Runs `body` in a forked copy of the test process: a second process on the same files, or
// one to kill at a chosen moment. Fork before the test opens any database: the child must
// use only what it opens itself (SQLite's file locks and any thread of the parent do not
// cross a fork). The child ends with `body`'s result as its exit status, running no exit
// handlers. Killed (SIGKILL) and reaped when the object goes away unless reaped before.
class ForkedChild {
 public:
  explicit ForkedChild(std::function<int(ChildChannel&)> body);
  ~ForkedChild();
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;

  // Lets the child past its `wait_for_go`.
  void go();
  // The next line the child told, waiting up to 120 s; empty when it ended or fell silent.
  std::string next_line();
  // Waits for the child to end and returns its exit status, or -1 when a signal ended it.
  int wait();
  // Ends the child at once, as a crash would, and reaps it.
  void kill();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int to_child_ = -1;
  int from_child_ = -1;
  std::string unread_;
};

}  // namespace market::test
