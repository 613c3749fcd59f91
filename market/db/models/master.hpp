#pragma once

#include "market/db/schema/table.hpp"

// The synchronised master-data tables: shops, users, stock locations, product groups,
// products, customer and supplier accounts, cash and bank accounts, expense headings,
// campaigns, price lists and price history. Each function returns the one declaration of
// its table, built on first use; the references stay valid for the whole process.
namespace market::db::models {

const Table& branches();
const Table& users();
const Table& warehouses();
const Table& categories();
const Table& products();
const Table& parties();
const Table& cash_accounts();
const Table& expense_categories();
const Table& campaigns();
const Table& price_lists();
const Table& price_list_items();
const Table& price_history();

}  // namespace market::db::models
