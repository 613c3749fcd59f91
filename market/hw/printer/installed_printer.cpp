/*
 * Sends raw bytes to a CUPS queue and lists the queues CUPS knows. Each call opens its own
 * scheduler connection, closed by its owner on every way out. A print job goes through create,
 * start document, write and finish in that order, and a failure after creation cancels the job
 * before the error is thrown. Sending reports failures as PrinterError, while listing turns them
 * into an empty list.
 */
#include "market/hw/printer/installed_printer.hpp"

#include <cups/cups.h>

#include <memory>

#include "market/hw/printer/printer_error.hpp"

namespace market::hw {
namespace {

struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpCloser>;

struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

// A slow scheduler gives up the exchange instead of being waited for again.
int stop_waiting(http_t*, void*) {
  return 0;
}

// The timeout is applied twice: in milliseconds to connecting, then in seconds to the exchanges on
// the connection, so 500 becomes 500 and 0.5. It therefore does not bound a whole print job.
// Returns null when the connection fails.
Connection connect_scheduler(std::chrono::milliseconds timeout) {
  Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                               /*blocking=*/1, static_cast<int>(timeout.count()), nullptr));
  if (http)
    httpSetTimeout(http.get(), static_cast<double>(timeout.count()) / 1000.0, stop_waiting,
                   nullptr);
  return http;
}

// Describes the latest CUPS call, so it must be read before another call replaces the text.
std::string last_error() {
  const char* text = cupsLastErrorString();
  return text && *text ? text : "bilinmeyen hata";
}

}  // namespace

void send_to_installed(const std::string& name, std::string_view bytes,
                       std::chrono::milliseconds timeout) {
  const Connection http = connect_scheduler(timeout);
  if (!http) throw PrinterError("Yazdırma hizmetine (CUPS) ulaşılamadı");
  std::string queue = name;
  if (queue.empty()) {
    const char* fallback = cupsGetDefault2(http.get());
    if (!fallback) throw PrinterError("Varsayılan yazıcı tanımlı değil");
    queue = fallback;
  }
  const std::string refused = "Yazıcı \"" + queue + "\" işi almadı: ";
  const int job = cupsCreateJob(http.get(), queue.c_str(), JOB_TITLE, 0, nullptr);
  if (job == 0) throw PrinterError(refused + last_error());
  // Returns the exception for the caller to throw. The argument last_error() is evaluated before
  // the cancel request runs, so the message keeps the original reason. The outcome of the cancel
  // itself is ignored.
  const auto cancel = [&](const std::string& why) {
    cupsCancelJob2(http.get(), queue.c_str(), job, 0);
    return PrinterError(refused + why);
  };
  // The raw format asks CUPS to pass the bytes on unfiltered, which printer commands need. The
  // final 1 marks this as the job's last document.
  if (cupsStartDocument(http.get(), queue.c_str(), job, JOB_TITLE, CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    throw cancel(last_error());
  }
  const bool written =
      cupsWriteRequestData(http.get(), bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
  // The reply is read after a failed write too, so the connection is free for the cancel.
  const bool finished = cupsFinishDocument(http.get(), queue.c_str()) <= IPP_STATUS_OK_CONFLICTING;
  if (!written || !finished) throw cancel(last_error());
}

// Asks CUPS, whatever the name says. An empty result can mean no printers, no connection or a
// refused request.
std::vector<std::string> list_windows_printers() {
  std::vector<std::string> names;
  const Connection http = connect_scheduler(PRINTER_TIMEOUT);
  if (!http) return names;
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-name");
  // cupsDoRequest frees the request itself, so only the reply gets an owner.
  const std::unique_ptr<ipp_t, IppDeleter> reply(cupsDoRequest(http.get(), request, "/"));
  if (!reply || ippGetStatusCode(reply.get()) > IPP_STATUS_OK_CONFLICTING) return names;
  for (ipp_attribute_t* attribute = ippFirstAttribute(reply.get()); attribute;
       attribute = ippNextAttribute(reply.get())) {
    const char* attribute_name = ippGetName(attribute);
    // The reply is one flat run of attributes for all printers. Separators between groups have no
    // name, and attributes such as the charset are passed over.
    if (!attribute_name || std::string_view(attribute_name) != "printer-name") continue;
    if (const char* value = ippGetString(attribute, 0, nullptr)) names.emplace_back(value);
  }
  return names;
}

}  // namespace market::hw
