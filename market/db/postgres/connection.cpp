/*
 * Runs SQL on a PostgreSQL server through libpq and turns its results and errors into the
 * program's own values and exceptions. run prepares each distinct SQL text once, sends the
 * parameters as text, and hands the decoded rows to the caller's sink; exec sends a text directly
 * and suits commands without parameters. Both pass their result through check, which throws by way
 * of fail. The prepared names live in the server session, so the statement cache is only valid for
 * this one connection.
 */
#include "market/db/postgres/connection.hpp"

#include <libpq-fe.h>

#include <charconv>
#include <memory>

#include "market/db/error.hpp"
#include "market/db/sql.hpp"

namespace market::db {
namespace {

// When this many texts are cached, the next new one empties the whole cache rather than pushing
// out a single entry.
constexpr std::size_t MAX_CACHED_STATEMENTS = 256;

// Type identifiers of the result columns that do not read as text.
constexpr Oid BOOL_OID = 16;
constexpr Oid INT8_OID = 20;
constexpr Oid INT2_OID = 21;
constexpr Oid INT4_OID = 23;
constexpr Oid OID_OID = 26;
constexpr Oid JSON_OID = 114;
constexpr Oid FLOAT4_OID = 700;
constexpr Oid FLOAT8_OID = 701;
constexpr Oid NUMERIC_OID = 1700;
constexpr Oid JSONB_OID = 3802;

// Frees the result on every way out of a function, including when check throws while the result is
// held.
struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

std::string without_driver(const std::string& url) {
  const auto scheme_end = url.find("://");
  const auto plus = url.find('+');
  if (scheme_end == std::string::npos || plus == std::string::npos || plus > scheme_end) {
    return url;
  }
  return url.substr(0, plus) + url.substr(scheme_end);
}

void ignore_notice(void*, const char*) {}

// Connection exceptions (class 08) and a server that is shutting down, restarting or not yet
// accepting connections (57P01 to 57P03).
bool means_unreachable(std::string_view state) {
  return state.starts_with("08") || state == "57P01" || state == "57P02" || state == "57P03";
}

// libpq can return no result at all, for example when sending failed; the message then comes from
// the connection. The connection status is tested besides the SQLSTATE because a broken link may
// leave no state to read. The texts are copied into strings before the throw, as unwinding frees
// the result they point into.
[[noreturn]] void fail(const PGresult* result, pg_conn* conn, std::string_view what) {
  const char* field = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const std::string state = field ? field : "";
  const char* message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
  std::string text = std::string(what) + ": " + (message ? message : "");
  if (PQstatus(conn) == CONNECTION_BAD || means_unreachable(state)) {
    throw DbUnreachable(std::move(text), state);
  }
  throw DbError(std::move(text), state);
}

// A missing result counts as a fatal error. An empty SQL text fails too, since libpq reports it
// with a status of its own.
void check(const PGresult* result, pg_conn* conn, std::string_view what) {
  const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(result, conn, what);
}

// The whole text must be a number: "12.50" read as an integer stops at the dot and gives false.
// out may have changed by then, so callers use it only on true.
template <class N>
bool read_number(std::string_view text, N& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// The integer attempt comes first: a NUMERIC "150" stays an integer, while "12.5", "150.00" or a
// whole number beyond 64 bits becomes floating. Text that fits neither is returned as it is. Nulls
// must be handled before the call, as run does.
Value cell_value(std::string_view text, Oid type) {
  switch (type) {
    case BOOL_OID:
      return text == "t";
    case INT8_OID:
    case INT2_OID:
    case INT4_OID:
    case OID_OID:
    case NUMERIC_OID: {
      // Sums over BIGINT columns come back as NUMERIC; whole ones stay integers.
      std::int64_t n = 0;
      if (read_number(text, n)) return n;
      double d = 0;
      if (read_number(text, d)) return d;
      break;
    }
    case FLOAT4_OID:
    case FLOAT8_OID: {
      double d = 0;
      if (read_number(text, d)) return d;
      break;
    }
    case JSON_OID:
    case JSONB_OID:
      return Json::parse(text);
    default:
      break;
  }
  return std::string(text);
}

// A null gives an empty text here, but run passes a null pointer in its place, so the text is
// never sent.
std::string param_text(const Value& v) {
  switch (v.kind()) {
    case ValueKind::integer:
      return number_text(v.as_int());
    case ValueKind::floating:
      return number_text(v.as_double());
    case ValueKind::boolean:
      return v.as_bool() ? "true" : "false";
    case ValueKind::text:
      return v.as_text();
    case ValueKind::json:
      return v.as_json().dump();
    case ValueKind::null:
      break;
  }
  return "";
}

// Whether `sql` is COMMIT (or its other name, END), in any case, with or without options.
bool asks_commit(std::string_view sql) {
  const auto start = sql.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  // The word ends at a blank or a semicolon, so " commit;" gives "COMMIT". Without either, substr
  // cuts the oversized length at the end of the text.
  std::string word(sql.substr(start, sql.find_first_of(" \t\r\n;", start) - start));
  for (char& c : word) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return word == "COMMIT" || word == "END";
}

}  // namespace

// "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2". Each placeholder gets a
// new number, so values are bound strictly in order.
std::string numbered_placeholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  std::size_t number = 0;
  char quote = 0;
  for (char c : sql) {
    if (quote) {
      if (c == quote) quote = 0;  // a doubled quote closes and reopens: same result
      out += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      out += c;
    } else if (c == '?') {
      out += '$';
      out += number_text(static_cast<std::int64_t>(++number));
    } else {
      out += c;
    }
  }
  return out;
}

PostgresConnection::PostgresConnection(const std::string& url) {
  const std::string target = without_driver(url);
  // The two arrays are read in parallel up to the null. dbname holds the whole URL and comes
  // first; libpq lets later entries win, so a URL cannot override the encoding or the ten-second
  // timeout.
  const char* keys[] = {"dbname", "client_encoding", "application_name", "connect_timeout",
                        nullptr};
  const char* values[] = {target.c_str(), "UTF8", "market", "10", nullptr};
  conn_ = PQconnectdbParams(keys, values, /*expand_dbname=*/1);
  if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
    const std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
    // A constructor that throws gets no destructor call, so the handle must be released here,
    // after its message has been copied.
    PQfinish(conn_);
    throw DbUnreachable("cannot connect to PostgreSQL: " + message);
  }
  // Notices such as "relation already exists, skipping" would go to stderr.
  PQsetNoticeProcessor(conn_, ignore_notice, nullptr);
}

PostgresConnection::~PostgresConnection() {
  PQfinish(conn_);
}

// A statement enters the cache only after the server accepted it, so a failed prepare is tried
// afresh next time. The returned reference holds until the cache is next emptied.
const std::string& PostgresConnection::prepared(std::string_view sql, std::size_t param_count) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  if (statements_.size() >= MAX_CACHED_STATEMENTS) {
    // The server is cleared first: if this throws, the map still matches what the server holds.
    exec("DEALLOCATE ALL");
    statements_.clear();
  }
  // The serial is not reset when the cache is emptied, so the 257th new statement is "s257" and no
  // name is used twice in a session.
  std::string name = number_text(static_cast<std::int64_t>(++statement_serial_));
  name.insert(0, 1, 's');
  Result result(PQprepare(conn_, name.c_str(), numbered_placeholders(sql).c_str(),
                          static_cast<int>(param_count), nullptr));
  check(result.get(), conn_, "cannot prepare statement");
  return statements_.emplace(std::string(sql), std::move(name)).first->second;
}

std::int64_t PostgresConnection::run(std::string_view sql, const Params& params,
                                     const RowSink* sink, std::vector<std::string>* columns) {
  const std::string& name = prepared(sql, params.size());
  std::vector<std::string> texts;
  // The reservation is needed for correctness: growing the vector would move its strings, and
  // pointers to short texts stored inside them would dangle.
  texts.reserve(params.size());
  std::vector<const char*> pointers;
  pointers.reserve(params.size());
  for (const Value& v : params) {
    texts.push_back(param_text(v));
    pointers.push_back(v.is_null() ? nullptr : texts.back().c_str());
  }
  Result result(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()),
                               pointers.data(), nullptr, nullptr, 0));
  check(result.get(), conn_, "statement failed");
  PGresult* r = result.get();
  const int width = PQnfields(r);
  if (columns) {
    columns->clear();
    for (int i = 0; i < width; ++i) columns->emplace_back(PQfname(r, i));
  }
  if (sink) {
    std::vector<Oid> types(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i) types[static_cast<std::size_t>(i)] = PQftype(r, i);
    const int height = PQntuples(r);
    for (int row = 0; row < height; ++row) {
      std::vector<Value> values;
      values.reserve(types.size());
      for (int i = 0; i < width; ++i) {
        // PQgetvalue gives an empty text for a null, so only this test tells the two apart.
        if (PQgetisnull(r, row, i)) {
          values.emplace_back();
        } else {
          const std::string_view text(PQgetvalue(r, row, i),
                                      static_cast<std::size_t>(PQgetlength(r, row, i)));
          values.push_back(cell_value(text, types[static_cast<std::size_t>(i)]));
        }
      }
      (*sink)(values);
    }
  }
  // PQcmdTuples also counts the rows of a SELECT, hence the test of the command: "UPDATE 3"
  // returns 3, a SELECT of 40 rows returns 0.
  std::int64_t changed = 0;
  const std::string_view command = PQcmdStatus(r);
  const bool writes = command.starts_with("INSERT") || command.starts_with("UPDATE") ||
                      command.starts_with("DELETE");
  if (writes) read_number(std::string_view(PQcmdTuples(r)), changed);
  return changed;
}

void PostgresConnection::exec(std::string_view sql) {
  Result result(PQexec(conn_, std::string(sql).c_str()));
  check(result.get(), conn_, "statement failed");
  // The server answers the commit of a transaction in which a statement failed with a
  // rollback, and calls that success.
  if (asks_commit(sql) && std::string_view(PQcmdStatus(result.get())) == "ROLLBACK") {
    throw DbError(
        "commit failed: a statement of the transaction had failed, so it was rolled back");
  }
}

// PQstatus only knows the last state seen, so a real round trip follows. Inside a transaction that
// has already failed, the query is refused and the answer is false as well.
bool PostgresConnection::alive() {
  if (PQstatus(conn_) != CONNECTION_OK) return false;
  Result result(PQexec(conn_, "SELECT 1"));
  return result && PQresultStatus(result.get()) == PGRES_TUPLES_OK;
}

}  // namespace market::db
