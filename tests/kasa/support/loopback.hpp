#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "market/app/app.hpp"
#include "market/app/server/http_server.hpp"
#include "tests/support/temp_dir.hpp"

namespace market::test {

// The first of `count` (at most 64) consecutive loopback ports that are free now, high up above
// the usual ephemeral range. The range stays this process's own until it ends: test processes
// running side by side never get the same one.
int free_port_range(int count);

// What a program that is not ours does with a connection on its port.
enum class Answer {
  http_page,     // a plain HTML page
  cloud_health,  // this program's health reply, but from a cloud server
  no_version,    // a local-mode health reply without `version`
  json_array,    // a JSON array
  service_down,  // status 503 with a JSON body
  hang_up,       // closes the connection without a word
  silence,       // keeps the connection open and never answers
};

// A listener on 127.0.0.1:`port` that answers every connection as `answer` says, on a thread
// of its own, until it goes away.
class ForeignProgram {
 public:
  ForeignProgram(int port, Answer answer);
  ~ForeignProgram();
  ForeignProgram(const ForeignProgram&) = delete;
  ForeignProgram& operator=(const ForeignProgram&) = delete;

 private:
  void serve();

  Answer answer_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

// A running instance of this program's server in local mode on 127.0.0.1:`port`, with its own
// data folder, serving until it goes away.
class RunningInstance {
 public:
  explicit RunningInstance(int port);
  ~RunningInstance();
  RunningInstance(const RunningInstance&) = delete;
  RunningInstance& operator=(const RunningInstance&) = delete;

 private:
  TempDir data_dir_;
  std::unique_ptr<app::App> app_;
  std::unique_ptr<app::HttpServer> server_;
  std::atomic<bool> failed_ = false;
  std::thread thread_;
};

// Whether anything accepts connections on 127.0.0.1:`port`.
bool port_in_use(int port);

}  // namespace market::test
