/*
 * Drives random shop work: run() makes weighted draws from a seeded generator and carries out each
 * action as requests to one shop computer or to the cloud's panel. Accepted sales and returns go
 * into the shared SyncWorld through acknowledge(), with instalments, cheques and users added
 * beside them, and later steps draw their targets from there, so what a step can do depends on
 * what earlier ones got accepted. An action returns a short text for the log, in which outcome()
 * separates success from refusal. Every random choice passes through pick(), so adding, dropping
 * or reordering a draw changes the script that a seed stands for.
 */
#include "tests/reliability/sync/work_script.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>

namespace market::test {
namespace {

using nlohmann::json;

// Every line of every sale is sold at this price, below every label price the edits set.
constexpr std::int64_t LINE_PRICE = 900;

// An object without a "detail" is dumped whole, so the log still shows what came back; a body that
// is not an object gives an empty text.
std::string detail_of(const ApiReply& reply) {
  return reply.body.is_object() ? reply.body.value("detail", reply.body.dump()) : "";
}

// What the lines of a basket come to.
std::int64_t total_of(const json& basket) {
  // Quantities 2 and 3 give 5 * 900 = 4500. The sales send this sum as their one payment, so it
  // must be worked out from the same basket that is posted.
  std::int64_t total = 0;
  for (const json& line : basket["lines"]) total += line["qty"].get<std::int64_t>() * LINE_PRICE;
  return total;
}

}  // namespace

// The world, the cloud client and the computers are borrowed and must outlive this object; only
// the list of pointers is copied. That list must not be empty, since pick() cannot draw from
// nothing. The seed is kept beside the generator for failure messages and idempotency keys.
SyncWork::SyncWork(SyncWorld& world, const std::vector<ShopComputer*>& shops,
                   const ApiClient& cloud, std::uint64_t seed)
    : world_(world), shops_(shops), cloud_(cloud), seed_(seed), random_(seed) {}

void SyncWork::run(int steps) {
  // What one step may do, on a computer drawn at random or on the cloud's panel.
  struct Action {
    // A row's share of the draws, relative to the sum of all weights. Each row sets exactly one of
    // the two pointers below, and run() tests on_panel to learn which one to call.
    int weight;
    std::string (SyncWork::*on_shop)(ShopComputer&);
    std::string (SyncWork::*on_panel)();
  };
  // The weights add up to 116, so a cash sale comes up in 18 of 116 steps on average and the panel
  // acts in 7 of 116. Changing a weight or the order of rows changes what existing seeds produce.
  const Action actions[] = {
      {18, &SyncWork::cash_sale, nullptr},     {12, &SyncWork::credit_sale, nullptr},
      {7, &SyncWork::give_back, nullptr},      {4, &SyncWork::cancel, nullptr},
      {8, &SyncWork::edit_price, nullptr},     {8, &SyncWork::collect, nullptr},
      {5, &SyncWork::receive_cheque, nullptr}, {5, &SyncWork::act_on_cheque, nullptr},
      {4, &SyncWork::count_stock, nullptr},    {3, &SyncWork::delete_record, nullptr},
      {3, &SyncWork::spend, nullptr},          {2, &SyncWork::close_day, nullptr},
      {2, &SyncWork::add_category, nullptr},   {3, &SyncWork::save_user, nullptr},
      {2, &SyncWork::edit_branch, nullptr},    {1, &SyncWork::restart, nullptr},
      {10, &SyncWork::sync_now, nullptr},      {12, &SyncWork::change_faults, nullptr},
      {3, nullptr, &SyncWork::panel_sale},     {2, nullptr, &SyncWork::panel_price},
      {2, nullptr, &SyncWork::panel_cancel},
  };
  int total = 0;
  for (const Action& action : actions) total += action.weight;
  // The work starts on a bad network everywhere; the steps change it from there.
  for (ShopComputer* shop : shops_)
    log_.push_back("0 " + shop->name() + " " + random_plan(shop->proxy()));
  for (int n = 0; n < steps; ++n) {
    // Raised before the action runs, because the actions build keys, names and serial numbers from
    // it. A second call of run() goes on counting from here.
    ++step_;
    // Walks down the table by subtracting weights: a draw of 35 loses 18, then 12, and the 5 left
    // is below 7, which selects give_back. The draw is below the total, so some row is always
    // reached and each step logs one line.
    int drawn = static_cast<int>(pick(static_cast<std::size_t>(total)));
    for (const Action& action : actions) {
      if (drawn >= action.weight) {
        drawn -= action.weight;
        continue;
      }
      // A panel action makes no draw for a computer, so it takes one number fewer from the
      // generator than a shop action does.
      ShopComputer* shop = action.on_panel ? nullptr : shops_[pick(shops_.size())];
      const std::string where = shop ? shop->name() : PANEL;
      std::string done;
      try {
        done = shop ? (this->*action.on_shop)(*shop) : (this->*action.on_panel)();
      } catch (const std::exception& e) {
        // The computers answer on loopback: a request left unanswered is a fault.
        ADD_FAILURE() << "step " << step_ << " of seed " << seed_ << " on " << where << ": "
                      << e.what();
        // The failure recorded above does not stop the run: the step still gets its log line and
        // the next steps go on.
        done = std::string("no reply: ") + e.what();
      }
      log_.push_back(std::to_string(step_) + " " + where + " " + done);
      break;
    }
  }
}

std::string SyncWork::cash_sale(ShopComputer& shop) {
  json body = basket();
  const std::int64_t total = total_of(body);
  // The outer braces make an array holding a single payment object, which covers the whole basket.
  body["payments"] = {{{"method", "nakit"}, {"amount", total}}};
  const ApiReply reply =
      shop.api().post("/api/sales", body, shop.token(), {{"Idempotency-Key", key()}});
  acknowledge(shop.name(), shop.branch(), reply);
  return "cash sale " + outcome(reply);
}

std::string SyncWork::credit_sale(ShopComputer& shop) {
  json body = basket();
  const std::int64_t total = total_of(body);
  // Kept in a variable because the instalments recorded below need the same customer as the
  // request.
  const std::string party = world_.customers[pick(world_.customers.size())];
  body["party_id"] = party;
  body["payments"] = {{{"method", "veresiye"}, {"amount", total}}};
  body["due_date"] = "2027-03-10";
  // One to three instalments.
  body["installments"] = 1 + pick(3);
  const ApiReply reply =
      shop.api().post("/api/sales", body, shop.token(), {{"Idempotency-Key", key()}});
  acknowledge(shop.name(), shop.branch(), reply);
  if (reply.status == 200) {
    // The ids come from the reply, and the selling branch is stored with them so that collect()
    // can look for instalments of other branches.
    for (const json& i : reply.body["installments"]) {
      world_.instalments.push_back({i["id"], party, shop.branch()});
    }
  }
  return "credit sale " + outcome(reply);
}

std::string SyncWork::give_back(ShopComputer& shop) {
  const AckedDocument* sale = acknowledged_of(shop.branch(), "satis");
  if (!sale) return "return: nothing sold yet";
  // Only the branch has to match, so the sale may have been made on another computer or on the
  // panel and may be unknown here as yet; that ends as a refusal.
  const json& line = sale->lines[pick(sale->lines.size())];
  const ApiReply reply =
      shop.api().post("/api/docs/" + sale->id + "/return",
                      {{"lines", {{{"line_id", line["id"]}, {"qty", 1}}}}, {"note", "İade"}},
                      shop.token(), {{"Idempotency-Key", key()}});
  // Copied before acknowledge(), which may grow world_.documents and leave `sale` and `line`
  // dangling.
  const std::string of = sale->no;
  acknowledge(shop.name(), shop.branch(), reply);
  return "return of " + of + " " + outcome(reply);
}

// Nothing is removed from world_.documents afterwards, so a cancelled sale can be drawn again for
// another cancel or a return. That is one way the script comes to its refusals.
std::string SyncWork::cancel(ShopComputer& shop) {
  const AckedDocument* sale = acknowledged_of(shop.branch(), "satis");
  if (!sale) return "cancel: nothing sold yet";
  const ApiReply reply = shop.api().post("/api/docs/" + sale->id + "/cancel",
                                         {{"reason", "Yanlış fiş"}}, shop.token());
  return "cancel of " + sale->no + " " + outcome(reply);
}

std::string SyncWork::edit_price(ShopComputer& shop) {
  return new_price(
      [&](const json& body) { return shop.api().post("/api/m/products", body, shop.token()); });
}

std::string SyncWork::panel_price() {
  return new_price(
      [&](const json& body) { return cloud_.post("/api/m/products", body, world_.owner_token); });
}

// Shops and panel share this path and draw from the same short list, so their edits can meet on
// one product. The name is sent along with the price and is built from the same index:
// edited_products must follow the master data's numbering from 0, or a price edit would also
// rename the product.
std::string SyncWork::new_price(const std::function<ApiReply(const json&)>& save) {
  const std::size_t index = pick(world_.edited_products.size());
  // From 1000 to 3000, which keeps label prices above LINE_PRICE.
  const std::int64_t price = 1000 + static_cast<std::int64_t>(pick(2001));
  const ApiReply reply = save({{"id", world_.edited_products[index]},
                               {"name", SyncWorld::product_name(index)},
                               {"sale_price", price}});
  return "price of " + SyncWorld::product_name(index) + " to " + std::to_string(price) + " " +
         outcome(reply);
}

std::string SyncWork::collect(ShopComputer& shop) {
  // Mostly an instalment of another branch's sale: customers' debts are the whole business's.
  std::vector<const KnownInstalment*> elsewhere;
  // The pointers stay valid because this step adds no instalments.
  for (const KnownInstalment& i : world_.instalments) {
    if (i.branch != shop.branch()) elsewhere.push_back(&i);
  }
  json body = {{"amount", 100 + static_cast<std::int64_t>(pick(1500))}};
  std::string what = "collection";
  // With instalments elsewhere, three draws in four take one of them. Otherwise the money comes
  // from any customer and names no instalment. The amount, 100 to 1599, is drawn without regard to
  // what is owed.
  if (!elsewhere.empty() && pick(4) != 0) {
    const KnownInstalment& chosen = *elsewhere[pick(elsewhere.size())];
    body["party_id"] = chosen.party_id;
    body["installment_id"] = chosen.id;
    what += " on another branch's instalment";
  } else {
    body["party_id"] = world_.customers[pick(world_.customers.size())];
  }
  return what + " " + outcome(shop.api().post("/api/cash/collect", body, shop.token()));
}

std::string SyncWork::receive_cheque(ShopComputer& shop) {
  const ApiReply reply =
      shop.api().post("/api/checks",
                      {{"party_id", world_.customers[pick(world_.customers.size())]},
                       {"amount", 500 + static_cast<std::int64_t>(pick(3000))},
                       {"due_date", "2027-04-15"},
                       {"serial_no", "C" + std::to_string(step_)}},
                      shop.token());
  // Only an accepted cheque is remembered, with its branch, so that act_on_cheque() can tell its
  // own branch's cheques from the others.
  if (reply.status == 200) world_.cheques.push_back({reply.body["id"], shop.branch()});
  return "cheque received " + outcome(reply);
}

std::string SyncWork::act_on_cheque(ShopComputer& shop) {
  if (world_.cheques.empty()) return "cheque action: none received yet";
  // Drawn from all branches and never taken off the list, so a cheque may be acted on again after
  // an earlier action.
  const KnownCheque& cheque = world_.cheques[pick(world_.cheques.size())];
  json body;
  // "ciro" names the supplier as the party; "karsiliksiz" is sent without one.
  if (pick(2) == 0) {
    body = {{"action", "ciro"}, {"party_id", world_.supplier}};
  } else {
    body = {{"action", "karsiliksiz"}};
  }
  const std::string what = body["action"].get<std::string>() +
                           (cheque.branch == shop.branch() ? "" : " of another branch's cheque");
  return "cheque " + what + " " +
         outcome(shop.api().post("/api/checks/" + cheque.id + "/action", body, shop.token()));
}

// A count takes three requests in order: open it, save its lines, apply it, tied together by the
// id of the first reply. A refusal ends the step at that point, and the count is left as far as it
// got.
std::string SyncWork::count_stock(ShopComputer& shop) {
  const ApiReply started = shop.api().post("/api/stock/counts", json::object(), shop.token());
  if (started.status != 200) return "count " + outcome(started);
  const std::string cid = started.body["id"];
  json lines = json::array();
  // One or two lines. The draws are independent, so both may name the same product.
  for (std::size_t n = 1 + pick(2); n > 0; --n) {
    // Found by its barcode, as the counter's scanner finds it.
    const ApiReply scanned = shop.api().get(
        "/api/scan?code=" + SyncWorld::barcode(pick(world_.products.size())), shop.token());
    if (scanned.status != 200) return "count scan " + outcome(scanned);
    lines.push_back({{"product_id", scanned.body["product"]["id"]},
                     {"lot", ""},
                     {"counted", 100 + static_cast<std::int64_t>(pick(200))}});
  }
  const ApiReply saved =
      shop.api().post("/api/stock/counts/" + cid, {{"lines", lines}}, shop.token());
  if (saved.status != 200) return "count saved " + outcome(saved);
  return "count applied " + outcome(shop.api().post("/api/stock/counts/" + cid + "/apply",
                                                    json::object(), shop.token()));
}

std::string SyncWork::delete_record(ShopComputer& shop) {
  const bool product = pick(2) == 0;
  const auto& ids = product ? world_.deletable_products : world_.deletable_parties;
  const std::string table = product ? "products" : "parties";
  // The id stays in the list after a delete, so a later step, on this or another computer, may
  // delete the same record again.
  const std::string id = ids[pick(ids.size())];
  return "delete of " + table + " " + id.substr(0, 8) + " " +
         outcome(shop.api().del("/api/m/" + table + "/" + id, shop.token()));
}

std::string SyncWork::spend(ShopComputer& shop) {
  // A branch missing from till_of makes at() throw, which run() reports as a failed step.
  const ApiReply reply = shop.api().post("/api/cash/expense",
                                         {{"account_id", world_.till_of.at(shop.branch())},
                                          {"amount", 100 + static_cast<std::int64_t>(pick(900))},
                                          {"description", "Çay ocağı"}},
                                         shop.token());
  return "expense " + outcome(reply);
}

std::string SyncWork::close_day(ShopComputer& shop) {
  const ApiReply reply =
      shop.api().post("/api/cash/close-day",
                      {{"counted_cash", static_cast<std::int64_t>(pick(100000))}}, shop.token());
  return "day closed " + outcome(reply);
}

std::string SyncWork::add_category(ShopComputer& shop) {
  const ApiReply reply = shop.api().post(
      "/api/m/categories", {{"name", "Reyon " + std::to_string(step_)}}, shop.token());
  return "category " + outcome(reply);
}

std::string SyncWork::save_user(ShopComputer& shop) {
  json body = {{"name", "Kasiyer " + std::to_string(step_)}, {"pin", "4321"}, {"role", "cashier"}};
  // Half of the requests carry no e-mail, a quarter carry the one that belongs to the other
  // business's owner, and a quarter carry one made from the step number.
  if (pick(2) == 0) {
    body["email"] = pick(2) == 0 ? std::string(SyncWorld::TAKEN_EMAIL)
                                 : "kasiyer" + std::to_string(step_) + "@example.com";
  }
  std::string what = "new user";
  if (!world_.users.empty() && pick(2) == 0) {
    const KnownUser& user = world_.users[pick(world_.users.size())];
    // The id turns the request into an edit. The name, PIN and any e-mail chosen above are sent
    // with it, so an edit replaces more than the role.
    body["id"] = user.id;
    // The cloud takes back a promotion of a user it has. A user made here may not have left yet,
    // and a new owner from a computer is refused for good, as designed; one made elsewhere
    // reached this computer through the cloud.
    if (user.computer != shop.name() && pick(2) == 0) body["role"] = "owner";
    what = "user edited";
  }
  what += " as " + body["role"].get<std::string>() + (body.contains("email") ? " with e-mail" : "");
  const ApiReply reply = shop.api().post("/api/users", body, shop.token());
  // A body with an id edited a user that is already listed; adding it again would name the wrong
  // computer as its maker.
  if (reply.status == 200 && !body.contains("id"))
    world_.users.push_back({reply.body["id"], shop.name()});
  return what + " " + outcome(reply);
}

std::string SyncWork::edit_branch(ShopComputer& shop) {
  const bool negative_stock = pick(2) == 0;
  // The name and the stock setting travel in one request, and the step number in the name shows
  // which edit a branch's data came from.
  const ApiReply reply = shop.api().post(
      "/api/branch",
      {{"name", "Şube " + std::to_string(step_)}, {"settings", {{"eksi_stok", negative_stock}}}},
      shop.token());
  return std::string("branch edited, negative stock ") +
         (negative_stock ? "allowed " : "refused ") + outcome(reply);
}

std::string SyncWork::restart(ShopComputer& shop) {
  shop.restart();
  return "restarted after a power cut";
}

std::string SyncWork::sync_now(ShopComputer& shop) {
  const ApiReply reply = shop.sync_now();
  return "sync now " + outcome(reply) + (reply.status == 200 ? " " + reply.body.dump() : "");
}

// Each of the five changes is equally likely. A computer put offline is brought back by an
// explicit set_offline(false) in case 1; the other cases do not call it.
std::string SyncWork::change_faults(ShopComputer& shop) {
  FaultProxy& proxy = shop.proxy();
  switch (pick(5)) {
    case 0:
      proxy.set_offline(true);
      return "proxy offline";
    case 1:
      proxy.set_offline(false);
      return "proxy online";
    case 2:
      return random_plan(proxy);
    case 3: {
      constexpr std::array<std::pair<FaultProxy::Fault, const char*>, 3> faults = {{
          {FaultProxy::Fault::cut, "cut"},
          {FaultProxy::Fault::duplicate, "duplicate"},
          {FaultProxy::Fault::reorder, "reorder"},
      }};
      const auto& [fault, name] = faults[pick(faults.size())];
      proxy.force_next(fault);
      return std::string("proxy forces ") + name + " next";
    }
    default:
      proxy.set_plan(FaultPlan{});
      return "proxy clean";
  }
}

std::string SyncWork::random_plan(FaultProxy& proxy) {
  // Gives 0.0, 0.1, 0.2, 0.3 or 0.4. Each chance is drawn in its own statement, which fixes the
  // order in which the faults take their numbers.
  const auto chance = [&] { return static_cast<double>(pick(5)) / 10.0; };
  FaultPlan plan;
  plan.delay = chance();
  plan.cut = chance();
  plan.duplicate = chance();
  plan.reorder = chance();
  plan.max_delay_ms = 200;
  proxy.set_plan(plan);
  return "proxy plan delay " + std::to_string(plan.delay) + " cut " + std::to_string(plan.cut) +
         " duplicate " + std::to_string(plan.duplicate) + " reorder " +
         std::to_string(plan.reorder);
}

std::string SyncWork::panel_sale() {
  json body = basket();
  const std::int64_t total = total_of(body);
  body["payments"] = {{{"method", "nakit"}, {"amount", total}}};
  const ApiReply reply = cloud_.post("/api/sales", body, world_.owner_token,
                                     {{"X-Branch", world_.branch_a}, {"Idempotency-Key", key()}});
  // Recorded under branch A with PANEL as the computer. acknowledged_of() looks only at branch and
  // type, so that branch's shops can later return or cancel this sale.
  acknowledge(PANEL, world_.branch_a, reply);
  return "panel sale in branch A " + outcome(reply);
}

std::string SyncWork::panel_cancel() {
  // The X-Branch header below must name the branch the sale was drawn from. The sale may have been
  // made on a shop computer that has not yet sent it to the cloud.
  const std::string& branch = pick(2) == 0 ? world_.branch_a : world_.branch_b;
  const AckedDocument* sale = acknowledged_of(branch, "satis");
  if (!sale) return "panel cancel: nothing sold yet";
  const ApiReply reply =
      cloud_.post("/api/docs/" + sale->id + "/cancel", {{"reason", "Panelden iptal"}},
                  world_.owner_token, {{"X-Branch", branch}});
  return "panel cancel of " + sale->computer + "'s " + sale->no + " " + outcome(reply);
}

// Only 200 counts as success, and a document's number is added when the reply has one. A status of
// 500 or more fails the test but still returns a text, so the step is logged like a refusal.
std::string SyncWork::outcome(const ApiReply& reply) {
  if (reply.status == 200) {
    return reply.body.is_object() && reply.body.contains("no")
               ? "ok " + reply.body["no"].get<std::string>()
               : "ok";
  }
  if (reply.status >= 500) {
    ADD_FAILURE() << "step " << step_ << " of seed " << seed_ << ": server error " << reply.status
                  << " " << reply.body;
  }
  return "refused " + std::to_string(reply.status) + " " + detail_of(reply);
}

// Replies other than 200 leave the world unchanged. Adding a document may move the others in
// memory, so pointers from acknowledged_of() must not be used after this call.
void SyncWork::acknowledge(const std::string& computer, const std::string& branch,
                           const ApiReply& reply) {
  if (reply.status != 200) return;
  world_.documents.push_back({computer, branch, reply.body["id"], reply.body["no"],
                              reply.body["doc_type"], reply.body["lines"]});
}

// One or two lines of one to three pieces each, so a basket comes to between 900 and 5400.
json SyncWork::basket() {
  json lines = json::array();
  for (std::size_t n = 1 + pick(2); n > 0; --n) {
    lines.push_back({{"product_id", world_.products[pick(world_.products.size())]},
                     {"qty", 1 + pick(3)},
                     {"price", LINE_PRICE}});
  }
  return {{"lines", lines}};
}

// Gathers the matches first and then draws one, so each is equally likely; with no match, nothing
// is drawn. The pointer leads into world_.documents and holds until the next acknowledge().
const AckedDocument* SyncWork::acknowledged_of(const std::string& branch,
                                               const std::string& doc_type) {
  std::vector<const AckedDocument*> found;
  for (const AckedDocument& d : world_.documents) {
    if (d.branch == branch && d.doc_type == doc_type) found.push_back(&d);
  }
  return found.empty() ? nullptr : found[pick(found.size())];
}

// Returns 0 to count - 1. The count must be above zero: for 0 the subtraction wraps round and the
// result would index far outside the list. The standard leaves the distribution's algorithm to the
// library, so a seed repeats its script only with the same standard library.
std::size_t SyncWork::pick(std::size_t count) {
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
}

// Seed 7 at step 12 gives "proof-7-12". An action sends at most one request with a key, so one key
// per step is enough; a second keyed request in the same step would repeat it.
std::string SyncWork::key() {
  return "proof-" + std::to_string(seed_) + "-" + std::to_string(step_);
}

}  // namespace market::test
