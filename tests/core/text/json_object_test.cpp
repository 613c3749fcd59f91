/*
 * Checks the reader that accepts a text only if it is one JSON object within a depth limit, and
 * otherwise names the problem.
 */
#include "market/core/text/json_object.hpp"

#include <gtest/gtest.h>

namespace market::core {
namespace {

// {"a": [[...]]} nested `depth` levels in all, the outer object counting as one.
std::string nested(std::size_t depth) {
  return "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

// The limit itself is still allowed; one level more is too_deep. A huge nested list reports
// not_an_object instead, so the kind of value takes precedence over its depth.
TEST(JsonObject, OnlyAWellFormedObjectWithinTheDepthLimitIsRead) {
  using P = JsonObjectProblem;
  const struct {
    std::string text;
    JsonObjectProblem problem;
  } cases[] = {
      {"{}", P::none},
      {" \r\n\t{\"a\": 1}", P::none},
      {"\xEF\xBB\xBF{\"a\": 1}", P::none},
      {R"({"ad": "Şeker"})", P::none},
      {nested(MAX_JSON_DEPTH), P::none},
      {"", P::not_an_object},
      {"[1, 2]", P::not_an_object},
      {"\"text\"", P::not_an_object},
      {"5", P::not_an_object},
      {std::string(120'000, '[') + std::string(120'000, ']'), P::not_an_object},
      {"{", P::not_json},
      {"{} x", P::not_json},
      {"{\"a\": \"\xff\"}", P::not_json},
      {"{\"a\": \"\xC0\xAF\"}", P::not_json},
      {nested(MAX_JSON_DEPTH + 1), P::too_deep},
      {nested(120'000), P::too_deep},
  };
  for (const auto& c : cases) {
    const JsonObjectRead read = read_json_object(c.text);
    EXPECT_EQ(read.problem, c.problem) << c.text.substr(0, 80);
    // The value is an object exactly when there is no problem, so a failed read cannot be taken
    // for an empty object.
    EXPECT_EQ(read.value.is_object(), c.problem == P::none) << c.text.substr(0, 80);
  }
}

TEST(JsonObject, AReadObjectHoldsWhatTheTextSays) {
  const JsonObjectRead read = read_json_object(R"({"lines": [{"qty": "1,5"}], "note": null})");
  EXPECT_EQ(read.value, nlohmann::json::parse(R"({"lines": [{"qty": "1,5"}], "note": null})"));
}

}  // namespace
}  // namespace market::core
