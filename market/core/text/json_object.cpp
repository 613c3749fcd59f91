/*
 * Reads outside text into a JSON object in two stages. A cheap look at the first character refuses
 * what cannot be an object; then the library's event parser drives a builder that counts open
 * containers and forwards each event to the library's own. A false from any event ends the parse,
 * and the builder's flag then tells excess depth from bad syntax.
 */
#include "market/core/text/json_object.hpp"

namespace market::core {
namespace {

using nlohmann::json;

// The library's own document builder, stopped at the first container past the depth limit:
// the reading is as fast as json::parse and builds nothing beyond the limit.
class DepthLimitedBuilder {
 public:
  // With exceptions off, a syntax error comes back as false from the parse instead of being
  // thrown.
  explicit DepthLimitedBuilder(json& result) : builder_(result, /*allow_exceptions=*/false) {}

  bool too_deep() const { return too_deep_; }

  bool null() { return builder_.null(); }
  bool boolean(bool value) { return builder_.boolean(value); }
  bool number_integer(json::number_integer_t value) { return builder_.number_integer(value); }
  bool number_unsigned(json::number_unsigned_t value) { return builder_.number_unsigned(value); }
  bool number_float(json::number_float_t value, const json::string_t& text) {
    return builder_.number_float(value, text);
  }
  bool string(json::string_t& value) { return builder_.string(value); }
  bool binary(json::binary_t& value) { return builder_.binary(value); }
  bool key(json::string_t& value) { return builder_.key(value); }
  // The depth is checked before the library's builder sees the container, so a refused one is
  // never created.
  bool start_object(std::size_t size) { return enter() && builder_.start_object(size); }
  bool end_object() {
    --depth_;
    return builder_.end_object();
  }
  bool start_array(std::size_t size) { return enter() && builder_.start_array(size); }
  bool end_array() {
    --depth_;
    return builder_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& error) {
    return builder_.parse_error(position, token, error);
  }

 private:
  // Counts the container being opened: the 64th nested level passes and the 65th sets the flag and
  // stops the parse. The matching end event lowers the count, so siblings do not add up.
  bool enter() {
    if (++depth_ <= MAX_JSON_DEPTH) return true;
    too_deep_ = true;
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<json> builder_;
  std::size_t depth_ = 0;
  bool too_deep_ = false;
};

bool begins_an_object(std::string_view text) {
  // Only this local view loses the byte-order mark; the parser gets the full text and skips the
  // mark itself.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '{';
}

}  // namespace

JsonObjectRead read_json_object(std::string_view text) {
  JsonObjectRead read;
  if (!begins_an_object(text)) {
    read.problem = JsonObjectProblem::not_an_object;
    return read;
  }
  json value;
  DepthLimitedBuilder builder(value);
  if (json::sax_parse(text, &builder)) {
    // The document moves into the result only after a complete parse, so a failure leaves the
    // value null and drops the partly built one.
    read.value = std::move(value);
  } else {
    read.problem = builder.too_deep() ? JsonObjectProblem::too_deep : JsonObjectProblem::not_json;
  }
  return read;
}

}  // namespace market::core
