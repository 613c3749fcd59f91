#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

// Numbers as requests send them: a JSON number, or its text. Pure; locale-independent.
namespace market::core {

// A whole number "as an integer": null gives 0, an integer itself, a fractional number its
// integer part (cut towards zero), a text its decimal integer digits (an optional sign, no
// blanks inside, surrounding blanks ignored). Throws std::invalid_argument for anything
// else (booleans, lists, "12,5", a NaN) and std::overflow_error beyond 64 bits. These
// failures are meant to reach the generic error reply.
std::int64_t integer_part(const nlohmann::json& value);

// A floating-point number: null gives 0, a number itself, a text read as a decimal number
// with "." as its point (surrounding blanks ignored; "inf" and "nan" are read too, so callers
// that need a finite value check it). Throws std::invalid_argument for anything else.
double number_of(const nlohmann::json& value);

}  // namespace market::core
