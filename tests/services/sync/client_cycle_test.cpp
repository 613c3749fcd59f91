/*
 * Runs whole sync cycles of a shop database against a small HTTP server on the same machine that
 * plays the cloud. The server accepts what is pushed, offers nothing to pull and records the size
 * of each push. The test fills one table, runs a cycle, and then compares the recorded batches,
 * the state and the stored push cursor, before a second cycle shows that nothing is sent again.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "market/db/kv.hpp"
#include "market/db/migrate.hpp"
#include "market/db/models/master.hpp"
#include "market/db/session.hpp"
#include "market/services/sync/client_cycle.hpp"
#include "tests/support/databases.hpp"
#include "tests/support/fakes/local_http_server.hpp"

namespace market::services {
namespace {

using nlohmann::json;

// A cloud that takes every push and has nothing to hand out, noting the size of each push.
class RecordingCloud {
 public:
  // The handlers capture this and use lock_ and pushes_. server_ is declared last, so it is
  // constructed after them and destroyed before them.
  RecordingCloud()
      : server_([this](httplib::Server& s) {
          s.Post("/api/sync/push", [this](const httplib::Request& req, httplib::Response& res) {
            const json body = json::parse(req.body);
            {
              // Requests are handled on the server's threads while the test reads the list through
              // pushes(), so both sides take the lock.
              std::lock_guard guard(lock_);
              pushes_.push_back(body["changes"].size());
            }
            res.set_content(json{{"accepted", body["changes"].size()},
                                 {"rejected", json::array()},
                                 {"server_hlc", "1794121200000-0000-srv"}}
                                .dump(),
                            "application/json");
          });
          s.Get("/api/sync/pull", [](const httplib::Request& req, httplib::Response& res) {
            // Sends the caller's cursor back unchanged with has_more false, so a pull neither
            // moves forward nor asks for another page.
            res.set_content(json{{"changes", json::array()},
                                 {"cursor", std::stoll(req.get_param_value("cursor"))},
                                 {"has_more", false},
                                 {"commands", json::array()}}
                                .dump(),
                            "application/json");
          });
        }) {}

  std::string url() const { return server_.url(); }
  std::vector<std::size_t> pushes() {
    std::lock_guard guard(lock_);
    return pushes_;
  }

 private:
  std::mutex lock_;
  std::vector<std::size_t> pushes_;
  test::LocalHttpServer server_;
};

TEST(SyncCycle, ManyChangesGoInFullBatchesAndTheCursorEndsAtTheLargestSeq) {
  test::ScratchDatabase scratch(test::Backend::sqlite);
  db::Database& shop = scratch.open(false);
  db::init_db(shop);
  {
    db::Session session(shop);
    // 4500 rows make two full batches of 2000 and a rest of 500, so both the full and the partial
    // batch are covered.
    for (int i = 0; i < 4500; ++i) {
      db::RowPtr row = db::Row::create(db::models::categories());
      row->set("org_id", "o1");
      row->set("name", "reyon " + std::to_string(i));
      session.add(row);
    }
    session.commit();
  }
  RecordingCloud cloud;
  SyncState state;
  const CycleCounts counts = run_cycle(shop, {cloud.url(), "token"}, state);
  EXPECT_EQ(counts.pushed, 4500);
  EXPECT_EQ(cloud.pushes(), (std::vector<std::size_t>{2000, 2000, 500}));
  EXPECT_EQ(state.status(), "cevrimici");
  {
    // A fresh session reads what the cycle committed. The cursor is kept as text, hence the
    // conversion of the largest seq.
    db::Session session(shop);
    const std::int64_t largest = session.scalar("SELECT MAX(\"seq\") FROM \"categories\"").as_int();
    EXPECT_EQ(db::kv_get(session, "push_cursor"), std::to_string(largest));
  }
  // With the cursor at the largest seq and no new writes, no row is left to send.
  EXPECT_EQ(run_cycle(shop, {cloud.url(), "token"}, state).pushed, 0) << "nothing is sent twice";
  scratch.close();
}

}  // namespace
}  // namespace market::services
