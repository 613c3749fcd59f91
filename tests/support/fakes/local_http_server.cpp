/*
 * Brings up an httplib server on a loopback port and serves it from a background thread. The
 * constructor returns only once the server is running, so the port is usable at once, and the
 * destructor stops the loop and then joins the thread.
 */
#include "tests/support/fakes/local_http_server.hpp"

#include <chrono>
#include <stdexcept>

namespace market::test {

LocalHttpServer::LocalHttpServer(std::function<void(httplib::Server&)> routes)
    : LocalHttpServer(std::make_unique<httplib::Server>(), std::move(routes), "http") {}

LocalHttpServer::LocalHttpServer(std::unique_ptr<httplib::Server> server,
                                 std::function<void(httplib::Server&)> routes, std::string scheme)
    : server_(std::move(server)), scheme_(std::move(scheme)) {
  if (!server_->is_valid()) throw std::runtime_error("fake server could not be set up");
  routes(*server_);
  // Binding is separate from listening so that the port is known, and a failure can be thrown to
  // the caller, before the thread exists.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("fake server could not bind");
  serving_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop before the loop runs would be lost, so the constructor waits for it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_->is_running()) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("fake server idle");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

LocalHttpServer::~LocalHttpServer() {
  // stop makes listen_after_bind return; without it the join would wait forever.
  server_->stop();
  if (serving_.joinable()) serving_.join();
}

std::string LocalHttpServer::url() const {
  return scheme_ + "://127.0.0.1:" + std::to_string(port_);
}

}  // namespace market::test
