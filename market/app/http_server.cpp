#include "market/app/http_server.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "market/app/body_gate.hpp"

namespace market::app {

HttpServer::HttpServer(App& app) : app_(app) {
  const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
    app_.serve(request, response);
  };
  // The application does its own routing; the framework only parses and reads bodies.
  const std::string everything = ".*";
  server_.Get(everything, serve);
  server_.Options(everything, serve);
  // Bodies: refused on their head where it already says enough, else read within their
  // route's limit (POST, PUT, PATCH and DELETE are registered there).
  install_body_gate(server_, app_);
  // An idle keep-alive connection holds a worker until it times out, and stopping waits for
  // the workers: a short time-out keeps an orderly stop short.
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
  return bound;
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

void HttpServer::stop() {
  server_.close_socket();
}

}  // namespace market::app
