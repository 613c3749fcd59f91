/*
 * Decides whether a basket may be sold under the plant-protection and fertiliser rules and gathers
 * what the sale document records about it. One pass over the products reduces them to a `Basket`,
 * `collect` merges the request with the party's stored numbers, and `check_regulatory` tests the
 * merged result. Because the checks see merged fields, a number stored with the party satisfies
 * them as well as one typed in the request.
 */
#include "market/services/regulatory/rules.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "market/core/codes/identity_numbers.hpp"
#include "market/core/errors.hpp"
#include "market/core/text/ascii.hpp"
#include "market/core/text/json_numbers.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// A request value as text: strings as they are, whole numbers in their JSON form (an
// identity number typed on a number pad), anything else empty.
std::string text_of(const json& input, const char* key) {
  const auto it = input.find(key);
  if (it == input.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer() || it->is_number_unsigned()) return it->dump();
  return "";
}

std::string trimmed(const json& input, const char* key) {
  return core::trim(text_of(input, key));
}

// Accepts a number or text with a decimal comma: "12,5" becomes "12.5" and gives 12.5. A missing
// key or blank text gives 0, while a value that yields no finite number throws.
double area_of(const json& input) {
  const auto it = input.find("area_dekar");
  if (it == input.end()) return 0;
  json value = *it;
  if (value.is_string()) {
    std::string text = core::trim(value.get<std::string>());
    if (text.empty()) return 0;
    std::replace(text.begin(), text.end(), ',', '.');
    value = text;
  }
  const double area = core::number_of(value);
  if (!std::isfinite(area)) throw std::invalid_argument("area_dekar is not a number");
  return area;
}

// A null party gives empty text, so the caller needs no separate case for the retail customer.
std::string party_text(const db::Row* party, const char* column) {
  return party ? core::trim(party->text(column)) : "";
}

// `prescription_names` serves both as the list shown in the refusal and as the flag that the
// basket holds a prescription product.
struct Basket {
  bool bku = false;
  bool gts = false;
  std::string prescription_names;
};

Basket basket_of(const std::vector<db::RowPtr>& products) {
  Basket basket;
  for (const db::RowPtr& product : products) {
    const std::string& takip = product->text("takip");
    basket.bku = basket.bku || takip == "bku";
    basket.gts = basket.gts || takip == "gts";
    if (product->boolean("receteli")) {
      if (!basket.prescription_names.empty()) basket.prescription_names += ", ";
      basket.prescription_names += product->text("name");
    }
  }
  return basket;
}

RegulatoryFields collect(const json& input, const db::Row* party, const Basket& basket) {
  RegulatoryFields f;
  // An empty or missing type leaves the struct's default "uretici" in place.
  const std::string buyer_type = text_of(input, "buyer_type");
  if (!buyer_type.empty()) f.buyer_type = buyer_type;
  f.buyer_tc = trimmed(input, "buyer_tc");
  if (f.buyer_tc.empty()) f.buyer_tc = party_text(party, "tc_no");
  f.cks_no = trimmed(input, "cks_no");
  if (f.cks_no.empty()) f.cks_no = party_text(party, "cks_no");
  f.recete_no = trimmed(input, "recete_no");
  f.sms_code = trimmed(input, "sms_code");
  f.taahhut_no = trimmed(input, "taahhut_no");
  f.crop = trimmed(input, "crop");
  f.area_dekar = area_of(input);
  f.target_pest = trimmed(input, "target_pest");
  // Both states follow from the products and not from the request; a basket with both kinds starts
  // as "bekliyor" in both systems.
  f.bku_status = basket.bku ? "bekliyor" : "yok";
  f.gts_status = basket.gts ? "bekliyor" : "yok";
  return f;
}

}  // namespace

// A field added to the struct reaches the document only when it is listed here too.
Ctx::Fields RegulatoryFields::columns() const {
  return {{"buyer_type", buyer_type},
          {"buyer_tc", buyer_tc},
          {"cks_no", cks_no},
          {"recete_no", recete_no},
          {"sms_code", sms_code},
          {"taahhut_no", taahhut_no},
          {"crop", crop},
          {"area_dekar", area_dekar},
          {"target_pest", target_pest},
          {"bku_status", bku_status},
          {"gts_status", gts_status}};
}

RegulatoryFields check_regulatory(const std::vector<db::RowPtr>& products, const json& input,
                                  const db::Row* party, const SaleSettings& settings) {
  const Basket basket = basket_of(products);
  const bool strict = settings.mevzuat_kayit_zorunlu;
  // The fields are collected before any check, so an unusable `area_dekar` throws even when the
  // basket would be refused for another reason.
  RegulatoryFields f = collect(input.is_object() ? input : json::object(), party, basket);

  for (const db::RowPtr& product : products) {
    if (product->boolean("banned")) {
      throw core::BizError(product->text("name") +
                           " yasaklı / ruhsatı iptal edilmiş ürün olarak işaretli. Satılamaz.");
    }
  }
  // This refusal does not depend on strict mode, and one "bku" product in the basket is enough for
  // it.
  if (basket.bku && f.buyer_type == "depo") {
    throw core::BizError(
        "Yönetmelik gereği bayi, bitki koruma ürününü yalnızca üreticiye (kullanıcıya) "
        "satabilir.");
  }
  // Either reason is enough. A retail customer buying a "gts" product needs the number in strict
  // mode though `party` is null; a known party needs it under `tc_zorunlu` even for untracked
  // products.
  const bool tc_needed = (party && settings.tc_zorunlu) || (strict && (basket.bku || basket.gts));
  if (tc_needed) {
    if (f.buyer_tc.empty()) throw core::BizError("Alıcının TC kimlik numarasını girin.", "tc");
    if (!core::codes::valid_tc(f.buyer_tc)) {
      throw core::BizError("TC kimlik numarası geçersiz: " + f.buyer_tc, "tc");
    }
  }
  // The checks above hold in both modes; those below are skipped when strict mode is off.
  if (!strict) return f;
  if (!basket.prescription_names.empty() && f.recete_no.empty()) {
    throw core::BizError("Reçeteli ürün için reçete numarası gerekli: " + basket.prescription_names,
                         "recete");
  }
  // A basket with a prescription product is left out because the check above has already demanded
  // its prescription number. For the others, one of the three numbers is enough.
  if (basket.bku && basket.prescription_names.empty() && f.sms_code.empty() &&
      f.taahhut_no.empty() && f.recete_no.empty()) {
    throw core::BizError(
        "Bitki koruma ürünü satışı için çiftçinin SMS doğrulama kodu veya taahhüt numarası "
        "gerekli.",
        "sms");
  }
  return f;
}

}  // namespace market::services
