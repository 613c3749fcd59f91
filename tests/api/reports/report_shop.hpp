#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "market/db/row.hpp"
#include "tests/api/documents/undo_fixture.hpp"

namespace market::test {

// A shop with known figures on 2026-11-08 10:00 (Istanbul), built through the sale, purchase,
// return, cancel and stock endpoints; cash vouchers, cheques and open orders are written
// straight into the database.
//
// Goods (sale price, VAT, purchase price): Fide 300/20 %/200, Gübre 10000/0 %/8000 (kg),
// Tohum 1000/0 %/500 (min. 5), Çay 1000/20 %/600 (İçecek), İlaç 25000/20 %/12000 (lots),
// Şeker 5000/10 %/4400 (min. 20), Eski (inactive).
//
// 11-01 purchase from Tedarik A.Ş. on account: Çay 100, İlaç L1 2 (2026-11-20) and L2 3
//       (2027-03-01), Şeker 20, Gübre 10, Tohum 20: 298000, VAT 28000.
// 04-01 five credit sales of Tohum to Ayşe Çiftçi: 1, 2, 3, 4, 5 units due 07-01, 08-20,
//       09-20, 10-20 and 12-01.
// 11-03 retail: Çay 12 + Şeker 2 less a document discount of 1000: 21000, VAT 2777.
// 11-04 retail: Gübre 1: 10000, VAT 0.
// 11-05 Ali Veli: İlaç 2 (lot L1), 20000 cash and 30000 on credit due 12-05: 50000, VAT 8333.
// 11-06 retail: Çay 5, cancelled.
// 11-07 Ali Veli: Şeker 1 cash: 5000, VAT 455, returned on 11-08 (note "Bozuk").
// Then İlaç lots L0 (expired 11-07) and LT (expiring today) of one unit each, and a lot of
// Fide with the expiry "2026-13-01" that a second program wrote.
// Cash vouchers: rent 3000 (Kira, 11-02), 500 without category (11-03), interest income
// 2000 (Faiz, 11-04). Cheques: received from Ali 7000 due 11-15; a note from Mehmet (no
// party) 1500 due 11-20; a note given to Tedarik 4000 due 12-01; a cashed cheque 900.
// Open orders: Ali reserves 4 Tohum; 1 Şeker is on order from Tedarik.
class ReportShop : public UndoTest {
 protected:
  void SetUp() override;

  ApiReply report(const std::string& key, const std::string& query, const std::string& token);
  ApiReply report(const std::string& key, const std::string& query = "") {
    return report(key, query, owner);
  }
  // The report's reply; any other status than 200 is a test failure and gives a report without
  // title, columns or rows.
  nlohmann::json result(const std::string& key, const std::string& query = "");

  db::RowPtr fide, gubre, tohum, cay, ilac, seker;
  db::RowPtr ali, ayse, tedarik;
  std::string purchase_id;              // the 11-01 purchase
  std::string cancelled_no, return_no;  // document numbers of the 11-06 sale and the return
  std::string viewer;                   // a cashier allowed reports but not costs
};

}  // namespace market::test
