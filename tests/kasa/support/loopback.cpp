/*
 * Gives tests loopback ports of their own and puts servers on them, either a bare listener with a
 * canned answer or a full instance of the program. A port number comes from free_port_range, which
 * locks a slot for the process and then test-binds its ports. Both server classes open their port
 * in the constructor and serve on a thread that the destructor stops and joins, so a client can
 * connect as soon as the constructor has returned.
 */
#include "tests/kasa/support/loopback.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "market/config.hpp"
#include "tests/support/loopback_socket.hpp"

namespace market::test {
namespace {

// Ranges are handed out in slots of SLOT_PORTS ports outside the system's ephemeral range; a test
// process holds a lock file per slot it uses until it ends, so test processes running side by
// side never share one. A slot whose ports still hold closed connections (TIME_WAIT, a minute
// after a server on them closed its connections) is passed over.
constexpr int SLOT_PORTS = 64;

// With 64 ports a slot this gives 199 bases from 20000 to 32672 and 70 from 61000 to 65416; a
// remainder too short for a whole slot is left out.
std::vector<int> slot_bases() {
  std::vector<int> bases;
  for (int base = 20000; base + SLOT_PORTS <= 32768; base += SLOT_PORTS) bases.push_back(base);
  for (int base = 61000; base + SLOT_PORTS <= 65536; base += SLOT_PORTS) bases.push_back(base);
  return bases;
}

// flock belongs to the open file, not the process, so a second call for the same base fails even
// within one process. Two ranges in one test therefore come from different slots.
bool claim_slot(int base) {
  const auto folder = std::filesystem::temp_directory_path() / "market-test-ports";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / std::to_string(base)).string();
  // O_CLOEXEC keeps programs started by the test from inheriting the descriptor, which would hold
  // the lock beyond the test's end.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  // Kept open (and so locked) until the process ends.
  return true;
}

// Binding without address reuse is the stricter check: it also fails on ports with connections in
// TIME_WAIT.
bool bindable(int port) {
  const int fd = listen_on_loopback(port, /*reuse=*/false, 64);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The length counts bytes, not letters, which matters for the Turkish texts: "ı" takes two bytes
// in UTF-8.
std::string http_reply(int status, const std::string& type, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
         body;
}

std::string reply_for(Answer answer) {
  switch (answer) {
    case Answer::http_page:
      return http_reply(200, "text/html", "<html><body>Yazıcı paneli</body></html>");
    case Answer::cloud_health:
      return http_reply(200, "application/json", R"({"ok":true,"version":"1.0.1","mode":"cloud"})");
    case Answer::no_version:
      return http_reply(200, "application/json", R"({"ok":true,"mode":"local"})");
    case Answer::json_array:
      return http_reply(200, "application/json", R"(["local","1.0.1"])");
    case Answer::service_down:
      return http_reply(503, "application/json", R"({"detail":"bakımda"})");
    // An empty reply makes serve() close without sending a byte; silence is handled there before a
    // reply is asked for.
    case Answer::hang_up:
    case Answer::silence:
      break;
  }
  return "";
}

}  // namespace

int free_port_range(int count) {
  if (count > SLOT_PORTS) throw std::runtime_error("port range too long");
  std::vector<int> bases = slot_bases();
  // Shuffling spreads processes that start together over different slots.
  std::shuffle(bases.begin(), bases.end(), std::mt19937(std::random_device{}()));
  for (int base : bases) {
    // A slot that is claimed but then fails the port check stays locked until the process ends;
    // the search just moves on.
    if (!claim_slot(base)) continue;
    bool all_free = true;
    for (int port = base; port < base + count && all_free; ++port) all_free = bindable(port);
    if (all_free) return base;
  }
  throw std::runtime_error("no free port range");
}

// A completed handshake is enough, so a listener that accepts and stays silent counts as in use
// too.
bool port_in_use(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback_address(port);
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

ForeignProgram::ForeignProgram(int port, Answer answer) : answer_(answer) {
  listener_ = listen_on_loopback(port, /*reuse=*/true, 64);
  if (listener_ < 0) throw std::runtime_error("port taken: " + std::to_string(port));
  if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  thread_ = std::thread([this] { serve(); });
}

ForeignProgram::~ForeignProgram() {
  ::write(wake_[1], "x", 1);
  // Joining comes before the closes, so the thread never polls a descriptor number that has been
  // closed or given to something else.
  thread_.join();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void ForeignProgram::serve() {
  std::vector<int> held;
  for (;;) {
    pollfd watched[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    ::poll(watched, 2, -1);
    // The wake pipe is looked at before the listener, so a pending connection cannot delay the
    // end.
    if (watched[1].revents) break;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    if (answer_ == Answer::silence) {
      // Held open until the loop ends, since closing would be an answer to the client.
      held.push_back(connection);
      continue;
    }
    char buffer[4096];
    ::recv(connection, buffer, sizeof buffer, 0);
    const std::string reply = reply_for(answer_);
    ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    // The client closes first, so no closed connection lingers on this port (TIME_WAIT).
    ::shutdown(connection, SHUT_WR);
    pollfd closed{connection, POLLIN, 0};
    // Reads on until the client closes (recv gives 0), or gives up after 2 s without any data.
    while (::poll(&closed, 1, 2000) > 0 && ::recv(connection, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(connection);
  }
  for (int connection : held) ::close(connection);
}

RunningInstance::RunningInstance(int port) {
  app_ = app::build_application(
      load_settings({{"MARKET_MODE", "local"}, {"MARKET_DATA_DIR", data_dir_.str()}}));
  server_ = std::make_unique<app::HttpServer>(*app_);
  // Binding happens on the constructing thread, before the serving thread exists.
  server_->bind("127.0.0.1", port);
  thread_ = std::thread([this] {
    try {
      server_->run();
    } catch (...) {
      failed_ = true;
    }
  });
  while (!server_->is_running() && !failed_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (failed_) {
    // A joinable std::thread must not be destroyed, and the destructor does not run when the
    // constructor throws, so the join is needed here.
    thread_.join();
    throw std::runtime_error("the instance did not start");
  }
}

RunningInstance::~RunningInstance() {
  server_->stop();
  thread_.join();
}

}  // namespace market::test
