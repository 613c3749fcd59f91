#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

namespace market::test {

// A stand-in for an outside service: an httplib server on 127.0.0.1 at an ephemeral port,
// serving on a background thread from construction until the object goes away. `routes`
// registers the handlers before serving starts; pass an httplib::SSLServer through the
// second constructor for https.
class LocalHttpServer {
 public:
  explicit LocalHttpServer(std::function<void(httplib::Server&)> routes);
  LocalHttpServer(std::unique_ptr<httplib::Server> server,
                  std::function<void(httplib::Server&)> routes, std::string scheme);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:{port}" (or https), without a trailing "/".
  std::string url() const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  std::thread serving_;
  int port_ = 0;
};

}  // namespace market::test
