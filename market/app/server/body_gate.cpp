#include "market/app/server/body_gate.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "market/app/error_replies.hpp"
#include "market/app/request_head.hpp"
#include "market/app/server/reply_encoding.hpp"
#include "market/http/body_limits.hpp"

namespace market::app {
namespace {

using Handled = httplib::Server::HandlerResponse;

// The framework keeps a connection open after any reply it could write, and it only drops one
// whose reply body failed: so the reply is handed over as a provider that writes all of it and
// then reports failure.
void close_after_reply(httplib::Response& response) {
  auto body = std::make_shared<const std::string>(std::move(response.body));
  response.body.clear();
  const std::string type = response.get_header_value("Content-Type");
  response.headers.erase("Content-Type");
  response.set_header("Connection", "close");
  response.set_content_provider(
      body->size(), type.c_str(),
      [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        sink.write(body->data() + offset, length);
        return false;
      });
}

void refuse(const App& app, const httplib::Request& request, http::Reply refusal,
            httplib::Response& response) {
  app.serve_refusal(request, std::move(refusal), response);
  close_after_reply(response);
}

// Reads the body through `read`, keeping at most `limit` bytes; std::nullopt when it is longer
// or could not be read, after answering so.
std::optional<std::string> read_body(const App& app, const httplib::Request& request,
                                     httplib::Response& response,
                                     const httplib::ContentReader& read) {
  const std::size_t limit = app.body_limit(request);
  std::string body;
  body.reserve(std::min(declared_body_length(request), limit));
  bool too_long = false;
  const bool complete = read([&](const char* data, std::size_t size) {
    too_long = size > limit - body.size();
    if (!too_long) body.append(data, size);
    return !too_long;
  });
  if (too_long) {
    refuse(app, request, reply_for(http::body_too_large(limit)), response);
    return std::nullopt;
  }
  if (!complete) {
    refuse(app, request, reply_for(core::HttpError(400, "İstek gövdesi okunamadı")), response);
    return std::nullopt;
  }
  return body;
}

}  // namespace

void install_body_gate(httplib::Server& server, const App& app) {
  server.set_pre_routing_handler(
      [&app](const httplib::Request& request, httplib::Response& response) {
        auto refusal = app.refuse_head(request);
        if (!refusal) return Handled::Unhandled;
        refuse(app, request, std::move(*refusal), response);
        return Handled::Handled;
      });
  // A client that waits for "100 Continue" hears the refusal instead and never sends the body.
  server.set_expect_100_continue_handler(
      [&app](const httplib::Request& request, httplib::Response& response) {
        auto refusal = app.refuse_head(request);
        if (!refusal) return 100;
        refuse(app, request, std::move(*refusal), response);
        return response.status;
      });
  const auto read_and_serve = [&app](const httplib::Request& request, httplib::Response& response,
                                     const httplib::ContentReader& read) {
    accept_fast_encoding_only(request);
    if (auto body = read_body(app, request, response, read)) app.serve(request, response, *body);
  };
  const std::string everything = ".*";
  server.Post(everything, read_and_serve);
  server.Put(everything, read_and_serve);
  server.Patch(everything, read_and_serve);
  server.Delete(everything, read_and_serve);
  // A declared length is refused on the head already; the framework's own bound is a backstop.
  server.set_payload_max_length(app.router().largest_body_limit());
}

}  // namespace market::app
