#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace market::core::scale {

// The scale settings of a branch: the object under `terazi` in its settings. Label keys and
// serial keys share it. The member defaults are the defaults of every missing key.
struct Settings {
  std::string prefixes = "27,28,29";  // label prefixes, comma separated, tried in this order
  int plu_len = 5;                    // digits of the PLU; always above 0
  std::string mode = "agirlik";       // "tutar": labels carry an amount; otherwise a weight
  std::string port;                   // serial port device; empty: none chosen
  int baud = 9600;                    // line speed; never 0
  std::string request;                // what asks the scale for a weight; empty: nothing
};

// `terazi` merged over the defaults. `terazi` may be null or not an object (all defaults).
// A key that is absent or null keeps its default, and so does one of the wrong type: texts
// must be JSON strings; the two numbers may be JSON numbers (a fraction is cut off) or
// decimal text, and 0, "" or anything unreadable counts as the default. A `plu_len` not
// above 0 is 5. A negative `baud` is kept, for the serial layer to refuse.
Settings settings_from(const nlohmann::json& terazi);

}  // namespace market::core::scale
