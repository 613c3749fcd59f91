#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace market::test {

// The name under which documents made through the cloud's own panel are recorded.
inline constexpr const char* PANEL = "W";

// A document a computer (or the panel) acknowledged, as its reply gave it.
struct AckedDocument {
  std::string computer;  // the shop computer's name, or PANEL
  std::string branch;
  std::string id, no, doc_type;
  nlohmann::json lines;  // the reply's lines, each with its id
};

// A sold instalment and the branch whose sale made it.
struct KnownInstalment {
  std::string id, party_id, branch;
};

// A cheque received and the branch that recorded it.
struct KnownCheque {
  std::string id, branch;
};

// A user made on a computer by the work.
struct KnownUser {
  std::string id, computer;
};

// What the work on the shops knows of one business while it runs: the master data made before
// the random work, and every document, instalment and cheque some computer acknowledged.
struct SyncWorld {
  std::string org, branch_a, branch_b;
  std::string owner_id, owner_token;  // the owner's session on the cloud's panel
  std::string supplier;
  std::vector<std::string> products;         // sold on every computer
  std::vector<std::string> edited_products;  // of `products`: prices edited on several shops
  std::vector<std::string> customers;
  std::vector<std::string> deletable_products, deletable_parties;  // never sold or used
  std::map<std::string, std::string> till_of;  // the cash account of each branch
  std::vector<KnownUser> users;
  std::vector<AckedDocument> documents;
  std::vector<KnownInstalment> instalments;
  std::vector<KnownCheque> cheques;

  // The e-mail of another business's owner on the same cloud.
  static constexpr const char* TAKEN_EMAIL = "komsu@example.com";

  // The product's name, as the master data made it.
  static std::string product_name(std::size_t index) { return "Ürün " + std::to_string(index); }
  static std::string barcode(std::size_t index) { return "86900000001" + std::to_string(index); }
};

}  // namespace market::test
