/*
 * Performs one HTTP exchange per call on a fresh libcurl handle. send checks the request, sets the
 * options and runs the transfer, during which libcurl feeds on_header and on_body; these fill an
 * Exchange on send's stack. Transport failures become NetError, while an HTTP status such as 404
 * is returned like any other answer. Calls share only the one-time library start.
 */
#include "market/net/http_client.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "market/core/text/ascii.hpp"

namespace market::net {
namespace {

void global_init() {
  static std::once_flag once;
  // If the start throws, call_once leaves the flag unset, so the next send tries again.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw NetError("libcurl did not start");
  });
}

struct Exchange {
  HttpResponse response;
  std::size_t max_body_bytes = 0;
  // Lets send tell the abort made by on_body from other write errors.
  bool too_long = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  // The limit itself is allowed: with a limit of 10 and 8 bytes stored, a chunk of 2 is kept and
  // one of 3 ends the transfer.
  if (exchange->response.body.size() + n > exchange->max_body_bytes) {
    exchange->too_long = true;
    return 0;  // makes libcurl stop with a write error
  }
  exchange->response.body.append(data, n);
  return n;
}

// Receives one header line per call. The split is at the first colon, so a value such as a URL
// keeps its own colons, and the blank line that ends the block is ignored. Returning anything but
// n would abort the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  const std::string_view line(data, n);
  // Each status line starts a new response (100 Continue, then the real one).
  if (core::starts_with(line, "HTTP/")) {
    exchange->response.headers.clear();
  } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    exchange->response.headers.emplace_back(core::trim(line.substr(0, colon)),
                                            core::trim(line.substr(colon + 1)));
  }
  return n;
}

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Appends a header line; libcurl copies the text.
void add_line(std::unique_ptr<curl_slist, ListDeleter>& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  // A failed append leaves the old list intact and still owned by the caller's pointer.
  if (!grown) throw std::bad_alloc();
  // The old nodes are now part of the grown list, so ownership is given up first; a plain reset
  // would free them.
  list.release();
  list.reset(grown);
}

// Sends a body for methods other than GET and HEAD. The explicit size lets it contain zero bytes.
// libcurl does not copy POSTFIELDS, so the request must outlive the transfer. That option also
// selects POST, and CUSTOMREQUEST then replaces just the method word, for example with PUT.
void set_method_and_body(CURL* handle, const HttpRequest& request) {
  if (request.method == "GET") return;
  if (request.method == "HEAD") {
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    return;
  }
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                   static_cast<curl_off_t>(request.body.size()));
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.c_str());
  curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
}

}  // namespace

// Gives the first match; an absent header and one with an empty value look the same.
std::string HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (core::equals_ignoring_case(key, name)) return value;
  }
  return "";
}

HttpResponse send(const HttpRequest& request) {
  if (request.url.empty() || request.method.empty() || request.timeout_ms <= 0) {
    throw std::invalid_argument("HTTP request without URL, method or time-out");
  }
  global_init();
  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  if (!handle) throw NetError("libcurl handle could not be made");
  CURL* h = handle.get();

  Exchange exchange;
  exchange.max_body_bytes = request.max_body_bytes;
  char error[CURL_ERROR_SIZE] = {};

  std::unique_ptr<curl_slist, ListDeleter> headers;
  for (const auto& [name, value] : request.headers) add_line(headers, name + ": " + value);
  add_line(headers, "Expect:");  // no 100-continue round trip for larger bodies

  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is not followed: the caller gets the 3xx status and its headers.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // Worker threads must not receive signals from name resolution time-outs.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout_ms));
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeout_ms));
  // A proxy from the environment never stands between the program and its own machine.
  curl_easy_setopt(h, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
  if (request.basic_auth) {
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(h, CURLOPT_USERNAME, request.basic_auth->first.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, request.basic_auth->second.c_str());
  }
  set_method_and_body(h, request);

  const CURLcode code = curl_easy_perform(h);
  // Checked before the code, because the abort in on_body also surfaces as a libcurl write error
  // with a less telling message.
  if (exchange.too_long) throw NetError("answer longer than allowed");
  // The buffer stays empty when libcurl has no detail to add, and the general text for the code is
  // used then.
  if (code != CURLE_OK) throw NetError(error[0] ? error : curl_easy_strerror(code));
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  exchange.response.status = static_cast<int>(status);
  return std::move(exchange.response);
}

}  // namespace market::net
