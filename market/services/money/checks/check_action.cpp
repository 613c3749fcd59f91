#include "market/services/money/checks/check_action.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "market/core/errors.hpp"
#include "market/core/money.hpp"
#include "market/core/time/local_time.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/branch_scope.hpp"
#include "market/services/money/cash/branch_account.hpp"
#include "market/services/money/checks/check_item.hpp"
#include "market/services/money/credit/installment_settlement.hpp"

namespace market::services {
namespace {

struct Transition {
  std::string_view action;
  std::string_view direction;            // empty: either
  std::array<std::string_view, 3> from;  // the statuses it leaves; unused places empty
};

constexpr std::array<Transition, 5> TRANSITIONS{{
    {"tahsil", "alinan", {"portfoy"}},
    {"ciro", "alinan", {"portfoy"}},
    {"karsiliksiz", "alinan", {"portfoy", "tahsil", "ciro"}},
    {"odendi", "verilen", {"verildi"}},
    {"iade", "", {"portfoy", "verildi"}},
}};

bool allowed(const db::Row& item, std::string_view action) {
  const std::string& status = item.text("status");
  return std::any_of(TRANSITIONS.begin(), TRANSITIONS.end(), [&](const Transition& t) {
    return t.action == action && (t.direction.empty() || t.direction == item.text("direction")) &&
           !status.empty() && std::find(t.from.begin(), t.from.end(), status) != t.from.end();
  });
}

// One event of one item: what every effect of it needs.
struct Event {
  Ctx& ctx;
  db::Row& item;
  std::string date = core::now_local();

  std::int64_t amount() const { return item.integer("amount"); }
  std::string party_id() const { return item.is_null("party_id") ? "" : item.text("party_id"); }
  bool received() const { return item.text("direction") == "alinan"; }
  // "{label} {what} {serial_no}", as the event's texts read.
  std::string text(std::string_view what) const {
    return check_label(item.text("kind")) + " " + std::string(what) + " " + item.text("serial_no");
  }

  void ledger(const std::string& party, std::int64_t signed_amount, std::string_view what) {
    check_ledger_entry(ctx, item, party, signed_amount, text(what), date);
  }

  // A movement of the item's money; `branch_id` unless it belongs to the context's branch.
  void cash(const db::Value& account_id, std::int64_t signed_amount, std::string_view kind,
            std::string_view what, const std::optional<db::Value>& branch_id = std::nullopt) {
    Ctx::Fields fields = {{"account_id", account_id},
                          {"amount", signed_amount},
                          {"kind", kind},
                          {"method", item.text("kind")},
                          {"date", date},
                          {"party_id", item.get("party_id")},
                          {"description", text(what)},
                          {"user_name", ctx.user_name},
                          {"check_id", item.id()}};
    if (branch_id) fields.emplace_back("branch_id", *branch_id);
    ctx.create(db::models::cash_moves(), fields);
  }

  void cash_of_branch(const std::optional<std::string>& account_id, std::int64_t signed_amount,
                      std::string_view kind, std::string_view what) {
    cash(branch_account(ctx, account_id.value_or(""))->id(), signed_amount, kind, what);
  }

  // The collection the item brought in when it was cashed, if the context's branch sees it.
  db::RowPtr collection() const {
    // By the item alone, so that the database finds it by its own index rather than walking
    // the organisation's movements; the item has one or two.
    for (const db::RowPtr& move :
         ctx.db.query(db::models::cash_moves()).where("check_id", item.id()).all()) {
      if (move->text("org_id") == ctx.org_id && !move->boolean("deleted") &&
          move->text("kind") == "cek_tahsil" && move->integer("amount") > 0 &&
          !of_another_branch(ctx, *move)) {
        return move;
      }
    }
    return nullptr;
  }

  // The money a cashed item brought in leaves the account it went into, dated at the bounce,
  // so that the days already summed stay as they were.
  void take_back_collection() {
    const db::RowPtr cashed = collection();
    if (!cashed) {
      throw core::BizError(
          "Bu çek/senet başka bir şubenin hesabına tahsil edildi; karşılıksız kaydını o "
          "şubeden yapın");
    }
    cash(cashed->get("account_id"), -amount(), "cek_tahsil", "karşılıksız",
         cashed->get("branch_id"));
  }

  void bounce() {
    const std::string& status = item.text("status");
    if (status == "ciro") ledger(item.text("endorsed_to"), -amount(), "karşılıksız döndü");
    if (status == "tahsil") take_back_collection();
    ledger(party_id(), amount(), "karşılıksız");
    reopen_installments(ctx, party_id(), amount());
  }

  void endorse(const std::optional<std::string>& endorsee_id) {
    const db::RowPtr endorsee =
        ctx.get(db::models::parties(), endorsee_id.value_or(""), "Ciro edilecek cari");
    ledger(endorsee->id(), amount(), "ciro edildi");
    item.set("endorsed_to", endorsee->id());
  }

  void hand_back() {
    ledger(party_id(), received() ? amount() : -amount(), "iade");
    if (received()) reopen_installments(ctx, party_id(), amount());
  }
};

// The item's status after `action`, which `allowed` let through.
std::string apply(Event& event, const CheckActionRequest& request) {
  const std::string& action = request.action;
  if (action == "tahsil") {
    event.cash_of_branch(request.account_id, event.amount(), "cek_tahsil", "tahsil");
  } else if (action == "ciro") {
    event.endorse(request.party_id);
  } else if (action == "karsiliksiz") {
    event.bounce();
  } else if (action == "odendi") {
    event.cash_of_branch(request.account_id, -event.amount(), "odeme", "ödendi");
  } else {
    event.hand_back();
  }
  return action;
}

}  // namespace

nlohmann::json check_action(Ctx& ctx, const std::string& cid, const CheckActionRequest& request) {
  ctx.need("check.manage");
  // The status is read under the lock: a second event on the item waits here, then sees
  // what the first one made of it.
  ctx.db.begin_write();
  db::lock_org(ctx.db, ctx.org_id);
  const db::RowPtr item = ctx.get(db::models::checks(), cid, "Çek/senet");
  if (!allowed(*item, request.action)) {
    throw core::BizError("Bu çek/senet için bu işlem yapılamaz");
  }
  Event event{ctx, *item};
  item->set("status", apply(event, request));
  ctx.audit(item->text("kind") + "_" + request.action, "checks", item->id(),
            core::fmt_tl(item->integer("amount")));
  ctx.db.commit();
  return to_dict(*item);
}

}  // namespace market::services
