/*
 * Checks the request context and the helpers built on it against a real database: permissions, row
 * scoping, stock and money sums, document numbers, and the choice of default warehouse and
 * account. Each test writes rows through a context, which fills in organisation and branch, then
 * reads them back through the same context or one for another branch. The contexts made by the
 * fixture share one session, so uncommitted changes of one are part of the same transaction as the
 * other's. Numbering tests also replace the wall clock, because the date is part of a document
 * number.
 */
#include "market/services/common/context.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "market/core/errors.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/db/kv.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/common/default_warehouse.hpp"
#include "market/services/common/doc_numbers.hpp"
#include "market/services/common/movement_sums.hpp"
#include "tests/support/databases.hpp"

namespace market::services {
namespace {

namespace models = db::models;

constexpr const char* DAY = "2026-11-08T10:00:00";

// A shop of organisation "org" with branches "A" and "B"; the context acts for branch A.
class ContextTest : public test::DatabaseTest {
 protected:
  // The base class comes first because local() supplies the database the session is opened on. The
  // context is built on *session, so the session has to exist before it.
  void SetUp() override {
    DatabaseTest::SetUp();
    session = std::make_unique<db::Session>(local());
    ctx = std::make_unique<Ctx>(Ctx{*session, "org", "A", "u1", "Ayşe", "cashier", {"sale.make"}});
  }
  // Takes things down in the reverse order of SetUp: the context uses the session, and the session
  // uses the database that the base class cleans up.
  void TearDown() override {
    ctx.reset();
    session.reset();
    DatabaseTest::TearDown();
  }

  // A context of the same organisation for another branch, on the same session.
  Ctx for_branch(std::optional<std::string> branch) {
    return Ctx{*session, "org", std::move(branch), "u1", "Ayşe", "owner", {}};
  }

  // Adds one signed stock movement to the branch of the given context, without committing. The row
  // is returned so that a test can still change it, for example mark it deleted, before its own
  // commit.
  db::RowPtr move(Ctx& c, const std::string& product, const std::string& warehouse,
                  std::int64_t qty, const std::string& lot = "", const std::string& skt = "") {
    return c.create(models::stock_moves(), {{"product_id", product},
                                            {"warehouse_id", warehouse},
                                            {"qty", qty},
                                            {"kind", "alis"},
                                            {"date", DAY},
                                            {"lot", lot},
                                            {"skt", skt}});
  }

  std::unique_ptr<db::Session> session;
  std::unique_ptr<Ctx> ctx;
};

// The refusal text shows a readable label for a key that has one and falls back to the raw key
// otherwise: "reports.view" becomes "Raporları görme", while "custom.key" appears as it is.
TEST_P(ContextTest, AMissingPermissionNamesItsLabel) {
  EXPECT_NO_THROW(ctx->need("sale.make"));
  const struct {
    std::string perm;
    std::string msg;
  } cases[] = {{"reports.view", "Bu işlem için yetkiniz yok: Raporları görme"},
               {"custom.key", "Bu işlem için yetkiniz yok: custom.key"}};
  for (const auto& c : cases) {
    try {
      ctx->need(c.perm);
      FAIL() << c.perm;
    } catch (const core::BizError& e) {
      EXPECT_EQ(e.msg, c.msg);
      EXPECT_EQ(e.code, "yetki");
      EXPECT_EQ(e.status, 403);
    }
  }
}

// Three ways a new row gets its branch: a product stays without one although the context acts for
// A, a warehouse takes A from the context, and a branch given by the caller wins over the
// context's.
TEST_P(ContextTest, NewRowsBelongToTheBranchUnlessTheTableIsOrganisationWide) {
  db::RowPtr product = ctx->create(models::products(), {{"name", "Ekmek"}});
  db::RowPtr warehouse = ctx->create(models::warehouses(), {{"name", "Depo"}});
  db::RowPtr given = ctx->create(models::warehouses(), {{"name", "Diğer"}, {"branch_id", "B"}});
  EXPECT_EQ(product->text("org_id"), "org");
  EXPECT_TRUE(product->is_null("branch_id"));
  EXPECT_EQ(product->id().size(), 36u);
  EXPECT_EQ(warehouse->text("branch_id"), "A");
  EXPECT_EQ(given->text("branch_id"), "B");
}

TEST_P(ContextTest, QueriesSeeTheBranchsRowsAndSharedOnesButNotDeletedOrForeignOnes) {
  ctx->create(models::warehouses(), {{"name", "A deposu"}});
  ctx->create(models::warehouses(), {{"name", "B deposu"}, {"branch_id", "B"}});
  // An explicit null is kept and not replaced by the context's branch. That is what makes a row
  // shared, so branch A sees this one next to its own.
  ctx->create(models::warehouses(), {{"name", "Ortak"}, {"branch_id", nullptr}});
  ctx->create(models::warehouses(), {{"name", "Silinmiş"}, {"deleted", true}});
  ctx->create(models::warehouses(), {{"name", "Yabancı"}, {"org_id", "other"}});
  session->commit();
  auto names = [](std::vector<db::RowPtr> rows) {
    std::set<std::string> out;
    for (const auto& row : rows) out.insert(row->text("name"));
    return out;
  };
  // The second argument of q switches the branch filter off, and the third lets deleted rows in.
  // No combination used here brings back the row of organisation "other".
  EXPECT_EQ(names(ctx->q(models::warehouses()).all()),
            (std::set<std::string>{"A deposu", "Ortak"}));
  EXPECT_EQ(names(ctx->q(models::warehouses(), false).all()),
            (std::set<std::string>{"A deposu", "B deposu", "Ortak"}));
  EXPECT_EQ(names(ctx->q(models::warehouses(), true, true).all()),
            (std::set<std::string>{"A deposu", "Ortak", "Silinmiş"}));
}

// An empty id, an unknown id, a deleted row and another organisation's row give the same message,
// code and status, so a caller cannot tell from the answer that a foreign row exists.
TEST_P(ContextTest, GetRefusesEmptyMissingForeignAndDeletedRowsAsNotFound) {
  db::RowPtr live = ctx->create(models::products(), {{"name", "Süt"}});
  db::RowPtr gone = ctx->create(models::products(), {{"name", "Eski"}, {"deleted", true}});
  db::RowPtr foreign = ctx->create(models::products(), {{"name", "X"}, {"org_id", "other"}});
  session->commit();
  EXPECT_EQ(ctx->get(models::products(), live->id(), "Ürün")->text("name"), "Süt");
  for (const std::string& id : {std::string(), std::string("nope"), gone->id(), foreign->id()}) {
    try {
      ctx->get(models::products(), id, "Ürün");
      FAIL() << id;
    } catch (const core::BizError& e) {
      EXPECT_EQ(e.msg, "Ürün bulunamadı");
      EXPECT_EQ(e.code, "bulunamadi");
      EXPECT_EQ(e.status, 404);
    }
  }
}

TEST_P(ContextTest, GetEachGivesTheRowsInTheOrderAskedAndRefusesWhatGetRefuses) {
  db::RowPtr milk = ctx->create(models::products(), {{"name", "Süt"}});
  db::RowPtr bread = ctx->create(models::products(), {{"name", "Ekmek"}});
  db::RowPtr gone = ctx->create(models::products(), {{"name", "Eski"}, {"deleted", true}});
  db::RowPtr foreign = ctx->create(models::products(), {{"name", "X"}, {"org_id", "other"}});
  session->commit();
  // The bread id is asked for twice on purpose. The result keeps one entry per id asked, and the
  // repeated id yields the very same row object, so a change made through rows[0] is visible
  // through rows[2].
  const auto rows = ctx->get_each(models::products(), {bread->id(), milk->id(), bread->id()});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->text("name"), "Ekmek");
  EXPECT_EQ(rows[1]->text("name"), "Süt");
  EXPECT_EQ(rows[2].get(), rows[0].get());
  for (const std::string& id : {std::string(), std::string("nope"), gone->id(), foreign->id()}) {
    try {
      // The first id is valid, so this shows that a single bad id refuses the whole call and no
      // partial list comes back.
      ctx->get_each(models::products(), {milk->id(), id}, "Ürün");
      FAIL() << id;
    } catch (const core::BizError& e) {
      EXPECT_EQ(e.msg, "Ürün bulunamadı");
      EXPECT_EQ(e.status, 404);
    }
  }
}

TEST_P(ContextTest, AuditEntriesCarryTheUserAndACutDetail) {
  // The detail is longer than what is kept: 2500 characters go in and the first assertion on its
  // size expects 2000. An overlong detail is shortened, not refused.
  ctx->audit("satis", "documents", "d1", std::string(2500, 'x'));
  session->commit();
  db::RowPtr entry = session->query(models::audit_log()).first();
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->text("user_name"), "Ayşe");
  EXPECT_EQ(entry->text("action"), "satis");
  EXPECT_EQ(entry->text("entity_id"), "d1");
  EXPECT_EQ(entry->text("branch_id"), "A");
  EXPECT_EQ(entry->text("detail").size(), 2000u);
}

// Branch A holds 5000 + 1500 = 6500 of "p"; the deleted -2000 is left out, otherwise the sum would
// be 4500. Branch B's 700 counts only for B and for the context without a branch, which gives 6500
// + 700 = 7200. An unknown product has stock 0 and raises no error.
TEST_P(ContextTest, StockIsTheSumOfLiveMovementsInItsScope) {
  Ctx b = for_branch("B");
  move(*ctx, "p", "wA", 5000);
  move(*ctx, "p", "wA2", 1500);
  move(*ctx, "p", "wA", -2000)->set("deleted", true);
  move(b, "p", "wB", 700);
  move(*ctx, "q", "wA", 1000);
  session->commit();
  EXPECT_EQ(stock_of(*ctx, "p"), 6500);
  EXPECT_EQ(stock_of(*ctx, "p", std::string("wA")), 5000);
  EXPECT_EQ(stock_of(b, "p"), 700);
  // A context with no branch is not limited to shared rows: its sums run over the branches of the
  // organisation.
  Ctx whole = for_branch(std::nullopt);
  EXPECT_EQ(stock_of(whole, "p"), 7200);
  EXPECT_EQ(stock_of(*ctx, "none"), 0);
  EXPECT_EQ(stock_map(*ctx), (std::map<std::string, std::int64_t>{{"p", 6500}, {"q", 1000}}));
}

// Movements are summed per lot and expiry date. Lot Z has 300 - 300 = 0 and disappears, while O at
// -400 stays, so only an exact zero drops a lot. L1 and L2 share a date and are ordered by lot
// name, although L2 was entered first. N has no date and goes last, even though an empty string
// would sort before any date.
TEST_P(ContextTest, LotsComeFirstExpiryFirstWithUndatedLastAndEmptyLotsDropped) {
  move(*ctx, "p", "w", 1000, "L2", "2027-01-10");
  move(*ctx, "p", "w", 1000, "L1", "2027-01-10");
  move(*ctx, "p", "w", 500, "N", "");
  move(*ctx, "p", "w", 2000, "E", "2026-12-31");
  move(*ctx, "p", "w", 300, "Z", "2026-06-01");
  move(*ctx, "p", "w", -300, "Z", "2026-06-01");
  move(*ctx, "p", "w", -400, "O", "2027-03-01");
  session->commit();
  EXPECT_EQ(lots_of(*ctx, "p", "w"), (std::vector<Lot>{{"E", "2026-12-31", 2000},
                                                       {"L1", "2027-01-10", 1000},
                                                       {"L2", "2027-01-10", 1000},
                                                       {"O", "2027-03-01", -400},
                                                       {"N", "", 500}}));
}

// Money is not split by branch, unlike stock. Party c1 has 10000 from A and -2500 from B, which
// makes 7500 whichever branch asks; the deleted 999 is ignored. Account k has 2500 + 100 = 2600. A
// party without entries has balance 0.
TEST_P(ContextTest, BalancesAddLiveEntriesAcrossBranches) {
  Ctx b = for_branch("B");
  ctx->create(models::ledger(),
              {{"party_id", "c1"}, {"amount", 10000}, {"kind", "satis"}, {"date", DAY}});
  b.create(models::ledger(),
           {{"party_id", "c1"}, {"amount", -2500}, {"kind", "tahsilat"}, {"date", DAY}});
  ctx->create(models::ledger(),
              {{"party_id", "c1"}, {"amount", 999}, {"kind", "satis"}, {"date", DAY}})
      ->set("deleted", true);
  ctx->create(models::cash_moves(),
              {{"account_id", "k"}, {"amount", 2500}, {"kind", "tahsilat"}, {"date", DAY}});
  b.create(models::cash_moves(),
           {{"account_id", "k"}, {"amount", 100}, {"kind", "gelir"}, {"date", DAY}});
  session->commit();
  EXPECT_EQ(party_balance(*ctx, "c1"), 7500);
  EXPECT_EQ(party_balance(*ctx, "c2"), 0);
  EXPECT_EQ(balances(b), (std::map<std::string, std::int64_t>{{"c1", 7500}}));
  EXPECT_EQ(account_balances(*ctx), (std::map<std::string, std::int64_t>{{"k", 2600}}));
}

// Reserved stock is quantity minus delivered, added up per product: 5000 - 1000 from the "acik"
// order plus 2000 from the "kismi" one gives 6000. The 9000 on the "tamam" order and the 7000 of
// branch B do not count.
TEST_P(ContextTest, OpenOrdersCountWhatIsStillUndeliveredOnTheBranchsOpenOrders) {
  auto order = [&](Ctx& c, const char* type, const char* status) {
    db::RowPtr doc = c.create(models::documents(),
                              {{"doc_type", type}, {"no", "X"}, {"status", status}, {"date", DAY}});
    return doc->id();
  };
  auto line = [&](Ctx& c, const std::string& doc, std::int64_t qty, std::int64_t delivered) {
    c.create(models::doc_lines(), {{"doc_id", doc},
                                   {"name", "Un"},
                                   {"product_id", "p"},
                                   {"qty", qty},
                                   {"delivered", delivered}});
  };
  Ctx b = for_branch("B");
  line(*ctx, order(*ctx, "siparis", "acik"), 5000, 1000);
  line(*ctx, order(*ctx, "siparis", "kismi"), 2000, 0);
  line(*ctx, order(*ctx, "siparis", "tamam"), 9000, 0);
  line(b, order(b, "siparis", "acik"), 7000, 0);
  // Nothing remains of this line, 3000 - 3000 = 0, and the incoming map is expected to be empty
  // instead of holding a zero for the product.
  line(*ctx, order(*ctx, "tsiparis", "onaylandi"), 3000, 3000);
  session->commit();
  EXPECT_EQ(reserved_map(*ctx), (std::map<std::string, std::int64_t>{{"p", 6000}}));
  EXPECT_TRUE(incoming_map(*ctx).empty());
}

// A number is the prefix of the document type, the day as ddmmyyyy and a counter padded to five
// digits: STF, 08112026, 00001. An unknown type falls back to the prefix B. The counter belongs to
// the branch too, so branch B starts again at 1 on the same day.
TEST_P(ContextTest, DocumentNumbersCountPerDayPrefixAndBranch) {
  std::int64_t now = 1'794'128'400'000;  // 2026-11-08 10:00 Istanbul
  // The clock reads the variable by reference, so adding a day to it further down moves the date
  // seen by next_doc_no.
  core::set_wall_clock([&now] { return now; });
  EXPECT_EQ(next_doc_no(*ctx, "satis"), "STF0811202600001");
  EXPECT_EQ(next_doc_no(*ctx, "satis"), "STF0811202600002");
  EXPECT_EQ(next_doc_no(*ctx, "alis"), "IRS0811202600001");
  EXPECT_EQ(next_doc_no(*ctx, "bilinmeyen"), "B0811202600001");
  Ctx b = for_branch("B");
  EXPECT_EQ(next_doc_no(b, "satis"), "STF0811202600001");
  session->commit();
  now += 24 * 3600 * 1000;
  EXPECT_EQ(next_doc_no(*ctx, "satis"), "STF0911202600001");
  // The key is made of branch, prefix and day, and its value is the last number drawn. After 99999
  // comes 100000, so five digits are a minimum width: the number grows by a digit and does not
  // wrap around or repeat.
  db::kv_set(*session, "docno:A:STF:09112026", "99999");
  EXPECT_EQ(next_doc_no(*ctx, "satis"), "STF09112026100000");
}

// The counter is raised inside the caller's transaction. Rolling back undoes it, and the next call
// gets 00001 again, so a failed operation leaves no gap.
TEST_P(ContextTest, AFailedOperationDrawsNoNumber) {
  core::set_wall_clock([] { return std::int64_t{1'794'128'400'000}; });
  next_doc_no(*ctx, "satis");
  session->rollback();
  EXPECT_EQ(next_doc_no(*ctx, "satis"), "STF0811202600001");
}

TEST_P(ContextTest, TwoSalesAtOnceNeverShareANumber) {
  core::set_wall_clock([] { return std::int64_t{1'794'128'400'000}; });
  constexpr int PER_THREAD = 20;
  std::vector<std::string> numbers[2];
  auto sell = [&](db::Database& database, std::vector<std::string>& out) {
    for (int i = 0; i < PER_THREAD; ++i) {
      // A new session for each number makes each draw its own transaction, so the two threads
      // compete for the counter 20 times each and do not wait for one long transaction.
      db::Session s(database);
      Ctx c{s, "org", "A", "u1", "Ayşe", "owner", {}};
      out.push_back(next_doc_no(c, "satis"));
      s.commit();
    }
  };
  db::Database& database = postgres() ? cloud() : local();
  std::thread first(sell, std::ref(database), std::ref(numbers[0]));
  std::thread second(sell, std::ref(database), std::ref(numbers[1]));
  first.join();
  second.join();
  std::set<std::string> all(numbers[0].begin(), numbers[0].end());
  all.insert(numbers[1].begin(), numbers[1].end());
  // Forty distinct numbers mean that none was handed out twice. The highest being 00040 also shows
  // that none was skipped.
  EXPECT_EQ(all.size(), 2u * PER_THREAD);
  const std::string prefix = postgres() ? "WSTF08112026" : "STF08112026";
  // The set sorts as text, which matches number order here because the numbers have equal length.
  // The fixed "000" fits only a two-digit total, so PER_THREAD has to stay between 5 and 49.
  EXPECT_EQ(*all.rbegin(), prefix + "000" + std::to_string(2 * PER_THREAD));
}

// The W is put before the usual prefix and counting is otherwise the same: "satis" gives W + STF
// and "teklif" gives W + T.
TEST_P(ContextTest, CloudNumbersCarryALeadingW) {
  core::set_wall_clock([] { return std::int64_t{1'794'128'400'000}; });
  db::Session cloud_session(cloud());
  Ctx c{cloud_session, "org", "A", "u1", "Ayşe", "owner", {}};
  EXPECT_EQ(next_doc_no(c, "satis"), "WSTF0811202600001");
  EXPECT_EQ(next_doc_no(c, "teklif"), "WT0811202600001");
}

// With no warehouse the call is refused. A shared default is accepted as long as the branch has
// none of its own; once "Ana" exists it wins over the shared default and over "Yan", which belongs
// to the branch but is not marked as default.
TEST_P(ContextTest, TheDefaultWarehouseIsTheBranchsOwnDefaultOne) {
  EXPECT_THROW(default_warehouse(*ctx), core::BizError);
  ctx->create(models::warehouses(),
              {{"name", "Ortak"}, {"branch_id", nullptr}, {"is_default", true}});
  session->commit();
  EXPECT_EQ(default_warehouse(*ctx)->text("name"), "Ortak");
  ctx->create(models::warehouses(), {{"name", "Yan"}});
  ctx->create(models::warehouses(), {{"name", "Ana"}, {"is_default", true}});
  session->commit();
  EXPECT_EQ(default_warehouse(*ctx)->text("name"), "Ana");
}

TEST_P(ContextTest, TheDefaultAccountIsAnActiveOneOfItsKind) {
  const struct {
    std::string kind;
    std::string msg;
  } missing[] = {{"kasa", "Kasa tanımlı değil (Kasa & Banka → Hesap ekle)"},
                 {"banka", "Banka hesabı tanımlı değil (Kasa & Banka → Hesap ekle)"},
                 {"pos", "POS hesabı tanımlı değil (Kasa & Banka → Hesap ekle)"}};
  for (const auto& c : missing) {
    try {
      default_account(*ctx, c.kind);
      FAIL() << c.kind;
    } catch (const core::BizError& e) {
      EXPECT_EQ(e.msg, c.msg);
    }
  }
  // The closed account is marked as default and is still passed over. "Çekmece" is chosen without
  // the mark, so being active is required while the default mark is not.
  ctx->create(models::cash_accounts(),
              {{"kind", "kasa"}, {"name", "Kapalı"}, {"active", false}, {"is_default", true}});
  ctx->create(models::cash_accounts(), {{"kind", "kasa"}, {"name", "Çekmece"}});
  ctx->create(models::cash_accounts(), {{"kind", "banka"}, {"name", "Banka"}});
  session->commit();
  EXPECT_EQ(default_account(*ctx, "kasa")->text("name"), "Çekmece");
}

// TEST_P bodies run only for a suite that has been instantiated, so another parameterised fixture
// needs a line of its own like this one.
MARKET_BOTH_DATABASES(ContextTest);

}  // namespace
}  // namespace market::services
