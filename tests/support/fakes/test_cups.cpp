/*
 * Adds and deletes queues on the CUPS scheduler, each tied to the lifetime of one object. Both
 * operations go through one helper that opens its own connection, sends an IPP request to /admin/
 * and turns a refusal into an exception. The constructor lets that exception out to the test,
 * while the destructor records it as a test failure.
 */
#include "tests/support/fakes/test_cups.hpp"

#include <cups/cups.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace market::test {
namespace {

struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};

// Sends one administrative request about queue `name`; throws when it is refused.
void administer(ipp_op_t operation, const std::string& name, const std::string& device) {
  const std::unique_ptr<http_t, HttpCloser> http(httpConnect2(
      cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 10000, nullptr));
  if (!http) throw std::runtime_error("no CUPS scheduler at " + test_cups_server());
  ipp_t* request = ippNewRequest(operation);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                   "/printers/%s", name.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  // Only adding passes a device, so a deletion carries no printer attributes. CUPS creates a queue
  // stopped and rejecting jobs, hence the two attributes that open it.
  if (!device.empty()) {
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, device.c_str());
    ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  }
  // cupsDoRequest frees the request itself, so only the reply is left to delete; it may be null,
  // which ippDelete accepts.
  ippDelete(cupsDoRequest(http.get(), request, "/admin/"));
  if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
    throw std::runtime_error("CUPS refused queue " + name + ": " + cupsLastErrorString());
  }
}

}  // namespace

std::string test_cups_server() {
  const char* server = std::getenv("CUPS_SERVER");
  return server ? server : "";
}

int default_queue_capture_port() {
  const char* port = std::getenv("MARKET_TEST_CUPS_CAPTURE_PORT");
  return port ? std::atoi(port) : 0;
}

CupsQueue::CupsQueue(int port) {
  static std::atomic<int> made = 0;
  // The process id keeps test processes apart, the counter the queues of one process: process 4711
  // names its first deneme-4711-1.
  name_ = "deneme-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
  administer(IPP_OP_CUPS_ADD_MODIFY_PRINTER, name_, "socket://127.0.0.1:" + std::to_string(port));
}

CupsQueue::~CupsQueue() {
  try {
    administer(IPP_OP_CUPS_DELETE_PRINTER, name_, "");
  } catch (const std::exception& e) {
    // An exception leaving a destructor would terminate the whole test program.
    ADD_FAILURE() << e.what();
  }
}

}  // namespace market::test
