/*
 * Matches the codes scanned for one sale line to its product and turns serial-numbered ones into
 * units grouped by lot and expiry. `verify_codes` trims the texts, parses each as GS1 and looks
 * its keys up in the set built by `product_keys`; a text that matches none gets a second chance as
 * a scale label. Serials and lots are gathered in the same loop, but the counts are compared after
 * it, because whether codes are mixed is known only once the last one is read.
 */
#include "market/services/trade/sale_codes.hpp"

#include <algorithm>
#include <set>

#include "market/core/codes/gs1.hpp"
#include "market/core/codes/scale_label.hpp"
#include "market/core/errors.hpp"
#include "market/core/text/utf8.hpp"
#include "market/core/time/local_time.hpp"
#include "market/services/trade/sale_input.hpp"

namespace market::services {
namespace {

std::string trimmed(const std::string& text) {
  std::u32string points = core::utf8::decode(text);
  const auto space = [](char32_t c) { return core::utf8::is_space(c); };
  const auto first = std::find_if_not(points.begin(), points.end(), space);
  const auto last = std::find_if_not(points.rbegin(), points.rend(), space).base();
  // `last` points one past the last kept character. In a text of white space alone `first` is the
  // end and `last` the beginning, so the test also keeps `&*first` from being evaluated on the end
  // iterator.
  return first < last ? core::utf8::encode(std::u32string_view(&*first, last - first)) : "";
}

std::set<std::string> product_keys(const db::Row& product) {
  std::set<std::string> keys;
  for (const char* column : {"barcode", "gtin", "code"}) {
    const std::string& key = product.text(column);
    if (key.empty()) continue;
    keys.insert(key);
    // A stored 01234567890123 is also kept as 1234567890123, so the 13-digit form of the same
    // number matches.
    if (key.size() == 14 && key.front() == '0') keys.insert(key.substr(1));
  }
  return keys;
}

std::vector<std::string> scan_keys(const core::gs1::Record& record) {
  if (!record.is_gs1) return {record.barcode};
  return {record.gtin, record.ean13};
}

bool is_own_scale_label(const db::Row& product, const std::string& text,
                        const core::scale::Settings& scale) {
  if (!product.boolean("scale_item") || product.text("plu").empty()) return false;
  const auto label = core::scale::parse_label(text, scale);
  return label && core::scale::same_plu(product.text("plu"), label->plu);
}

void add_unit(std::vector<LotGroup>& groups, const core::gs1::Record& record) {
  const std::string lot = record.lot.value_or("");
  const std::string skt = record.skt.value_or("");
  for (LotGroup& group : groups) {
    if (group.lot == lot && group.skt == skt) {
      group.qty += 1000;
      return;
    }
  }
  groups.push_back({lot, skt, 1000});
}

core::BizError refusal(const std::string& message) {
  return core::BizError(message, "barkod");
}

}  // namespace

VerifiedCodes verify_codes(const db::Row& product, std::int64_t qty,
                           const std::vector<std::string>& scanned, bool required,
                           const core::scale::Settings& scale) {
  const std::string& name = product.text("name");
  VerifiedCodes out;
  for (const std::string& text : scanned) {
    std::string kept = trimmed(text);
    if (!kept.empty()) out.codes.push_back(std::move(kept));
  }
  // The test looks at the trimmed list, so a scan of blanks alone does not satisfy `required`.
  if (out.codes.empty() && required) {
    throw refusal(name + ": barkodu / karekodu okutulmadı. Ürünü okuyucuyla okutun.");
  }
  const std::set<std::string> own = product_keys(product);
  const std::string today = core::today();
  for (const std::string& text : out.codes) {
    const core::gs1::Record record = core::gs1::parse(text);
    const auto keys = scan_keys(record);
    const bool ours = std::any_of(keys.begin(), keys.end(),
                                  [&](const std::string& key) { return own.contains(key); });
    if (!ours) {
      // A scale label skips the serial and lot steps but stays in `out.codes`, so next to
      // serial-numbered codes it makes the counts differ at the end.
      if (is_own_scale_label(product, text, scale)) continue;
      throw refusal(name + ": okutulan kod bu ürüne ait değil (" + core::first_chars(text, 40) +
                    ")");
    }
    if (!record.is_gs1 || !record.serial) continue;
    const std::string& serial = *record.serial;
    if (std::find(out.serials.begin(), out.serials.end(), serial) != out.serials.end()) {
      throw refusal(name + ": aynı karekod iki kez okutulmuş (seri " + serial + ")");
    }
    out.serials.push_back(serial);
    // Text comparison gives date order because the dates are written YYYY-MM-DD; a code that
    // expires today still passes.
    if (record.skt && *record.skt < today) {
      throw core::BizError(name + ": karekoddaki son kullanma tarihi geçmiş (" + *record.skt +
                           "). Satılamaz.");
    }
    add_unit(out.lots, record);
  }
  // Without serials the number of scans says nothing about the quantity: one plain barcode is
  // enough for a line of 5000.
  if (out.serials.empty()) return out;
  const auto units = static_cast<std::int64_t>(out.serials.size());
  if (out.serials.size() != out.codes.size()) {
    throw refusal(name + ": karekodlu üründe her birimin karekodunu okutun");
  }
  // Two serials demand a quantity of exactly 2000; 1500 or 3000 is refused. `allocations` relies
  // on this when it uses the lot groups in place of an allocation of its own.
  if (qty != 1000 * units) {
    throw refusal(name + ": miktar " + units_text(qty) + ", okutulan karekod " +
                  std::to_string(units) + ". Her birim için karekod okutulmalı.");
  }
  return out;
}

}  // namespace market::services
