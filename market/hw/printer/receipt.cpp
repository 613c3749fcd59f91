/*
 * Lays out one receipt as a single string of ESC/POS commands and code page 857 text.
 * build_receipt fixes the width, then appends header, item lines, totals and footer in print
 * order, with each add_ function writing to the same `out`. Printer modes such as bold, double
 * size and centring stay on until switched back, so every section restores what it changed or sets
 * what it needs. Text is converted to one byte a character before it is measured or cut.
 */
#include "market/hw/printer/receipt.hpp"

#include <algorithm>

#include "market/core/text/json_numbers.hpp"
#include "market/core/text/utf8.hpp"
#include "market/hw/printer/code_image.hpp"
#include "market/hw/printer/cp857.hpp"
#include "market/hw/printer/escpos.hpp"
#include "market/hw/printer/fields.hpp"
#include "market/hw/printer/printer_settings.hpp"
#include "market/hw/printer/receipt_text.hpp"

namespace market::hw {
namespace {

using nlohmann::json;

// Only JSON numbers count: a missing key, null, or a number stored as text gives 0.
std::int64_t whole_of(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_number() ? core::integer_part(*found) : 0;
}

const json& list_of(const json& object, const char* key) {
  // Static so that the returned reference stays valid after the call. Otherwise the reference
  // points into `object`, which must outlive its use.
  static const json none = json::array();
  const auto found = object.find(key);
  return found != object.end() && found->is_array() ? *found : none;
}

std::string title_of(const std::string& doc_type) {
  if (doc_type == "satis") return "SATIŞ BİLGİ FİŞİ";
  if (doc_type == "satis_iade") return "İADE FİŞİ";
  if (doc_type == "alis") return "ALIŞ FİŞİ";
  return "FİŞ";
}

std::string payment_label(const std::string& method) {
  if (method == "nakit") return "Nakit";
  if (method == "kart") return "Kart";
  if (method == "havale") return "Havale";
  // An unknown method is printed as it is stored.
  return method;
}

// A text cut to `n` characters, then LF.
std::string cut_line(const std::string& text, std::size_t n) {
  // Converting first matters: "Ş" is two bytes in UTF-8, and a cut made there could split it or
  // miscount the columns.
  return std::string(cut(to_cp857(text), n)) + '\n';
}

std::string full_line(const std::string& text) {
  return to_cp857(text) + '\n';
}

std::string row(const std::string& left, const std::string& right, std::size_t width) {
  // two_columns takes bytes for columns, so both sides are converted before they reach it.
  return two_columns(to_cp857(left), to_cp857(right), width);
}

std::string masked_identity(const std::string& tc) {
  // For example, "12345678901" is printed as "123*****901".
  return core::first_chars(tc, 3) + "*****" + core::last_chars(tc, 3);
}

void add_header(std::string& out, const json& doc, const json& branch, std::size_t width) {
  out.append(escpos::CENTER).append(escpos::BOLD_ON).append(escpos::DOUBLE);
  // Double-size characters take two columns each, so a 48-column line holds 24 of them.
  out += cut_line(text_field(branch, "name"), width / 2);
  out.append(escpos::NORMAL).append(escpos::BOLD_OFF);

  const std::string address = to_cp857(text_field(branch, "address"));
  std::size_t start = 0;
  // Prints at most the first two lines of the address. When no LF is left, find gives npos, min
  // turns it into the end of the text, and the next `start` lies past it, which ends the loop.
  // "A\nB\nC" prints A and B.
  for (int n = 0; n < 2 && start < address.size(); ++n) {
    const std::size_t end = std::min(address.find('\n', start), address.size());
    out.append(cut(std::string_view(address).substr(start, end - start), width)) += '\n';
    start = end + 1;
  }
  if (const std::string phone = text_field(branch, "phone"); !phone.empty()) {
    out += full_line("Tel: " + phone);
  }
  if (const std::string permit = text_field(branch, "bayi_izin_no"); !permit.empty()) {
    out += full_line("Bayi izin no: " + permit);
  }

  out.append(escpos::BOLD_ON) += full_line(title_of(text_field(doc, "doc_type")));
  out.append(escpos::BOLD_OFF).append(escpos::LEFT);
  // Sixteen characters reach to the minutes: "2026-01-01T00:00:00" becomes "2026-01-01 00:00".
  std::string when = core::first_chars(text_field(doc, "date"), 16);
  std::replace(when.begin(), when.end(), 'T', ' ');
  out += row(text_field(doc, "no"), when, width);
  if (const std::string party = text_field(doc, "party_name"); !party.empty()) {
    out += cut_line("Müşteri: " + party, width);
  }
  if (const std::string tc = text_field(doc, "buyer_tc"); !tc.empty()) {
    out += full_line("Alıcı TC: " + masked_identity(tc));
  }
  if (const std::string prescription = text_field(doc, "recete_no"); !prescription.empty()) {
    out += full_line("Reçete no: " + prescription);
  }
}

void add_line(std::string& out, const json& line, std::size_t width) {
  out += cut_line(text_field(line, "name"), width);
  // With qty 1000, unit "lt" and price 12345 the left side reads "  1 lt x 123,45 TL"; the line
  // total stands at the right edge.
  out += row("  " + quantity_text(whole_of(line, "qty")) + " " + text_field(line, "unit") + " x " +
                 amount_text(whole_of(line, "price")),
             amount_text(whole_of(line, "total")), width);
  // The expiry date is printed only along with a lot, as "-" when it is missing.
  if (const std::string lot = text_field(line, "lot"); !lot.empty()) {
    const std::string expiry = text_field(line, "skt");
    out += cut_line("  Lot: " + lot + "  SKT: " + (expiry.empty() ? "-" : expiry), width);
  }
  for (const json& code : list_of(line, "codes")) {
    if (code.is_string()) out += code_block(code.get<std::string>(), width);
  }
}

void add_totals(std::string& out, const json& doc, std::size_t width) {
  if (const std::int64_t discount = whole_of(doc, "discount"); discount != 0) {
    out += row("İndirim", "-" + amount_text(discount), width);
  }
  out += row("KDV", amount_text(whole_of(doc, "kdv")), width);
  out.append(escpos::BOLD_ON).append(escpos::DOUBLE);
  // Half the width again because of the double size. The floor of 1 keeps a width of 1 from
  // becoming 0, by which two_columns would divide.
  out += row("TOPLAM", amount_text(whole_of(doc, "total")), std::max<std::size_t>(width / 2, 1));
  out.append(escpos::NORMAL).append(escpos::BOLD_OFF);

  for (const json& payment : list_of(doc, "payments")) {
    if (!payment.is_object()) continue;
    const std::int64_t amount = whole_of(payment, "amount");
    // Payments of zero or less are left off the receipt.
    if (amount > 0)
      out += row(payment_label(text_field(payment, "method")), amount_text(amount), width);
  }
  if (const std::int64_t credit = whole_of(doc, "credit"); credit != 0) {
    const std::string due = text_field(doc, "due_date");
    out +=
        row(due.empty() ? "Veresiye" : "Veresiye (vade " + due + ")", amount_text(credit), width);
  }
  const auto balance = doc.find("party_balance");
  // Tests for presence, not value, so a balance of 0 is still printed for a party.
  if (balance != doc.end() && !balance->is_null() && !text_field(doc, "party_id").empty()) {
    out += row("Güncel bakiye", amount_text(whole_of(doc, "party_balance")), width);
  }
}

}  // namespace

std::string build_receipt(const json& doc, const json& branch, std::int64_t width,
                          bool open_drawer) {
  // Applied here too because callers may pass a raw width; a value already limited comes through
  // unchanged.
  const std::size_t w = receipt_width(width);
  const std::string separator = std::string(w, '-') + '\n';
  std::string out;
  // Initialising puts the printer's modes back to their defaults, so the code page must be
  // selected after it.
  out.append(escpos::INIT).append(escpos::CP857);
  if (open_drawer) out += escpos::DRAWER;
  add_header(out, doc, branch, w);
  out += separator;
  for (const json& line : list_of(doc, "lines")) {
    if (line.is_object()) add_line(out, line, w);
  }
  out += separator;
  add_totals(out, doc, w);
  out.append(escpos::CENTER) += '\n';
  out += full_line("Mali değeri yoktur.");
  if (const std::string footer = text_field(branch, "receipt_footer"); !footer.empty()) {
    // Up to three lines' worth of characters, 144 at a width of 48.
    out += cut_line(footer, 3 * w);
  }
  // The blank lines feed the last text clear of the blade before the cut.
  out.append("\n\n\n").append(escpos::CUT);
  return out;
}

}  // namespace market::hw
