#include "market/db/stamping.hpp"

#include <set>
#include <string>

#include "market/core/time/hlc.hpp"
#include "market/core/time/utc_text.hpp"
#include "market/db/local_clock.hpp"
#include "market/db/session.hpp"

namespace market::db {
namespace {

// Every organisation among the rows, locked in sorted order so that two flushes that share
// organisations cannot wait for each other in a circle.
void lock_organisations(Session& session, const std::vector<Row*>& rows) {
  std::set<std::string> organisations;
  for (const Row* row : rows) {
    if (!row->is_null("org_id")) organisations.insert(row->text("org_id"));
  }
  for (const std::string& org_id : organisations) lock_org(session, org_id);
}

}  // namespace

void stamp(Session& session, const std::vector<Row*>& rows) {
  const bool applying = session.flag("sync_apply");
  const bool cloud = session.database().cloud();
  if (cloud) lock_organisations(session, rows);

  const bool need_seq = cloud || !applying;
  const auto count = static_cast<std::int64_t>(rows.size());
  const std::int64_t first = need_seq ? next_seq(session, count) - count + 1 : 0;
  const std::string ts = core::now_iso();

  auto& clock = core::hlc::clock();
  std::string last_hlc;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Row& row = *rows[i];
    if (!applying) {
      // A row's clock value only ever grows, even after the wall clock was set back.
      if (!row.is_new()) clock.receive(row.original("hlc").as_text());
      last_hlc = clock.tick();
      row.set("hlc", last_hlc);
      row.set("updated_at", ts);
    }
    row.set("seq", need_seq ? first + static_cast<std::int64_t>(i) : 0);
  }
  if (!cloud && !last_hlc.empty()) record_clock_high_water(session, last_hlc);
}

}  // namespace market::db
