#pragma once

#include <chrono>
#include <cstdint>

namespace market::launcher {

inline constexpr std::int64_t READINESS_WAIT_MS = 30'000;
inline constexpr std::chrono::milliseconds READINESS_ATTEMPT_TIMEOUT{1000};
inline constexpr std::chrono::milliseconds READINESS_PAUSE{200};

// One attempt: whether "/api/health" on 127.0.0.1:`port` answers with status 200 within
// READINESS_ATTEMPT_TIMEOUT. Safe from any thread; never throws but std::bad_alloc.
bool answers_health(int port);

// Asks "/api/health" on 127.0.0.1:`port` until a reply with status 200 comes (true) or
// READINESS_WAIT_MS of core::wall_ms() have passed (false). Each attempt may take up to
// READINESS_ATTEMPT_TIMEOUT; a failed one is followed by READINESS_PAUSE. At least one attempt
// is made. Safe from any thread; never throws but std::bad_alloc.
bool wait_until_ready(int port);

}  // namespace market::launcher
