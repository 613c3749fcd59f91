/*
 * Holds the label and the ledger entry that recording an item and its later events share, so that
 * their texts and links to the item agree. The caller chooses the sign of the amount and does the
 * commit.
 */
#include "market/services/money/checks/check_item.hpp"

#include "market/db/models/transactions.hpp"

namespace market::services {

std::string check_label(std::string_view kind) {
  return kind == "cek" ? "Çek" : "Senet";
}

// The item must already have its id, which is stored as check_id and ties the entry to it.
db::RowPtr check_ledger_entry(Ctx& ctx, const db::Row& item, const std::string& party_id,
                              std::int64_t amount, const std::string& description,
                              const std::string& date, const std::string& due_date) {
  return ctx.create(db::models::ledger(),
                    {{"party_id", party_id},
                     {"amount", amount},
                     {"kind", item.text("kind")},
                     {"date", date},
                     {"due_date", due_date.empty() ? db::Value() : db::Value(due_date)},
                     {"check_id", item.id()},
                     {"description", description},
                     {"user_name", ctx.user_name}});
}

}  // namespace market::services
