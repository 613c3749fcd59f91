/*
 * Covers the helpers that keep settings and counters as text in the "kv" table. They work inside
 * the caller's transaction, so a value lasts only once that session commits. The tests therefore
 * write in an inner block and read back through a later session.
 */
#include "market/db/kv.hpp"

#include <gtest/gtest.h>

#include "market/db/session.hpp"
#include "tests/support/databases.hpp"

namespace market::db {
namespace {

class KvTest : public test::DatabaseTest {};

TEST_P(KvTest, AMissingKeyReadsAsTheGivenDefault) {
  Session s(local());
  EXPECT_EQ(kv_get(s, "push_cursor"), "");
  EXPECT_EQ(kv_get(s, "push_cursor", "0"), "0");
}

TEST_P(KvTest, ACommittedValueIsSeenByEveryLaterSession) {
  {
    Session s(local());
    kv_set(s, "cloud_url", "https://bulut.example");
    kv_set(s, "cloud_url", "https://bulut2.example");
    // Holds both kinds of quotes, so it comes back intact only if the value is not pasted raw into
    // the SQL.
    kv_set(s, "kurlar", R"({"USD": 3412, "not": "it's"})");
    s.commit();
  }
  Session later(local());
  EXPECT_EQ(kv_get(later, "cloud_url"), "https://bulut2.example");
  EXPECT_EQ(kv_get(later, "kurlar"), R"({"USD": 3412, "not": "it's"})");
  // Three writes leave two rows: the second "cloud_url" replaced the first.
  EXPECT_EQ(later.scalar("SELECT count(*) FROM \"kv\"").as_int(), 2);
}

TEST_P(KvTest, AnUncommittedValueIsGoneAfterRollback) {
  {
    Session s(local());
    kv_set(s, "device_id", "d1");
    EXPECT_EQ(kv_get(s, "device_id"), "d1");
  }
  Session later(local());
  EXPECT_EQ(kv_get(later, "device_id", "yok"), "yok");
}

TEST_P(KvTest, CountersAdvanceInTheOperationsTransaction) {
  const std::string key = "docno:b1:STF:02012026";
  {
    Session s(local());
    EXPECT_EQ(kv_next(s, key), 1);
    EXPECT_EQ(kv_next(s, key), 2);
    s.commit();
  }
  {
    Session failed(local());
    EXPECT_EQ(kv_next(failed, key), 3);
  }  // rolled back: the number is not used up
  Session s(local());
  EXPECT_EQ(kv_next(s, key), 3);
  kv_set(s, "empty", "");
  // An empty stored text counts as zero, so the first number is 1.
  EXPECT_EQ(kv_next(s, "empty"), 1);
  s.commit();
  EXPECT_EQ(kv_get(s, key), "3");
}

TEST_P(KvTest, OrganisationsOnTheCloudNeverShareAnInvoiceCounter) {
  Session s(cloud());
  const std::string a = efatura_no_key(s, "org-a", "TVL", 2026);
  const std::string b = efatura_no_key(s, "org-b", "TVL", 2026);
  EXPECT_EQ(kv_next(s, a), 1);
  EXPECT_EQ(kv_next(s, a), 2);
  // Starts at 1 although the other organisation already stands at 2, so the two keys differ.
  EXPECT_EQ(kv_next(s, b), 1);
  Session shop(local());
  // On the shop's own database the key leaves the organisation out.
  EXPECT_EQ(efatura_no_key(shop, "org-a", "TVL", 2026), "efatura_no:TVL:2026");
}

MARKET_BOTH_DATABASES(KvTest);

}  // namespace
}  // namespace market::db
