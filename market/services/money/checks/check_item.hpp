#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

// What every event of a portfolio item (a cheque or a promissory note, `checks`) writes.
namespace market::services {

// The item's name in texts: "Çek" for `cek`, "Senet" for any other kind.
std::string check_label(std::string_view kind);

// Queues a ledger entry on `party_id` for `item`: `amount` (kuruş, signed), kind = the item's
// kind, its `check_id`, dated `date`, with `description` and the context's user. `due_date`
// is left null when empty. Commits nothing.
db::RowPtr check_ledger_entry(Ctx& ctx, const db::Row& item, const std::string& party_id,
                              std::int64_t amount, const std::string& description,
                              const std::string& date, const std::string& due_date = "");

}  // namespace market::services
