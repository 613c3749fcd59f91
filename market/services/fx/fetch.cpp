/*
 * Downloads the central bank's rates file and turns it into a rate record. fetch_rates does the
 * request and hands the body to parse_rates_file, which throws when no handled currency is usable.
 * RatesFetchGate wraps this for callers: it lets one thread fetch at a time, turns failures into
 * nullopt and remembers when the last one happened, in state shared by the whole process.
 */
#include "market/services/fx/fetch.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include <pugixml.hpp>

#include "market/config.hpp"
#include "market/core/text/ascii.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/log.hpp"
#include "market/net/http_client.hpp"
#include "market/services/fx/rates.hpp"

namespace market::services {
namespace {

// The number in `text`, or nullopt when it is not one.
std::optional<double> number(std::string_view raw) {
  const std::string text = core::trim(raw);
  double out = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // The whole text must be consumed: "34.5" passes, while "34.5x" stops early and "34,5" stops at
  // the comma, so both are refused instead of being read as a shorter number.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return out;
}

std::string attribute(const pugi::xml_node& node, const char* name, const char* fallback) {
  const pugi::xml_attribute first = node.attribute(name);
  // The fallback is read when the first attribute is absent, not when it is present but empty.
  // With neither there, pugixml's null attribute gives an empty string.
  return first ? first.value() : node.attribute(fallback).value();
}

// from_chars also accepts "inf" and "nan", and a division by a unit of 0 gives infinity or NaN;
// the finite test drops them.
bool usable(double rate) {
  return std::isfinite(rate) && rate > 0;
}

// {alis, satis} of one "Currency" element, or nullopt when either is not usable.
std::optional<nlohmann::json> currency_rates(const pugi::xml_node& currency) {
  const std::string unit_text = currency.child("Unit").text().get();
  // An empty unit counts as 1, but a unit that is present and not a number rejects the currency,
  // since its rate could not be scaled.
  const std::optional<double> unit =
      core::trim(unit_text).empty() ? std::optional<double>(1) : number(unit_text);
  const std::optional<double> buying = number(currency.child("ForexBuying").text().get());
  const std::optional<double> selling = number(currency.child("ForexSelling").text().get());
  if (!unit || !buying || !selling) return std::nullopt;
  // The file quotes a price per Unit units: a buying rate of 25 for a unit of 100 is stored as
  // 0.25 lira per one.
  const double alis = *buying / *unit;
  const double satis = *selling / *unit;
  if (!usable(alis) || !usable(satis)) return std::nullopt;
  return nlohmann::json{{"alis", alis}, {"satis", satis}};
}

bool is_handled(const std::string& code) {
  for (std::string_view known : KODLAR) {
    if (code == known) return true;
  }
  return false;
}

}  // namespace

nlohmann::json parse_rates_file(std::string_view xml, double now_s) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size())) throw std::runtime_error("TCMB yanıtı XML değil");
  const pugi::xml_node root = doc.document_element();
  nlohmann::json record = {
      {"tarih", attribute(root, "Tarih", "Date")}, {"_at", now_s}, {"kaynak", "TCMB"}};
  bool found = false;
  for (const pugi::xml_node& currency : root.children("Currency")) {
    const std::string code = attribute(currency, "CurrencyCode", "Kod");
    // Skipped before its rates are read, so a currency outside KODLAR cannot make the file count
    // as usable.
    if (!is_handled(code)) continue;
    if (std::optional<nlohmann::json> rates = currency_rates(currency)) {
      record[code] = std::move(*rates);
      found = true;
    }
  }
  if (!found) throw std::runtime_error("TCMB yanıtında kur bulunamadı");
  return record;
}

nlohmann::json fetch_rates(const std::string& base_url) {
  net::HttpRequest request;
  request.url = base_url + "/kurlar/today.xml";
  request.timeout_ms = RATES_FETCH_TIMEOUT_MS;
  const net::HttpResponse reply = net::send(request);
  if (!reply.ok()) throw std::runtime_error("TCMB yanıtı HTTP " + std::to_string(reply.status));
  return parse_rates_file(reply.body, static_cast<double>(core::wall_ms()) / 1000.0);
}

std::optional<nlohmann::json> RatesFetchGate::try_fetch() {
  // Does not wait: a second caller gets nullopt at once and goes on with its old record. The lock
  // is held until the method returns, through the whole download.
  std::unique_lock running(running_, std::try_to_lock);
  if (!running.owns_lock()) return std::nullopt;
  {
    // state_ is released before the download, so clear() does not wait for the network. Where both
    // are held, running_ is taken first.
    std::lock_guard guard(state_);
    // After a failure at 100000 ms, a call at 159999 is turned away and one at 160000 tries again.
    if (failed_at_ms_ && core::wall_ms() - *failed_at_ms_ < RATES_RETRY_AFTER_MS) {
      return std::nullopt;
    }
  }
  try {
    nlohmann::json record = fetch_rates(settings().tcmb_url);
    std::lock_guard guard(state_);
    failed_at_ms_.reset();
    return record;
  } catch (const std::exception& e) {
    logger("market.fx")->warn("kur alınamadı: {}", e.what());
    std::lock_guard guard(state_);
    // Timed from the end of the failed attempt, so a time-out does not use up part of the pause.
    failed_at_ms_ = core::wall_ms();
    return std::nullopt;
  }
}

void RatesFetchGate::clear() {
  std::lock_guard guard(state_);
  failed_at_ms_.reset();
}

RatesFetchGate& rates_fetch_gate() {
  // Built on first use, once even when several threads arrive together, and shared by them from
  // then on.
  static RatesFetchGate gate;
  return gate;
}

}  // namespace market::services
