/*
 * Compares what the computers and the panel reported with what the cloud ended up with. One check
 * works on rows read from the cloud's database and goes both ways, from each acknowledged document
 * to its row and from each row back to an acknowledgement. The other asks both APIs for the same
 * lists and compares one field per record.
 */
#include "tests/reliability/sync/proof_checks.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace market::test {
namespace {

using nlohmann::json;

// Limits the check from the cloud back to the acknowledgements: documents of other types on the
// cloud are passed over there.
const std::set<std::string> ACKNOWLEDGED_TYPES = {"satis", "satis_iade", "alis"};

// `field` of every record of `list` by its id.
std::map<std::string, json> by_id(const json& list, const char* field) {
  std::map<std::string, json> out;
  if (!list.is_array()) return out;
  // A record without the field gets null, so a field missing on one side only still shows up as a
  // difference. If an id repeats, the first record is kept.
  for (const json& record : list) out.emplace(record["id"], record.value(field, json()));
  return out;
}

}  // namespace

void expect_documents_acknowledged(const SyncWorld& world, const RowCopies& cloud) {
  std::map<std::string, std::set<std::string>> numbers;  // by computer
  std::set<std::string> acknowledged;
  for (const AckedDocument& d : world.documents) {
    acknowledged.insert(d.id);
    // The numbers are kept per computer, so insert() fails just when this same computer has used
    // the number before.
    EXPECT_TRUE(numbers[d.computer].insert(d.no).second)
        << d.computer << " gave the number " << d.no << " twice";
    if (d.computer == PANEL) {
      EXPECT_EQ(d.no.substr(0, 1), "W") << d.no;
    } else {
      EXPECT_NE(d.no.substr(0, 1), "W") << d.computer << " " << d.no;
    }
    const auto stored = cloud.find({"documents", d.id});
    if (stored == cloud.end()) {
      ADD_FAILURE() << d.computer << " acknowledged " << d.doc_type << " " << d.no << " (" << d.id
                    << ") but the cloud does not have it";
      continue;
    }
    EXPECT_EQ(stored->second["no"], d.no) << d.id;
  }
  for (const auto& [key, row] : cloud) {
    // The copies cover every synchronised table and may include other organisations, whose
    // documents this world knows nothing about.
    if (key.first != "documents" || row["org_id"] != world.org) continue;
    if (!ACKNOWLEDGED_TYPES.contains(row["doc_type"].get<std::string>())) continue;
    EXPECT_TRUE(acknowledged.contains(key.second))
        << "the cloud holds " << row["doc_type"] << " " << row["no"] << " (" << key.second
        << ") that nobody acknowledged";
  }
}

void expect_same_sums(const ShopComputer& shop, const ApiClient& cloud, const SyncWorld& world) {
  // The owner's token is used on the cloud for whichever shop is checked, so the header has to
  // name the branch.
  const httplib::Headers branch = {{"X-Branch", shop.branch()}};
  const struct {
    const char* path;
    const char* field;
  } sums[] = {
      {"/api/m/products?include_inactive=true&limit=5000", "stock"},
      {"/api/m/parties?include_inactive=true&limit=5000", "balance"},
  };
  for (const auto& sum : sums) {
    const ApiReply here = shop.api().get(sum.path, shop.token());
    const ApiReply there = cloud.get(sum.path, world.owner_token, branch);
    ASSERT_EQ(here.status, 200) << shop.name() << " " << here.body;
    ASSERT_EQ(there.status, 200) << there.body;
    const auto mine = by_id(here.body, sum.field);
    const auto theirs = by_id(there.body, sum.field);
    for (const auto& [id, value] : theirs) {
      const auto it = mine.find(id);
      if (it == mine.end()) {
        ADD_FAILURE() << shop.name() << " does not list " << sum.field << " of " << id;
      } else {
        EXPECT_EQ(it->second, value) << shop.name() << ": " << sum.field << " of " << id;
      }
    }
    // The loop above walks the cloud's records only. If each was found here and the counts agree,
    // the computer lists no extra ones.
    EXPECT_EQ(mine.size(), theirs.size()) << shop.name() << ": records listed for " << sum.field;
  }
}

}  // namespace market::test
