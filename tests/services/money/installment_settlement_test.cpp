/*
 * Checks how a payment is spread over a party's open instalments, how that is taken back, and
 * which cash accounts a branch may use. settle_installments raises the paid amounts,
 * reopen_installments lowers them starting from the other end, and both return the amount they
 * could place. Tests commit after a call and read the paid column back through paid(). The account
 * test stands apart and calls only branch_account.
 */
#include "market/services/money/credit/installment_settlement.hpp"

#include <gtest/gtest.h>

#include "market/core/errors.hpp"
#include "market/db/models/master.hpp"
#include "market/db/models/transactions.hpp"
#include "market/services/money/cash/branch_account.hpp"
#include "tests/services/shop_service_fixture.hpp"

namespace market::services {
namespace {

using nlohmann::json;
namespace models = db::models;

class InstallmentSettlement : public test::ShopServiceTest {
 protected:
  void SetUp() override {
    ShopServiceTest::SetUp();
    party = add(models::parties(), {{"name", "Ali Çiftçi"}})->id();
  }

  std::string instalment(const std::string& due, std::int64_t amount, std::int64_t paid = 0,
                         std::int64_t no = 1) {
    return add(models::installments(), {{"party_id", party},
                                        {"due_date", due},
                                        {"amount", amount},
                                        {"paid", paid},
                                        {"no", no}})
        ->id();
  }

  std::int64_t paid(const std::string& id) {
    return session->get(models::installments(), id)->integer("paid");
  }

  std::string party;
};

TEST_P(InstallmentSettlement, SettlesTheEarliestDueFirstAndTheChosenOneBeforeAll) {
  const std::string march = instalment("2026-03-10", 1000);
  const std::string april = instalment("2026-04-10", 1000);
  // March takes 1000 and the remaining 500 goes to April.
  EXPECT_EQ(settle_installments(*ctx, party, 1500), 1500);
  session->commit();
  EXPECT_EQ(paid(march), 1000);
  EXPECT_EQ(paid(april), 500);

  const std::string may = instalment("2026-05-10", 1000);
  const std::string june = instalment("2026-06-10", 1000);
  // June is named, so it takes 1000 first; the other 500 goes to April, which had 500 open and
  // falls due before May.
  EXPECT_EQ(settle_installments(*ctx, party, 1500, june), 1500);
  session->commit();
  EXPECT_EQ(paid(june), 1000);
  EXPECT_EQ(paid(april), 1000);
  EXPECT_EQ(paid(may), 0);
}

TEST_P(InstallmentSettlement, SettlesNoMoreThanIsOpenAndReopensTheLatestFirst) {
  const std::string first = instalment("2026-03-10", 1000, 0, 1);
  const std::string second = instalment("2026-03-10", 1000, 400, 2);
  // Open are 1000 and 600, so only 1600 of the 5000 is placed. Both fall due on one day, which
  // leaves the instalment number to decide the order when reopening.
  EXPECT_EQ(settle_installments(*ctx, party, 5000), 1600);
  session->commit();
  EXPECT_EQ(paid(first), 1000);
  EXPECT_EQ(paid(second), 1000);

  // The second gives back its whole 1000 and the first the other 200, leaving 800.
  EXPECT_EQ(reopen_installments(*ctx, party, 1200), 1200);
  session->commit();
  EXPECT_EQ(paid(second), 0);
  EXPECT_EQ(paid(first), 800);
  EXPECT_EQ(reopen_installments(*ctx, party, 5000), 800);
}

TEST_P(InstallmentSettlement, AnAccountOfAnotherBranchIsRefusedAndAForeignOneIsNotFound) {
  const std::string other = add(models::branches(), {{"name", "İkinci Şube"}})->id();
  const std::string theirs =
      add(models::cash_accounts(), {{"name", "Şube 2 kasası"}, {"branch_id", other}})->id();
  const std::string shared =
      add(models::cash_accounts(), {{"name", "Ortak kasa"}, {"branch_id", nullptr}})->id();
  // An account with a null branch_id is accepted like the branch's own.
  EXPECT_EQ(branch_account(*ctx, account("kasa"))->id(), account("kasa"));
  EXPECT_EQ(branch_account(*ctx, shared)->id(), shared);
  try {
    // The third argument opens the refusal's message.
    branch_account(*ctx, theirs, "Kaynak hesap");
    ADD_FAILURE() << "another branch's account accepted";
  } catch (const core::BizError& e) {
    EXPECT_EQ(e.msg, "Kaynak hesap bu şubenin değil");
    EXPECT_EQ(e.status, 403);
  }
  try {
    branch_account(*ctx, "no-such-account");
    ADD_FAILURE() << "a missing account accepted";
  } catch (const core::BizError& e) {
    EXPECT_EQ(e.msg, "Hesap bulunamadı");
    EXPECT_EQ(e.status, 404);
  }
  Ctx no_branch = ctx_with(ctx->perms);
  // A context without a branch is not held to one, so the account refused above is returned.
  no_branch.branch_id.reset();
  EXPECT_EQ(branch_account(no_branch, theirs)->id(), theirs);
}

MARKET_BOTH_DATABASES(InstallmentSettlement);

}  // namespace
}  // namespace market::services
