/*
 * Reads the body of a bulk price change into a request, collecting every problem before finish()
 * throws them in one go.
 */
#include "market/api/pricing/bulk_price_request.hpp"

#include "market/api/body_reader.hpp"

namespace market::api::pricing {

using nlohmann::json;

services::BulkPriceRequest read_bulk_price_request(const json& body) {
  BodyReader reader;
  services::BulkPriceRequest request;
  const json here = json::array();
  // The fallback is the request's own initial value, so the defaults of `field` and `mode` live in
  // the struct and not here.
  request.field = reader.text(body, "field", here).value_or(request.field);
  request.mode = reader.text(body, "mode", here).value_or(request.mode);
  request.category_id = reader.text(body, "category_id", here).value_or("");
  request.brand = reader.text(body, "brand", here).value_or("");
  request.kind = reader.text(body, "kind", here).value_or("");
  request.apply = reader.boolean(body, "apply", here);
  const json& value = BodyReader::field(body, "value");
  // Unsigned JSON numbers can exceed the signed 64-bit range: 9223372036854775807 is accepted,
  // 9223372036854775808 is refused.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX) {
    reader.problem({"value"}, "Sayı çok büyük", "value_error.number");
  } else if (value.is_null() || value.is_number()) {
    request.value = value;
  } else {
    reader.problem({"value"}, "Sayı olmalı", "type_error.float");
  }
  const std::int64_t round_to = reader.integer(body, "round_to", here).value_or(0);
  if (round_to < 0) reader.problem({"round_to"}, "Sıfırdan küçük olamaz", "value_error.number");
  // A negative value such as -5 has already been recorded as a problem; the 0 never leaves this
  // function, since finish() throws.
  request.round_to = round_to < 0 ? 0 : round_to;
  // Only an absent or null list keeps the default; an empty list is still read and assigned.
  if (!BodyReader::field(body, "product_ids").is_null()) {
    request.product_ids = reader.texts(body, "product_ids", here);
  }
  reader.finish();
  return request;
}

}  // namespace market::api::pricing
