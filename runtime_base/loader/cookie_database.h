// CookieDatabase: the file a persistent cookie store keeps its cookies in: one SQLite database
// with one row per cookie, keyed by (name, domain, path).
//
//   runtime_base::CookieDatabase database;
//   std::vector<runtime_base::CookieRecord> cookies;
//   if (database.Open("/data/Partitions/main/Cookies") && database.LoadAll(&cookies)) ...
//   database.Commit({{key, std::optional<CookieRecord>(cookie)}, {old_key, std::nullopt}});
//
// The file (and its journal) has mode 0600: other users of the machine cannot read it. Every
// value goes in through bound statement parameters, never through the SQL text. A row
// that does not read as a cookie (an empty name, a domain or path that cannot be one) is skipped
// on load. Session cookies are never written. One thread at a time (the network thread).

#ifndef RUNTIME_BASE_LOADER_COOKIE_DATABASE_H_
#define RUNTIME_BASE_LOADER_COOKIE_DATABASE_H_

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime_base/loader/cookie_record.h"

struct sqlite3;

namespace runtime_base {

// (name, domain, path): what makes two cookies the same cookie.
using CookieKey = std::tuple<std::string, std::string, std::string>;

inline CookieKey KeyOfCookie(const CookieRecord& cookie) {
  return {cookie.name, cookie.domain, cookie.path};
}

class CookieDatabase {
 public:
  // One change: the cookie to write under the key, or nothing to delete the key's row.
  using Change = std::pair<CookieKey, std::optional<CookieRecord>>;

  CookieDatabase() = default;
  CookieDatabase(const CookieDatabase&) = delete;
  CookieDatabase& operator=(const CookieDatabase&) = delete;
  ~CookieDatabase();

  // Opens (making when absent) the database at `path` and its table; the file is made, or
  // narrowed to, mode 0600 first. False, with the reason in error(), when the file cannot be made
  // private, cannot be opened or is not such a database.
  bool Open(const std::string& path);
  bool is_open() const { return db_ != nullptr; }

  // Every stored cookie, in row order. False when the table cannot be read.
  bool LoadAll(std::vector<CookieRecord>* cookies);
  // Applies the changes in one transaction: all or none. False when it fails.
  bool Commit(const std::vector<Change>& changes);

  const std::string& error() const { return error_; }

 private:
  bool Execute(const char* sql);
  bool Fail(const char* what);

  sqlite3* db_ = nullptr;
  std::string error_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_COOKIE_DATABASE_H_
