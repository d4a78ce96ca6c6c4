#include "runtime_base/loader/cookie_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace runtime_base {
namespace {

constexpr char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS cookies ("
    "name TEXT NOT NULL, value TEXT NOT NULL, domain TEXT NOT NULL, path TEXT NOT NULL, "
    "expiry INTEGER NOT NULL, secure INTEGER NOT NULL, http_only INTEGER NOT NULL, "
    "creation INTEGER NOT NULL, last_access INTEGER NOT NULL, same_site INTEGER NOT NULL, "
    "priority INTEGER NOT NULL, PRIMARY KEY (name, domain, path))";
constexpr char kSelectAll[] =
    "SELECT name, value, domain, path, expiry, secure, http_only, creation, last_access, "
    "same_site, priority FROM cookies";
constexpr char kInsert[] =
    "INSERT OR REPLACE INTO cookies (name, value, domain, path, expiry, secure, http_only, "
    "creation, last_access, same_site, priority) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
    "?10, ?11)";
constexpr char kDelete[] = "DELETE FROM cookies WHERE name = ?1 AND domain = ?2 AND path = ?3";

// A prepared statement, finalized when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) statement_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return statement_ != nullptr; }
  sqlite3_stmt* get() const { return statement_; }
  void BindText(int index, const std::string& text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
  void BindInt(int index, int64_t value) { sqlite3_bind_int64(statement_, index, value); }
  std::string ColumnText(int index) const {
    const unsigned char* text = sqlite3_column_text(statement_, index);
    int size = sqlite3_column_bytes(statement_, index);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text), size);
  }
  int64_t ColumnInt(int index) const { return sqlite3_column_int64(statement_, index); }
  // Runs to the end and readies the statement for its next binding.
  bool RunAndReset() {
    int result = sqlite3_step(statement_);
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    return result == SQLITE_DONE;
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// The cookies are the user's logins: the file is made with mode 0600, or narrowed to it when an
// older one is wider, before the library opens it (its journal takes the file's mode).
bool MakePrivateFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat status;
  bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  if (ok && (status.st_mode & 077) != 0) ok = fchmod(fd, status.st_mode & 0700) == 0;
  close(fd);
  return ok;
}

bool IsStorableRow(const CookieRecord& cookie) {
  return !cookie.name.empty() && !cookie.domain.empty() && cookie.domain != "." &&
         !cookie.path.empty() && cookie.path.front() == '/' && cookie.expiry > 0;
}

}  // namespace

CookieDatabase::~CookieDatabase() { sqlite3_close(db_); }

bool CookieDatabase::Fail(const char* what) {
  error_ = what;
  if (db_ != nullptr) {
    error_ += ": ";
    error_ += sqlite3_errmsg(db_);
  }
  return false;
}

bool CookieDatabase::Execute(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool CookieDatabase::Open(const std::string& path) {
  sqlite3_close(db_);
  db_ = nullptr;
  if (!MakePrivateFile(path)) return Fail("cannot make the cookie database private to the user");
  sqlite3* db = nullptr;
  int result =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db_ = db;
  if (result != SQLITE_OK) {
    Fail("cannot open the cookie database");
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_busy_timeout(db_, 1000);
  if (!Execute(kCreateTable)) {
    Fail("cannot make the cookie table");
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  return true;
}

bool CookieDatabase::LoadAll(std::vector<CookieRecord>* cookies) {
  cookies->clear();
  if (db_ == nullptr) return Fail("the cookie database is not open");
  Statement select(db_, kSelectAll);
  if (!select.ok()) return Fail("cannot read the cookie table");
  int result;
  while ((result = sqlite3_step(select.get())) == SQLITE_ROW) {
    CookieRecord cookie;
    cookie.name = select.ColumnText(0);
    cookie.value = select.ColumnText(1);
    cookie.domain = select.ColumnText(2);
    cookie.path = select.ColumnText(3);
    cookie.expiry = select.ColumnInt(4);
    cookie.secure = select.ColumnInt(5) != 0;
    cookie.http_only = select.ColumnInt(6) != 0;
    cookie.creation = select.ColumnInt(7);
    cookie.last_access = select.ColumnInt(8);
    cookie.same_site = static_cast<int32_t>(select.ColumnInt(9));
    cookie.priority = static_cast<int32_t>(select.ColumnInt(10));
    if (IsStorableRow(cookie)) cookies->push_back(std::move(cookie));
  }
  if (result != SQLITE_DONE) return Fail("cannot read the cookie table");
  return true;
}

bool CookieDatabase::Commit(const std::vector<Change>& changes) {
  if (db_ == nullptr) return Fail("the cookie database is not open");
  if (changes.empty()) return true;
  Statement insert(db_, kInsert);
  Statement remove(db_, kDelete);
  if (!insert.ok() || !remove.ok()) return Fail("cannot prepare the cookie writes");
  if (!Execute("BEGIN IMMEDIATE")) return Fail("cannot start writing cookies");
  for (const auto& [key, cookie] : changes) {
    bool ok;
    if (cookie && IsStorableRow(*cookie)) {
      insert.BindText(1, cookie->name);
      insert.BindText(2, cookie->value);
      insert.BindText(3, cookie->domain);
      insert.BindText(4, cookie->path);
      insert.BindInt(5, cookie->expiry);
      insert.BindInt(6, cookie->secure ? 1 : 0);
      insert.BindInt(7, cookie->http_only ? 1 : 0);
      insert.BindInt(8, cookie->creation);
      insert.BindInt(9, cookie->last_access);
      insert.BindInt(10, cookie->same_site);
      insert.BindInt(11, cookie->priority);
      ok = insert.RunAndReset();
    } else {
      remove.BindText(1, std::get<0>(key));
      remove.BindText(2, std::get<1>(key));
      remove.BindText(3, std::get<2>(key));
      ok = remove.RunAndReset();
    }
    if (!ok) {
      Fail("cannot write a cookie");
      Execute("ROLLBACK");
      return false;
    }
  }
  if (!Execute("COMMIT")) {
    Fail("cannot finish writing cookies");
    Execute("ROLLBACK");
    return false;
  }
  return true;
}

}  // namespace runtime_base
