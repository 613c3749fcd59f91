/*
 * Turns a request for a cheque or note into an item, a ledger entry and an audit entry, all
 * committed together. The amount arrives as raw JSON and passes through face_value, which brings
 * every accepted form to a signed 64-bit count of kuruş, and then through the range, date and
 * wording checks. Each check throws before the first row is created, so a refused request leaves
 * nothing queued. The direction then decides the item's first status, the sign of the ledger
 * amount and whether instalments are settled.
 */
#include "market/services/money/checks/check_create.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "market/core/errors.hpp"
#include "market/core/money.hpp"
#include "market/core/text/ascii.hpp"
#include "market/core/text/json_numbers.hpp"
#include "market/core/text/utf8.hpp"
#include "market/core/time/local_time.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/money/checks/check_item.hpp"
#include "market/services/money/credit/installment_settlement.hpp"
#include "market/services/money/payments/payment_schedule.hpp"

namespace market::services {
namespace {

using nlohmann::json;

core::BizError not_whole() {
  return core::BizError("Tutar kuruş cinsinden tam sayı olmalı");
}

core::BizError too_large() {
  return core::BizError("Tutar çok büyük");
}

// A floating-point number that holds a whole number of kuruş, such as 5000.0.
std::int64_t whole_from_double(double value) {
  // The finite test is needed because trunc leaves infinity equal to itself, so infinity would
  // otherwise pass as whole. 12.5 is refused here, since trunc gives 12.
  if (!std::isfinite(value) || std::trunc(value) != value) throw not_whole();
  // 2^63 is exactly representable; every double below it in magnitude fits in 64 bits.
  if (std::fabs(value) >= 9223372036854775808.0) throw too_large();
  // Converting a double outside the 64-bit range is undefined behaviour, so the size test above
  // has to come first.
  return static_cast<std::int64_t>(value);
}

// The face value in kuruş; null and a blank text count as 0.
std::int64_t face_value(const json& amount) {
  // The unsigned test must precede the integer one: is_number_integer is also true for unsigned
  // values, and one above the signed maximum would then wrap to a negative amount.
  if (amount.is_number_unsigned()) {
    if (amount.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) throw too_large();
    return amount.get<std::int64_t>();
  }
  if (amount.is_number_integer()) return amount.get<std::int64_t>();
  if (amount.is_number_float()) return whole_from_double(amount.get<double>());
  // A blank text becomes 0 here, so the caller is told that the amount is required rather than
  // that it is not a whole number.
  if (amount.is_string() && core::trim(amount.get_ref<const std::string&>()).empty()) return 0;
  // integer_part reports failure by exception type; both types are turned into the same refusals
  // that the numeric branches give.
  try {
    return core::integer_part(amount);
  } catch (const std::overflow_error&) {
    throw too_large();
  } catch (const std::invalid_argument&) {
    throw not_whole();
  }
}

void check_words(const CheckRequest& request) {
  if (request.kind != "cek" && request.kind != "senet") {
    throw core::BizError("Çek/senet türü cek veya senet olmalı");
  }
  if (request.direction != "alinan" && request.direction != "verilen") {
    throw core::BizError("Çek/senet yönü alinan veya verilen olmalı");
  }
}

// The request's checks after the party's, in their order; returns the face value.
std::int64_t validated_amount(const CheckRequest& request) {
  const std::int64_t amount = face_value(request.amount);
  // Tested before the due date, so an oversized amount without a date is answered as too large. A
  // negative amount passes this line and is refused by the next test together with 0.
  if (amount > MAX_CHECK_AMOUNT) throw too_large();
  if (amount <= 0 || request.due_date.empty()) {
    throw core::BizError("Tutar ve vade tarihi zorunlu");
  }
  // Ageing compares due dates as text: one that is no date would spoil it for every party.
  if (!is_iso_date(request.due_date)) {
    // The message quotes at most 40 characters of the sent text, which keeps the reply short
    // however long the input is.
    throw core::BizError("Vade tarihi geçersiz: " + core::first_chars(request.due_date, 40) +
                         " (YYYY-AA-GG olmalı)");
  }
  check_words(request);
  return amount;
}

}  // namespace

// Permission comes first, then the party, then the request's own values, so the caller gets the
// first refusal in that order.
json check_create(Ctx& ctx, const CheckRequest& request) {
  ctx.need("check.manage");
  const db::RowPtr party = ctx.get(db::models::parties(), request.party_id.value_or(""), "Cari");
  const std::int64_t amount = validated_amount(request);
  const bool received = request.direction == "alinan";
  const std::string date = core::now_local();
  const std::string& party_name = party->text("name");

  // The item is created before its ledger and audit entries because both carry its id.
  const db::RowPtr item = ctx.create(
      db::models::checks(), {{"kind", request.kind},
                             {"direction", request.direction},
                             {"party_id", party->id()},
                             {"amount", amount},
                             {"due_date", request.due_date},
                             {"serial_no", request.serial_no},
                             {"bank", request.bank},
                             {"branch_name", request.branch_name},
                             {"drawer", request.drawer.empty() ? party_name : request.drawer},
                             {"guarantor", request.guarantor},
                             {"status", received ? "portfoy" : "verildi"},
                             {"date", date},
                             {"note", request.note}});
  const std::string description = check_label(request.kind) +
                                  (received ? " alındı " : " verildi ") + request.serial_no +
                                  " vade " + request.due_date;
  // The sign follows what the party owes: a received cheque of 150000 kuruş puts -150000 on the
  // ledger, a given one +150000. The entry takes the same date value as the item, so the two
  // cannot differ by a clock tick.
  check_ledger_entry(ctx, *item, party->id(), received ? -amount : amount, description, date,
                     request.due_date);
  // The amount is passed unsigned, because instalments count money paid. A given item pays off
  // nothing the party owes, so it leaves them alone.
  if (received) settle_installments(ctx, party->id(), amount);
  ctx.audit(request.kind + "_" + request.direction, "checks", item->id(),
            party_name + " " + core::fmt_tl(amount));
  // The item, ledger entry, instalment changes and audit entry become permanent together here; an
  // exception earlier leaves them uncommitted.
  ctx.db.commit();
  return to_dict(*item);
}

}  // namespace market::services
