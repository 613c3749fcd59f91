#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Reading the central bank's daily rates file. The address is the `tcmb_url` setting
// followed by "/kurlar/today.xml"; the call has a time-out of 15 seconds.
namespace market::services {

inline constexpr std::int64_t RATES_FETCH_TIMEOUT_MS = 15000;
// A failed fetch is not tried again before this much time has passed.
inline constexpr std::int64_t RATES_RETRY_AFTER_MS = 60000;

// The rate record of a rates file: `tarih` from the root's "Tarih" (else "Date", else
// empty), `_at` = `now_s`, `kaynak` "TCMB", and for every "Currency" child of the root
// whose "CurrencyCode" (else "Kod") is one of KODLAR, `alis` = ForexBuying ÷ Unit and
// `satis` = ForexSelling ÷ Unit (Unit 1 when empty). A currency is left out when either rate
// is not a finite number above 0 (empty, not a number, a unit of 0). Throws
// std::runtime_error for text that is not XML and "TCMB yanıtında kur bulunamadı" when no
// currency is left.
nlohmann::json parse_rates_file(std::string_view xml, double now_s);

// A fresh record from the bank: the file fetched from `base_url` and parsed. Throws
// net::NetError when no answer came, std::runtime_error for a status that is not a success
// and the failures of `parse_rates_file`.
nlohmann::json fetch_rates(const std::string& base_url);

// The process-wide rule for fetching: one fetch at a time, and after a failure no new try
// for RATES_RETRY_AFTER_MS, so that a shop without network does not wait on every request.
// Thread-safe.
class RatesFetchGate {
 public:
  // The fetched record, or nullopt when no fetch was made (another one is running, or the
  // last failure is too recent; the caller keeps its old record) or when the fetch failed
  // (logged on "market.fx" as "kur alınamadı: {error}"). Never throws for a failed fetch.
  std::optional<nlohmann::json> try_fetch();

  // Forgets the last failure (tests).
  void clear();

 private:
  std::mutex running_;
  std::mutex state_;
  std::optional<std::int64_t> failed_at_ms_;
};

RatesFetchGate& rates_fetch_gate();

}  // namespace market::services
