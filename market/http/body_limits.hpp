#pragma once

#include <cstddef>

#include "market/core/errors.hpp"

namespace market::http {

// The longest body a route takes unless it declares otherwise: room for the longest lists a
// shop sends in one request (a basket of a thousand lines, a price list of every product, a
// product with its picture as text). Only a route that takes files needs more.
inline constexpr std::size_t DEFAULT_BODY_LIMIT = 1024 * 1024;

// The refusal of a body longer than `limit` bytes: 413 with a Turkish text naming the limit.
core::HttpError body_too_large(std::size_t limit);

}  // namespace market::http
