/*
 * Builds the 413 refusal, giving the limit in whole KB rounded down: 1048576 bytes reads as 1024.
 */
#include "market/http/body_limits.hpp"

#include <string>

namespace market::http {

core::HttpError body_too_large(std::size_t limit) {
  return core::HttpError(413, "İstek gövdesi çok büyük: en çok " + std::to_string(limit / 1024) +
                                  " KB gönderilebilir");
}

}  // namespace market::http
