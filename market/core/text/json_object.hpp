#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace market::core {

// The deepest nesting of objects and arrays taken in JSON from outside the program, the
// outermost object counting as one level. Far above what any request carries, and far below
// the depth at which copying or writing out a document exhausts a thread's stack (both
// recurse, although reading does not).
inline constexpr std::size_t MAX_JSON_DEPTH = 64;

// Why a text did not read as a JSON object.
enum class JsonObjectProblem {
  none,
  not_an_object,  // its first character (after blanks and a byte-order mark) is not "{"
  not_json,       // not JSON, or a string in it is not valid UTF-8
  too_deep,       // objects and arrays nested deeper than MAX_JSON_DEPTH
};

struct JsonObjectRead {
  nlohmann::json value;  // the object when `problem` is none, else null
  JsonObjectProblem problem = JsonObjectProblem::none;
};

// Reads text from outside the program as one JSON object, in one pass that stops at the first
// fault, before anything past it is built: a text that cannot begin an object is refused
// unread, and the reading ends at the first object or array nested deeper than
// MAX_JSON_DEPTH. Pure; safe from any thread.
JsonObjectRead read_json_object(std::string_view text);

}  // namespace market::core
