#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/api_client.hpp"

// What storage proofs check after a power cut or a full disk, whatever the writes were: any
// route that answers a new document's "id" falls under them by adding its requests to a load.
namespace market::test {

// One write of a load: POST `path` with `body`; when it stands, its document has `rows` rows
// in each table with a `doc_id` column (tables not named: none).
struct WriteRequest {
  std::string path;
  nlohmann::json body;
  std::map<std::string, std::size_t> rows;
};

// Every row of a document as text, by table: its `documents` row and the rows of every
// declared table with a `doc_id` column, each table's sorted.
using DocumentRows = std::map<std::string, std::vector<std::string>>;

// The writes a server acknowledged (answered 200), each with its document's rows as they
// stood right after the reply, read through the process-wide database.
class AcknowledgedWrites {
 public:
  // Sends `request` with an idempotency key of its own and records it when acknowledged.
  ApiReply send(const ApiClient& api, const std::string& token, const WriteRequest& request);

  std::size_t size() const { return documents_.size(); }

  // Checks the process-wide database (freshly opened by the caller): the file is sound
  // (`PRAGMA integrity_check`), every product's stock as the program reads it and every
  // per-lot sum the database keeps equal the sums of the live movements, no document number
  // of a branch repeats, every acknowledged document is there with exactly its rows, every
  // row with a `doc_id` belongs to a stored document, and a document nobody acknowledged is
  // whole: it can only come from `unanswered` (the write cut off before its reply), and has
  // that request's rows. A cut-off document found stored is held to its rows from then on,
  // like an acknowledged one. Failures are reported as test failures.
  void expect_sound(const std::optional<WriteRequest>& unanswered);

 private:
  struct Acknowledged {
    std::map<std::string, std::size_t> expected;
    DocumentRows rows;
  };
  std::map<std::string, Acknowledged> documents_;
  std::size_t next_key_ = 0;
};

}  // namespace market::test
