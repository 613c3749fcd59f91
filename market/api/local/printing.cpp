/*
 * Lists the printers and fiscal-register brands without a sign-in, and prints stored documents or
 * a test receipt for a signed-in user. The two print handlers pass the business context to the
 * printing services and answer `ok` only when the service returns without throwing.
 */
#include "market/api/local/printing.hpp"

#include "market/api/body_reader.hpp"
#include "market/api/guards.hpp"
#include "market/hw/fiscal/brands.hpp"
#include "market/hw/printer/installed_printer.hpp"
#include "market/services/printing/receipts.hpp"

namespace market::api::local {
namespace {

http::Reply printers(http::GuardedRequest&) {
  // The brands go out in their table's order.
  nlohmann::ordered_json reply = {{"windows", hw::list_windows_printers()}};
  reply["pos_brands"] = hw::pos_brands_json();
  return http::Reply::ordered_json(reply);
}

http::Reply print_document(http::GuardedRequest& g) {
  services::print_document(*scope(g).ctx, g.request.path_param("doc_id"));
  return http::Reply::json({{"ok", true}});
}

http::Reply print_test(http::GuardedRequest& g) {
  const nlohmann::json& printer = BodyReader::field(g.request.body(), "printer");
  BodyReader reader;
  // A null printer is allowed and skips the kind check; it reaches the service as null. Any other
  // value must be an object.
  if (!printer.is_null()) reader.is_object(printer, {"body", "printer"});
  // Must come before printing, so that a `printer` of the wrong kind is refused before anything is
  // sent to a device.
  reader.finish();
  services::print_test(*scope(g).ctx, printer);
  return http::Reply::json({{"ok", true}});
}

}  // namespace

void add_printing_routes(http::Router& router) {
  router.add({"GET", "/api/local/printers", local_only(), printers,
              "Yüklü yazıcılar ve yazar kasa markaları"});
  router.add({"POST", "/api/local/print/{doc_id}", local_ctx(), print_document,
              "Belgenin fişini yazdırma"});
  router.add({"POST", "/api/local/print-test", local_ctx(), print_test, "Deneme fişi yazdırma"});
}

}  // namespace market::api::local
