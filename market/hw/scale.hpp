#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "market/core/codes/scale_settings.hpp"

namespace market::hw {

// The bytes that ask a counter scale for a weight: "" nothing (the scale streams), "ENQ" 05,
// "W" 57, "P" 50, "SI" 53 49 0D 0A, any other text itself, unchanged.
std::string request_bytes(std::string_view request);

// How long one weighing may take. The defaults are the ones the shop uses; tests shorten them.
struct ScaleTiming {
  std::chrono::milliseconds read_timeout{300};  // longest single read (of up to 64 bytes)
  std::chrono::milliseconds total{1500};        // no read starts later, counted from the first
};

// Asks the scale on `settings.port` for the current weight and returns it in grams (negative
// readings stay negative). Opens the port at `settings.baud`, 8N1, discards stale input,
// sends the request, reads until `timing.total` has passed or an answer is complete (two
// LF, or, after a request, the bytes end in CR, LF or ETX), closes the port and reads the
// weight from the ASCII bytes (others dropped). With two or more LF, the bytes after the
// last one, an unfinished frame, are not read. Nothing is kept between calls, and
// simultaneous reads of one port are not coordinated.
//
// Throws SerialError with a Turkish message: "Terazi portu seçilmemiş (Ayarlar → Donanım)"
// without a port, "Teraziden okunabilir ağırlık gelmedi. Port / hız ayarını kontrol edin."
// when no weight came, or the serial layer's own message (see SerialPort).
std::int64_t read_weight(const core::scale::Settings& settings, const ScaleTiming& timing = {});

// What POST /api/local/scale/read answers for the scale settings object `scale` (the body's
// `scale`, or the branch's `terazi` when that is absent or empty): {"kg": weight in
// kilograms}. A SerialError of the reading becomes BizError("Terazi okunamadı: {message}").
nlohmann::json scale_read_reply(const nlohmann::json& scale, const ScaleTiming& timing = {});

}  // namespace market::hw
