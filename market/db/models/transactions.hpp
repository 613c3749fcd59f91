#pragma once

#include "market/db/schema/table.hpp"

// The synchronised transaction tables: documents and their lines, the movement tables whose
// sums are stock and balances (`stock_moves`, `ledger`, `cash_moves`), cheques and notes,
// instalments, stock counts, day closings, the audit trail and payment links. Each function
// returns the one declaration of its table, built on first use; the references stay valid
// for the whole process.
namespace market::db::models {

const Table& documents();
const Table& doc_lines();
const Table& stock_moves();
const Table& ledger();
const Table& cash_moves();
const Table& checks();
const Table& installments();
const Table& stock_counts();
const Table& day_closings();
const Table& audit_log();
const Table& payment_links();

}  // namespace market::db::models
