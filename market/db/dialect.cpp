/*
 * Turns a constant default into SQL text by switching on its kind; the spelling of booleans is
 * left to the concrete dialect through a virtual call.
 */
#include "market/db/dialect.hpp"

#include <stdexcept>

#include "market/db/sql.hpp"

namespace market::db {

std::string Dialect::literal(const Value& constant) const {
  switch (constant.kind()) {
    case ValueKind::integer:
      return number_text(constant.as_int());
    case ValueKind::floating:
      return number_text(constant.as_double());
    case ValueKind::boolean:
      return std::string(boolean_literal(constant.as_bool()));
    case ValueKind::text:
      return quote_text(constant.as_text());
    // Both kinds leave the switch and reach the throw.
    case ValueKind::null:
    case ValueKind::json:
      break;
  }
  throw std::invalid_argument("no SQL literal for this default");
}

}  // namespace market::db
