#pragma once

#include <cstddef>

// The sizes of sync traffic, shared by the cloud's endpoints and the shop computer's client.
namespace market::services {

// Most rows one pull returns.
inline constexpr std::size_t PAGE = 500;

// Most changes one push processes; the ones beyond are neither applied nor refused.
inline constexpr std::size_t PUSH_MAX = 2000;

// The longest push body the cloud reads. 500 rows of the widest table (documents) with every
// text at its SYNC_TEXT_CHARS bound in two-byte letters take about 20 MiB; rows carrying long
// texts near their SYNC_LONG_BYTES bound (a product's picture) must go in fewer rows a push.
// A sender cuts its batches so that each body stays below this.
inline constexpr std::size_t PUSH_BODY_LIMIT = 32 * 1024 * 1024;

}  // namespace market::services
