#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace market::hw {

// The text under `key` of `object`; "" when it is absent, or not a text, or `object` is not
// an object.
std::string text_field(const nlohmann::json& object, const char* key);

}  // namespace market::hw
