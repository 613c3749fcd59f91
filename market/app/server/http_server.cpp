#include "market/app/server/http_server.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "market/app/server/body_gate.hpp"
#include "market/app/server/connection_stream.hpp"
#include "market/app/server/reply_encoding.hpp"

namespace market::app {
namespace {

using std::chrono::milliseconds;

// Connections that may wait for a request at once.
constexpr std::size_t MAX_WAITING = 512;
constexpr std::size_t MAX_HEAD = 32 * 1024;
// A body up to this size waits with its head, so no worker waits for it.
constexpr std::size_t MAX_WAITING_BODY = 64 * 1024;
constexpr auto HEAD_TIME = std::chrono::seconds(5);
// Connections the kernel holds until the listening thread accepts them. The framework's
// build queues 5; a cloud whose devices open a connection each sync cycle overflows that in
// a burst, and each connection dropped then waits a second or more for its client to retry.
constexpr int ACCEPT_QUEUE = 1024;

milliseconds timeout_of(time_t sec, time_t usec) {
  return std::chrono::duration_cast<milliseconds>(std::chrono::seconds(sec) +
                                                  std::chrono::microseconds(usec));
}

}  // namespace

HttpServer::HttpServer(App& app) : app_(app) {
  const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
    accept_fast_encoding_only(request);
    app_.serve(request, response);
  };
  // The application does its own routing; the framework only parses and reads bodies.
  const std::string everything = ".*";
  server_.Get(everything, serve);
  server_.Options(everything, serve);
  // Bodies: refused on their head where it already says enough, else read within their
  // route's limit (POST, PUT, PATCH and DELETE are registered there).
  install_body_gate(server_, app_);
  // How long an idle keep-alive connection may wait for its next request.
  server_.set_keep_alive_timeout(5);
  // SO_REUSEADDR alone: a restart must bind at once although the previous run's connections
  // linger in TIME_WAIT, and (unlike SO_REUSEPORT) no second process may bind the same port.
  server_.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // Small JSON replies would otherwise wait for delayed acknowledgements.
  server_.set_tcp_nodelay(true);
}

HttpServer::~HttpServer() {
  stop();
}

int HttpServer::bind(const std::string& host, int port) {
  const int bound =
      port == 0 ? server_.bind_to_any_port(host) : (server_.bind_to_port(host, port) ? port : -1);
  if (bound <= 0) {
    throw std::runtime_error("adres dinlenemiyor: " + host + ":" + std::to_string(port));
  }
  server_.queue_connections(ACCEPT_QUEUE);
  return bound;
}

HttpServer::Listener::Listener() {
  new_task_queue = [this] {
    pool_ = new ConnectionPool(workers(), limits(workers()),
                               [this](Connection& connection, int stop_signal) {
                                 return answer(connection, stop_signal);
                               });
    return pool_;
  };
}

ConnectionPool::Limits HttpServer::Listener::limits(std::size_t workers) const {
  return ConnectionPool::Limits{
      .max_waiting = MAX_WAITING,
      .max_head = MAX_HEAD,
      .max_body = MAX_WAITING_BODY,
      .idle_time = std::chrono::seconds(keep_alive_timeout_sec_),
      .head_time = HEAD_TIME,
      .stream_slots = std::max<std::size_t>(1, workers / 2),
  };
}

bool HttpServer::Listener::process_and_close_socket(socket_t sock) {
  pool_->admit(sock);
  return true;
}

bool HttpServer::Listener::answer(Connection& connection, int stop_signal) {
  const StreamTimes times{
      .write_timeout = timeout_of(write_timeout_sec_, write_timeout_usec_),
      .read_timeout = timeout_of(read_timeout_sec_, read_timeout_usec_),
      .body_deadline = streamed_body_deadline(connection.next, payload_max_length_),
      .stop_signal = stop_signal,
  };
  ConnectionStream stream(connection, times);
  const bool last = connection.answered + 1 >= keep_alive_max_count_;
  bool client_closes = false;
  const bool answered = process_request(stream, last, client_closes, nullptr);
  stream.finish();
  ++connection.answered;
  return answered && !client_closes && !last;
}

void HttpServer::Listener::queue_connections(int count) {
  // Listening again on a listening socket only changes the length of its queue.
  const socket_t sock = svr_sock_;
  if (sock != INVALID_SOCKET) ::listen(sock, count);
}

void HttpServer::Listener::close_socket() {
  const socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
  if (sock == INVALID_SOCKET) return;
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

void HttpServer::run() {
  app_.lifecycle().start(app_.settings());
  // With the socket already closed the framework's listening loop ends at once.
  server_.listen_after_bind();
  app_.lifecycle().stop();
}

std::size_t HttpServer::workers() {
  return CPPHTTPLIB_THREAD_POOL_COUNT;
}

void HttpServer::stop() {
  server_.close_socket();
}

}  // namespace market::app
