/*
 * Answers GET requests from stored responses, held in memory or in a SQLite file. An exchange made
 * by HttpCacheLayer wraps a network exchange: Start looks up the URL, then serves a fresh entry,
 * revalidates a stale one or passes the request on, and Read copies a storable body to a writer
 * while the caller receives it. The new entry replaces the old one when the writer is committed at
 * the end of the body. Both stores keep to a size limit by dropping the least recently used
 * entries. Exchanges, readers and writers borrow the store or its database, which must outlive
 * them.
 */
#include "runtime_base/loader/http_cache.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <list>
#include <map>
#include <utility>

#include "base/callback/bind.h"
#include "base/files/file_operations.h"
#include "base/process/logging.h"
#include "base/process/random_bytes.h"
#include "runtime_base/loader/client_identity.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/x509_certificate.h"

namespace runtime_base {
namespace {

// Lower-cased, comma-separated directives of Cache-Control.
bool HasDirective(const std::string& value, const std::string& name, std::string* argument) {
  size_t start = 0;
  // With <= an empty value still runs once, on an empty part; start then becomes size() + 1 and
  // ends the loop.
  while (start <= value.size()) {
    size_t end = value.find(',', start);
    if (end == std::string::npos) end = value.size();
    std::string part = value.substr(start, end - start);
    size_t first = part.find_first_not_of(" \t");
    size_t last = part.find_last_not_of(" \t");
    part = first == std::string::npos ? std::string() : part.substr(first, last - first + 1);
    // Lowers the argument along with the name, so Max-Age=60 matches max-age and yields 60. The
    // name passed in has to be lower-case already.
    for (char& c : part) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // A directive without = counts as present but leaves the argument as it was. A bare max-age
    // therefore gives FreshnessLifetime an empty text, which ParseSeconds rejects.
    if (part == name) return true;
    if (part.size() > name.size() && part.compare(0, name.size(), name) == 0 &&
        part[name.size()] == '=') {
      if (argument != nullptr) *argument = part.substr(name.size() + 1);
      return true;
    }
    start = end + 1;
  }
  return false;
}

// Goes through the Cache-Control headers in order, so directives spread over several header lines
// are found and the first match gives the argument. The length test (cache-control has 13
// characters) spares other headers the lower-cased copy.
bool CacheDirective(const ResponseHeaders& headers, const std::string& name,
                    std::string* argument = nullptr) {
  for (const auto& [header, value] : headers.headers()) {
    if (header.size() == 13 && ResponseHeaders::IsToken(header)) {
      std::string lower = header;
      for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      if (lower == "cache-control" && HasDirective(value, name, argument)) return true;
    }
  }
  return false;
}

// Delta-seconds: digits only; false otherwise.
bool ParseSeconds(std::string text, int64_t* seconds) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  // Twelve digits keep the result below 10^12, so the sum cannot overflow and still fits 64 bits
  // when counted in microseconds. Quotes were taken off before this, so a quoted 60 is read as 60
  // and an empty pair of quotes is rejected here.
  if (text.empty() || text.size() > 12) return false;
  int64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  *seconds = result;
  return true;
}

// An absent header leaves the time untouched, which lets FreshnessLifetime preset Date with the
// response time.
bool HeaderTime(const ResponseHeaders& headers, std::string_view name, base::WallTime* time) {
  std::string value;
  return headers.GetValue(name, &value) && base::WallTime::FromText(value.c_str(), false, time);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return text;
}

std::string Trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string();
  size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// What an entry is charged against max_size. A body kept in pieces is not in entry.body, so
// CommitPieces adds its length separately. The sum taken off on removal must equal the one added
// on storing, or the running totals drift.
int64_t SizeOf(const std::string& key, const HttpCacheEntry& entry) {
  return static_cast<int64_t>(key.size() + entry.headers.size() + entry.body.size() +
                              entry.vary.size());
}

// Lines "name: value" or "name", each ended by a line feed, the names lower-case tokens.
bool IsReadableVaryText(std::string_view text) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    std::string_view line = text.substr(0, end);
    // Without a colon the find gives npos and the name is the whole line, which is how VaryTextOf
    // records a header that the request did not send.
    size_t colon = line.find(": ");
    std::string_view name = line.substr(0, colon);
    if (!ResponseHeaders::IsToken(name) || Lower(std::string(name)) != name) return false;
    if (colon != std::string_view::npos && line.find('\r') != std::string_view::npos) return false;
    text.remove_prefix(end + 1);
  }
  return true;
}

// A body held whole in memory.
class TextBodyReader final : public HttpCacheBodyReader {
 public:
  // Holds the body itself rather than a reference into a store, so it can be read on after the
  // entry is replaced or evicted.
  explicit TextBodyReader(std::string body) : body_(std::move(body)) {}
  int64_t size() const override { return static_cast<int64_t>(body_.size()); }
  int Read(int64_t offset, char* buffer, int length) override {
    if (offset < 0 || length < 0) return -1;
    if (offset >= size()) return 0;
    const size_t count = std::min<size_t>(static_cast<size_t>(length), body_.size() - offset);
    body_.copy(buffer, count, static_cast<size_t>(offset));
    return static_cast<int>(count);
  }

 private:
  std::string body_;
};

// Gathers the body, then stores the whole entry: for a store that holds its entries in memory.
class GatheringBodyWriter final : public HttpCacheBodyWriter {
 public:
  GatheringBodyWriter(HttpCacheStore* store, std::string key, HttpCacheEntry head)
      : store_(store), key_(std::move(key)), entry_(std::move(head)) {}
  bool Append(const char* bytes, size_t size) override {
    if (failed_) return false;
    // Compares with the room left. With a max_size of 1000 and 200 bytes of key, headers and Vary
    // text, the body may reach 800 bytes; the Append that would take it to 801 fails, frees what
    // was gathered and makes later calls fail too.
    if (static_cast<int64_t>(size) > store_->max_size() - SizeOf(key_, entry_)) {
      failed_ = true;
      entry_ = HttpCacheEntry();
      return false;
    }
    entry_.body.append(bytes, size);
    return true;
  }
  void Commit() override {
    if (failed_) return;
    // Marks the writer as spent, so a second Commit stores nothing and a later Append is refused.
    failed_ = true;
    store_->Store(key_, entry_);
  }

 private:
  HttpCacheStore* store_;
  std::string key_;
  HttpCacheEntry entry_;
  bool failed_ = false;
};

// ---- in memory ----

class MemoryStore final : public HttpCacheStore {
 public:
  explicit MemoryStore(int64_t max_size) : max_size_(max_size) {}

  bool Find(const std::string& key, HttpCacheEntry* entry) override {
    auto found = entries_.find(key);
    if (found == entries_.end()) return false;
    // Splicing relinks the node without copying it, so the iterator kept in entries_ stays valid.
    order_.splice(order_.begin(), order_, found->second.second);
    *entry = found->second.first;
    return true;
  }
  void Store(const std::string& key, const HttpCacheEntry& entry) override {
    // Comes before the size test, so a new response that is too large still displaces the one it
    // replaces.
    Remove(key);
    int64_t size = SizeOf(key, entry);
    if (size > max_size_) return;
    // The new key goes to the front and fits the limit by itself, so the eviction below, working
    // from the back, stops before it reaches this entry.
    order_.push_front(key);
    entries_.emplace(key, std::make_pair(entry, order_.begin()));
    size_ += size;
    while (size_ > max_size_ && !order_.empty()) Remove(order_.back());
  }
  void Remove(const std::string& key) override {
    auto found = entries_.find(key);
    if (found == entries_.end()) return;
    size_ -= SizeOf(key, found->second.first);
    // The key may be a reference to this very list node, as when Store passes order_.back(). It
    // must not be read once the node is erased, which is why the size is taken off first and the
    // map entry is erased by iterator.
    order_.erase(found->second.second);
    entries_.erase(found);
  }
  void Clear() override {
    entries_.clear();
    order_.clear();
    size_ = 0;
  }
  int64_t size() const override { return size_; }
  int64_t entry_count() const override { return static_cast<int64_t>(entries_.size()); }
  int64_t max_size() const override { return max_size_; }

 private:
  int64_t max_size_;
  int64_t size_ = 0;
  std::list<std::string> order_;  // most recently used first
  // Each value holds the iterator of its key's node in order_, so the two containers must gain and
  // lose a key together.
  std::map<std::string, std::pair<HttpCacheEntry, std::list<std::string>::iterator>> entries_;
};

// ---- SQLite ----

constexpr char kCreate[] =
    "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY, headers BLOB NOT NULL, "
    "body BLOB NOT NULL, request_time INTEGER NOT NULL, response_time INTEGER NOT NULL, "
    "last_used INTEGER NOT NULL, size INTEGER NOT NULL, vary BLOB NOT NULL DEFAULT x'', "
    "pieces_key BLOB NOT NULL DEFAULT x'', body_size INTEGER NOT NULL DEFAULT 0)";
// A body written as it arrived is kept apart from its entry, in pieces under a key of its own
// (the entry's pieces_key), so that replacing the entry never mixes two bodies for a reader.
constexpr char kCreatePieces[] =
    "CREATE TABLE IF NOT EXISTS body_pieces (pieces_key BLOB NOT NULL, piece INTEGER NOT NULL, "
    "bytes BLOB NOT NULL, PRIMARY KEY (pieces_key, piece))";
// Files written before entries kept their varied request headers, or bodies in pieces, lack the
// columns; the statements fail harmlessly where they are there already.
constexpr char kAddVary[] = "ALTER TABLE entries ADD COLUMN vary BLOB NOT NULL DEFAULT x''";
constexpr char kAddPiecesKey[] =
    "ALTER TABLE entries ADD COLUMN pieces_key BLOB NOT NULL DEFAULT x''";
constexpr char kAddBodySize[] =
    "ALTER TABLE entries ADD COLUMN body_size INTEGER NOT NULL DEFAULT 0";
// Pieces of a body whose writing never ended (the program stopped meanwhile).
constexpr char kDropOrphanPieces[] =
    "DELETE FROM body_pieces WHERE pieces_key NOT IN (SELECT pieces_key FROM entries)";
constexpr char kFind[] =
    "SELECT headers, body, request_time, response_time, vary, pieces_key, body_size "
    "FROM entries WHERE key = ?1";
constexpr char kTouch[] = "UPDATE entries SET last_used = ?2 WHERE key = ?1";
constexpr char kStore[] =
    "INSERT OR REPLACE INTO entries (key, headers, body, request_time, response_time, "
    "last_used, size, vary, pieces_key, body_size) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
    "?10)";
// SQLite evaluates the right-hand sides against the old row, so length(headers) is the length
// before the update although headers is assigned first. The headers are bound as a blob, for which
// length counts bytes.
constexpr char kRenew[] =
    "UPDATE entries SET headers = ?2, request_time = ?3, response_time = ?4, "
    "size = size - length(headers) + length(?2) WHERE key = ?1";
constexpr char kRemove[] = "DELETE FROM entries WHERE key = ?1";
constexpr char kRemoveAll[] = "DELETE FROM entries";
constexpr char kRemovePieces[] = "DELETE FROM body_pieces WHERE pieces_key = ?1";
constexpr char kRemoveAllPieces[] = "DELETE FROM body_pieces";
constexpr char kStorePiece[] =
    "INSERT INTO body_pieces (pieces_key, piece, bytes) VALUES (?1, ?2, ?3)";
constexpr char kReadPiece[] = "SELECT bytes FROM body_pieces WHERE pieces_key = ?1 AND piece = ?2";
constexpr char kTotals[] = "SELECT COALESCE(SUM(size), 0), COUNT(*) FROM entries";
constexpr char kOldest[] = "SELECT key FROM entries ORDER BY last_used ASC LIMIT 1";
// COALESCE turns the NULL that MAX gives for an empty table into 0, the starting value of the use
// counter.
constexpr char kMaxUse[] = "SELECT COALESCE(MAX(last_used), 0) FROM entries";

// The size of a body's pieces (the last one may be shorter).
constexpr size_t kPieceSize = 1024 * 1024;

// Owns one prepared statement and finalizes it at the end of the scope. Parameters count from 1
// and columns from 0, as in SQLite. A failed preparation leaves a null statement, so callers test
// ok() before they bind anything.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) statement_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return statement_ != nullptr; }
  // Keys are bound as blobs throughout. SQLite does not treat text and a blob of the same bytes as
  // equal, so binding a key as text in one place would miss its row. SQLITE_TRANSIENT makes SQLite
  // copy the bytes, so the view need not outlive the call. A null pointer would bind NULL, which
  // the NOT NULL columns refuse; an empty std::string still has a pointer.
  void BindBlob(int index, std::string_view bytes) {
    sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
  }
  void BindInt(int index, int64_t value) { sqlite3_bind_int64(statement_, index, value); }
  std::string ColumnBlob(int index) const {
    // SQLite returns a null pointer for a zero-length blob, so null has to become an empty string
    // here.
    const void* bytes = sqlite3_column_blob(statement_, index);
    int size = sqlite3_column_bytes(statement_, index);
    return bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), size);
  }
  int64_t ColumnInt(int index) const { return sqlite3_column_int64(statement_, index); }
  // False covers both no row and an error. Run below is for statements that return no rows and is
  // true when they complete.
  bool Step() { return sqlite3_step(statement_) == SQLITE_ROW; }
  bool Run() { return sqlite3_step(statement_) == SQLITE_DONE; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// A body kept in pieces, read one piece at a time.
class PiecesBodyReader final : public HttpCacheBodyReader {
 public:
  // Uses the store's connection without owning it. The pieces are not pinned: replacing or
  // removing the entry deletes them, and a read that needs a piece not yet loaded then returns -1.
  PiecesBodyReader(sqlite3* db, std::string pieces_key, int64_t size)
      : db_(db), pieces_key_(std::move(pieces_key)), size_(size) {}
  int64_t size() const override { return size_; }
  int Read(int64_t offset, char* buffer, int length) override {
    if (offset < 0 || length < 0) return -1;
    if (offset >= size_ || length == 0) return 0;
    const int64_t piece = offset / static_cast<int64_t>(kPieceSize);
    // Keeps the last piece in memory, so small sequential reads query the database once per piece.
    // An offset of 1,572,864, for example, lies in piece 1 at byte 524,288.
    if (piece != loaded_piece_) {
      Statement read(db_, kReadPiece);
      if (!read.ok()) return -1;
      read.BindBlob(1, pieces_key_);
      read.BindInt(2, piece);
      if (!read.Step()) return -1;  // replaced or removed meanwhile
      loaded_ = read.ColumnBlob(0);
      loaded_piece_ = piece;
    }
    const size_t within = static_cast<size_t>(offset % static_cast<int64_t>(kPieceSize));
    if (within >= loaded_.size()) return -1;  // a piece shorter than the entry says
    // Ends at the piece boundary even when more was asked for and more follows, so a short count
    // does not mean the end of the body.
    const size_t count = std::min<size_t>(static_cast<size_t>(length), loaded_.size() - within);
    loaded_.copy(buffer, count, within);
    return static_cast<int>(count);
  }

 private:
  sqlite3* db_;
  std::string pieces_key_;
  int64_t size_;
  int64_t loaded_piece_ = -1;
  std::string loaded_;
};

// Keeps entries in a database it owns and closes. size_ and count_ mirror the sum and the row
// count of the entries table, so code that inserts, deletes or resizes a row must adjust them too,
// and only after the statement has succeeded.
class SqliteStore final : public HttpCacheStore {
 public:
  SqliteStore(sqlite3* db, int64_t max_size) : db_(db), max_size_(max_size) {
    Statement totals(db_, kTotals);
    if (totals.ok() && totals.Step()) {
      size_ = totals.ColumnInt(0);
      count_ = totals.ColumnInt(1);
    }
    Statement use(db_, kMaxUse);
    // Continues from the highest stored use number, so entries used from now on rank as newer than
    // those of earlier runs.
    if (use.ok() && use.Step()) clock_ = use.ColumnInt(0);
    // Cuts down a file that holds more than max_size allows, as when the limit is now lower than
    // before.
    Evict();
  }
  ~SqliteStore() override { sqlite3_close(db_); }

  bool Find(const std::string& key, HttpCacheEntry* entry) override {
    std::unique_ptr<HttpCacheBodyReader> body;
    if (!Open(key, entry, &body)) return false;
    entry->body.resize(static_cast<size_t>(body->size()));
    // Reads until the announced size is reached, since a reader may return less than asked. The 1
    // << 30 cap keeps the length within an int. A failed read clears the half-filled entry and
    // counts as a miss.
    for (int64_t offset = 0; offset < body->size();) {
      int count = body->Read(offset, entry->body.data() + offset,
                             static_cast<int>(std::min<int64_t>(body->size() - offset, 1 << 30)));
      if (count <= 0) {
        *entry = HttpCacheEntry();
        return false;
      }
      offset += count;
    }
    return true;
  }
  bool Open(const std::string& key, HttpCacheEntry* entry,
            std::unique_ptr<HttpCacheBodyReader>* body) override {
    Statement find(db_, kFind);
    if (!find.ok()) return false;
    find.BindBlob(1, key);
    if (!find.Step()) return false;
    entry->headers = find.ColumnBlob(0);
    std::string inline_body = find.ColumnBlob(1);
    entry->body.clear();
    entry->request_time = base::WallTime::FromMicrosecondsSince1601(find.ColumnInt(2));
    entry->response_time = base::WallTime::FromMicrosecondsSince1601(find.ColumnInt(3));
    entry->vary = find.ColumnBlob(4);
    std::string pieces_key = find.ColumnBlob(5);
    const int64_t body_size = find.ColumnInt(6);
    ResponseHeaders check;
    // Damaged headers, Vary text or size make the entry a miss and delete it, so the caller goes
    // to the network instead of meeting the same bad row again.
    if (!check.Parse(entry->headers) || !IsReadableVaryText(entry->vary) || body_size < 0) {
      KILN_LOG(base::kLogWarning) << "dropping an unreadable cache entry";
      Remove(key);
      return false;
    }
    if (pieces_key.empty()) {
      *body = std::make_unique<TextBodyReader>(std::move(inline_body));
    } else {
      *body = std::make_unique<PiecesBodyReader>(db_, std::move(pieces_key), body_size);
    }
    Statement touch(db_, kTouch);
    // A failed touch affects just the order of eviction, so the entry is still returned.
    if (touch.ok()) {
      touch.BindBlob(1, key);
      touch.BindInt(2, ++clock_);
      touch.Run();
    }
    return true;
  }
  void Store(const std::string& key, const HttpCacheEntry& entry) override {
    // Takes the old row's size, count and pieces out of the books before the insert. With INSERT
    // OR REPLACE alone the row would change but the totals and the old pieces would stay.
    Remove(key);
    int64_t size = SizeOf(key, entry);
    if (size > max_size_) return;
    if (!InsertEntry(key, entry, std::string(), 0, size)) return;
    size_ += size;
    ++count_;
    Evict();
  }
  std::unique_ptr<HttpCacheBodyWriter> BeginStore(const std::string& key,
                                                  HttpCacheEntry head) override;
  // Rewrites the headers and times in place and leaves the body where it is, so a reader opened
  // before the renewal goes on working. The base version would read and store the whole entry
  // again.
  void Renew(const std::string& key, const HttpCacheEntry& head) override {
    Statement find(db_, "SELECT length(headers) FROM entries WHERE key = ?1");
    if (!find.ok()) return;
    find.BindBlob(1, key);
    if (!find.Step()) return;
    // Read before the update, because size_ has to move by the same difference as the row's own
    // size: headers growing from 300 to 340 bytes add 40.
    const int64_t old_headers = find.ColumnInt(0);
    Statement renew(db_, kRenew);
    if (!renew.ok()) return;
    renew.BindBlob(1, key);
    renew.BindBlob(2, head.headers);
    renew.BindInt(3, head.request_time.ToMicrosecondsSince1601());
    renew.BindInt(4, head.response_time.ToMicrosecondsSince1601());
    if (!renew.Run()) return;
    size_ += static_cast<int64_t>(head.headers.size()) - old_headers;
    Evict();
  }
  void Remove(const std::string& key) override {
    Statement find(db_, "SELECT size, pieces_key FROM entries WHERE key = ?1");
    if (!find.ok()) return;
    find.BindBlob(1, key);
    if (!find.Step()) return;
    int64_t size = find.ColumnInt(0);
    // Taken before the row is deleted, as nothing else records which pieces belong to this entry.
    std::string pieces_key = find.ColumnBlob(1);
    Statement remove(db_, kRemove);
    if (!remove.ok()) return;
    remove.BindBlob(1, key);
    if (!remove.Run()) return;
    // The entry goes before its pieces. If the program stops between the two, the pieces left over
    // belong to no entry and OpenDatabase drops them next time; the reverse order could leave an
    // entry without its body.
    if (!pieces_key.empty()) RemovePieces(pieces_key);
    size_ -= size;
    --count_;
  }
  void Clear() override {
    Statement remove(db_, kRemoveAll);
    if (!remove.ok() || !remove.Run()) return;
    Statement pieces(db_, kRemoveAllPieces);
    if (pieces.ok()) pieces.Run();
    size_ = 0;
    count_ = 0;
  }
  int64_t size() const override { return size_; }
  int64_t entry_count() const override { return count_; }
  int64_t max_size() const override { return max_size_; }

  // For the body writer: one piece of the body under `pieces_key`.
  bool StorePiece(const std::string& pieces_key, int64_t piece, std::string_view bytes) {
    Statement store(db_, kStorePiece);
    if (!store.ok()) return false;
    store.BindBlob(1, pieces_key);
    store.BindInt(2, piece);
    store.BindBlob(3, bytes);
    return store.Run();
  }
  void RemovePieces(const std::string& pieces_key) {
    Statement remove(db_, kRemovePieces);
    if (!remove.ok()) return;
    remove.BindBlob(1, pieces_key);
    remove.Run();
  }
  // The entry of `head` whose body of `body_size` bytes is in pieces under `pieces_key` replaces
  // the key's entry; the pieces go when it cannot be stored.
  void CommitPieces(const std::string& key, const HttpCacheEntry& head,
                    const std::string& pieces_key, int64_t body_size) {
    // Deletes the old entry with its own pieces. The new pieces are under a different key and are
    // not touched.
    Remove(key);
    // The writer cleared head.body, so the length of the pieces has to be added to the size.
    const int64_t size = SizeOf(key, head) + body_size;
    if (size > max_size_ || !InsertEntry(key, head, pieces_key, body_size, size)) {
      RemovePieces(pieces_key);
      return;
    }
    size_ += size;
    ++count_;
    Evict();
  }

 private:
  bool InsertEntry(const std::string& key, const HttpCacheEntry& entry,
                   const std::string& pieces_key, int64_t body_size, int64_t size) {
    Statement store(db_, kStore);
    if (!store.ok()) return false;
    store.BindBlob(1, key);
    store.BindBlob(2, entry.headers);
    store.BindBlob(3, entry.body);
    store.BindInt(4, entry.request_time.ToMicrosecondsSince1601());
    store.BindInt(5, entry.response_time.ToMicrosecondsSince1601());
    // Storing and opening draw from the same counter, so a new entry starts out as the most
    // recently used.
    store.BindInt(6, ++clock_);
    store.BindInt(7, size);
    store.BindBlob(8, entry.vary);
    store.BindBlob(9, pieces_key);
    store.BindInt(10, body_size);
    return store.Run();
  }

  void Evict() {
    while (size_ > max_size_ && count_ > 0) {
      Statement oldest(db_, kOldest);
      if (!oldest.ok() || !oldest.Step()) return;
      std::string key = oldest.ColumnBlob(0);
      int64_t before = count_;
      Remove(key);
      // Remove reports no failure, so an unchanged count is the sign of one. Without this return
      // the loop would pick the same oldest key again without end.
      if (count_ == before) return;
    }
  }

  sqlite3* db_;
  int64_t max_size_;
  int64_t size_ = 0;
  int64_t count_ = 0;
  // Use order: a counter, so the order holds whatever the wall clock does.
  int64_t clock_ = 0;
};

// Writes the body in pieces as it arrives, under a key no other body has; the entry names them
// once the body is complete.
class PiecesBodyWriter final : public HttpCacheBodyWriter {
 public:
  PiecesBodyWriter(SqliteStore* store, std::string key, HttpCacheEntry head)
      : store_(store), key_(std::move(key)), head_(std::move(head)) {
    // Sixteen random bytes become 32 hexadecimal digits, two per byte: 0xa7 gives a7.
    uint8_t random[16];
    base::FillRandomBytes(random, sizeof(random));
    static constexpr char kDigits[] = "0123456789abcdef";
    for (uint8_t byte : random) {
      pieces_key_ += kDigits[byte >> 4];
      pieces_key_ += kDigits[byte & 15];
    }
    head_.body.clear();
  }
  ~PiecesBodyWriter() override {
    // A writer dropped before Commit, as after a broken transfer, takes its stored pieces along.
    // The entry already under the key is left alone.
    if (!committed_ && piece_ > 0) store_->RemovePieces(pieces_key_);
  }
  bool Append(const char* bytes, size_t size) override {
    if (failed_) return false;
    // Checks the whole body so far, not just this chunk, against the room left beside the key and
    // the head. A body that is too large is given up as soon as it passes the limit, before its
    // remaining bytes arrive.
    if (static_cast<int64_t>(size) > store_->max_size() - SizeOf(key_, head_) - total_) {
      return Fail();
    }
    total_ += static_cast<int64_t>(size);
    pending_.append(bytes, size);
    // One call may fill several pieces: 2.5 MiB pending stores two pieces and leaves 0.5 MiB for
    // the next Append or for Commit. Every piece but the last must be exactly kPieceSize long,
    // since PiecesBodyReader finds a piece by dividing the offset.
    while (pending_.size() >= kPieceSize) {
      if (!store_->StorePiece(pieces_key_, piece_++,
                              std::string_view(pending_).substr(0, kPieceSize))) {
        return Fail();
      }
      pending_.erase(0, kPieceSize);
    }
    return true;
  }
  void Commit() override {
    if (failed_ || committed_) return;
    if (!pending_.empty() && !store_->StorePiece(pieces_key_, piece_++, pending_)) {
      Fail();
      return;
    }
    pending_.clear();
    // From here the pieces are the store's concern: CommitPieces either ties them to the entry or
    // deletes them, and the destructor must leave them alone.
    committed_ = true;
    if (total_ == 0) {
      // Nothing in pieces: an empty body is kept in the entry itself.
      store_->Store(key_, head_);
      return;
    }
    store_->CommitPieces(key_, head_, pieces_key_, total_);
  }

 private:
  bool Fail() {
    failed_ = true;
    pending_.clear();
    if (piece_ > 0) store_->RemovePieces(pieces_key_);
    // Going back to zero keeps the destructor from deleting the same pieces a second time.
    piece_ = 0;
    return false;
  }

  SqliteStore* store_;
  std::string key_;
  HttpCacheEntry head_;
  std::string pieces_key_;
  std::string pending_;
  int64_t piece_ = 0;
  int64_t total_ = 0;
  bool failed_ = false;
  bool committed_ = false;
};

std::unique_ptr<HttpCacheBodyWriter> SqliteStore::BeginStore(const std::string& key,
                                                             HttpCacheEntry head) {
  return std::make_unique<PiecesBodyWriter>(this, key, std::move(head));
}

// What was fetched tells where the user went: the file is made with mode 0600, or narrowed to it
// when an older one is wider (SQLite gives its journals the file's mode).
bool MakePrivateFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat status;
  bool ok = fstat(fd, &status) == 0;
  // Any bit for group or others triggers the change, and the mask keeps the owner's bits: 0644 &
  // 077 is 044, so the mode becomes 0644 & 0700, which is 0600.
  if (ok && (status.st_mode & 077) != 0) ok = fchmod(fd, status.st_mode & 0700) == 0;
  close(fd);
  return ok;
}

sqlite3* OpenDatabase(const base::FilePath& path) {
  sqlite3* db = nullptr;
  std::string file = path.ToUtf8Text();
  // Runs before SQLite opens the path, so SQLite does not create the file with a mode of its own.
  // The empty file this may leave is a valid new database to SQLite.
  if (!MakePrivateFile(file)) return nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // SQLite can hand back a connection even when opening fails, and it has to be closed; closing
    // a null one does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // SQLite reads the file lazily, so a file that is not a database usually passes the open and
  // fails at this first statement. The null result lets OpenSqlite move the file away.
  if (sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_exec(db, kAddVary, nullptr, nullptr, nullptr);
  sqlite3_exec(db, kAddPiecesKey, nullptr, nullptr, nullptr);
  sqlite3_exec(db, kAddBodySize, nullptr, nullptr, nullptr);
  if (sqlite3_exec(db, kCreatePieces, nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  // Has to follow the added columns and the creation of body_pieces, as it reads pieces_key from
  // entries. That column is NOT NULL, which matters here: a single NULL in the subquery would keep
  // NOT IN from matching any row.
  sqlite3_exec(db, kDropOrphanPieces, nullptr, nullptr, nullptr);
  return db;
}

// ---- the transaction ----

class CachingTransaction final : public HttpExchange {
 public:
  CachingTransaction(HttpCacheStore* store, std::unique_ptr<HttpExchange> network)
      : store_(store), network_(std::move(network)) {}

  int Start(const HttpRequestRecord* info, CompletionCallback callback,
            const TransactionLogContext& log) override {
    info_ = *info;
    key_ = info->url.SpecWithoutFragment();
    std::string ignored;
    std::string range;
    const bool has_range = info->GetHeader("Range", &range);
    // The store is bypassed for requests with a body or with credentials, in both directions: they
    // are neither answered from it nor kept in it.
    const bool plain_get = info->method == "GET" && info->upload == nullptr &&
                           !info->GetHeader("Authorization", &ignored) &&
                           info->connection_auth.scheme == ConnectionAuthScheme::kNone;
    // A method such as POST or PUT may change the resource, so the stored copy goes before the
    // request is sent, whatever its outcome.
    if (info->method != "GET" && info->method != "HEAD") store_->Remove(key_);
    // The order of the tests matters: Open fills entry_ and body_, Parse fills cached_ from the
    // entry's headers, and VariesAlike needs both.
    if (plain_get && store_->Open(key_, &entry_, &body_) && cached_.Parse(entry_.headers) &&
        VariesAlike(*info)) {
      // An entry marked no-cache may be stored but counts as stale, so it is used again after the
      // server confirms it.
      const bool fresh = IsFresh(cached_, entry_.response_time, base::WallTime::Now()) &&
                         !CacheDirective(cached_, "no-cache");
      if (has_range) {
        // Only a whole fresh response answers a range; anything else asks the server.
        if (fresh && AnswerRange(*info, range)) return 0;
      } else if (fresh) {
        // Completes at once: the network exchange is never started and the callback is not run.
        from_cache_ = true;
        end_ = body_->size();
        return 0;
      } else {
        // Start turns into a conditional request. A 304 answer then lets Started serve body_,
        // which stays open meanwhile; any other answer comes from the network.
        has_entry_ = true;
        std::string validator;
        if (cached_.GetValue("ETag", &validator))
          info_.extra_headers.emplace_back("If-None-Match", validator);
        if (cached_.GetValue("Last-Modified", &validator))
          info_.extra_headers.emplace_back("If-Modified-Since", validator);
      }
    }
    // A range request may be answered from a stored whole response, but its own partial answer is
    // not kept.
    may_store_ = plain_get && !has_range;
    // Kept apart from info_, which may carry validators by now. Storability and the Vary text are
    // judged on the request as the caller made it, so that a later equal request matches.
    request_ = *info;
    callback_ = std::move(callback);
    request_time_ = base::WallTime::Now();
    int result = network_->Start(&info_, base::BindOnce(&CachingTransaction::OnStarted, this), log);
    if (result == kNetIoPending) return result;
    // The network finished at once, so the result is returned and the caller's callback is dropped
    // without being run.
    callback_ = CompletionCallback();
    return Started(result);
  }

  int Read(char* buffer, int length, CompletionCallback callback) override {
    if (from_cache_) {
      const int wanted = static_cast<int>(std::min<int64_t>(length, end_ - offset_));
      if (wanted <= 0) return 0;
      const int count = body_->Read(offset_, buffer, wanted);
      // A body the store lost meanwhile (replaced, or the file failed) ends the read in error.
      if (count <= 0) return kNetFailed;
      offset_ += count;
      return count;
    }
    // The network fills this buffer, possibly after Read has returned, and TakeRead copies the
    // bytes from it to the writer. The caller must keep it alive until the read completes.
    read_buffer_ = buffer;
    callback_ = std::move(callback);
    int result = network_->Read(buffer, length, base::BindOnce(&CachingTransaction::OnRead, this));
    if (result == kNetIoPending) return result;
    callback_ = CompletionCallback();
    return TakeRead(result);
  }

  int RestartIgnoringLastError(CompletionCallback callback) override {
    return network_->RestartIgnoringLastError(std::move(callback));
  }
  int RestartWithCertificate(base::RefPtr<ClientIdentity> identity,
                             CompletionCallback callback) override {
    return network_->RestartWithCertificate(std::move(identity), std::move(callback));
  }
  int RestartWithAuth(const AuthCredentials& credentials, CompletionCallback callback) override {
    // An answer to credentials is never kept.
    may_store_ = false;
    return network_->RestartWithAuth(credentials, std::move(callback));
  }
  bool IsReadyToRestartForAuth() const override {
    return !from_cache_ && network_->IsReadyToRestartForAuth();
  }
  int64_t GetTotalReceivedBytes() const override {
    // A revalidated answer takes its body from the store, but its request and the 304 did cross
    // the network, so those bytes are reported.
    return from_cache_ && !revalidated_ ? 0 : network_->GetTotalReceivedBytes();
  }
  int64_t GetTotalSentBytes() const override {
    return from_cache_ && !revalidated_ ? 0 : network_->GetTotalSentBytes();
  }
  const ResponseHeaders* GetResponseHeaders() const override {
    return from_cache_ ? &cached_ : network_->GetResponseHeaders();
  }
  base::RefPtr<X509Certificate> GetPeerCertificate() const override {
    return network_->GetPeerCertificate();
  }
  bool GetLoadTimingRecord(LoadTimingRecord* timing) const override {
    return !from_cache_ && network_->GetLoadTimingRecord(timing);
  }
  void SetPriority(int32_t priority) override { network_->SetPriority(priority); }
  void SetBeforeNetworkStartCallback(BeforeNetworkStartCallback callback) override {
    network_->SetBeforeNetworkStartCallback(std::move(callback));
  }
  int ResumeNetworkStart() override { return network_->ResumeNetworkStart(); }
  std::string GetRemoteAddress() const override {
    return from_cache_ && !revalidated_ ? std::string() : network_->GetRemoteAddress();
  }
  bool GetHttpProxy(std::string* host, int* port) const override {
    return !from_cache_ && network_->GetHttpProxy(host, port);
  }

 private:
  // Whether the stored variant is the one this request asks for.
  bool VariesAlike(const HttpRequestRecord& request) {
    std::string text;
    // Compares the request header values recorded on storing with those of this request. On a
    // mismatch all that was loaded is cleared, so the request goes out without validators of the
    // other variant.
    if (VaryTextOf(cached_, request, &text) && text == entry_.vary) return true;
    cached_ = ResponseHeaders();
    entry_ = HttpCacheEntry();
    body_.reset();
    return false;
  }

  // A 206 of the stored body's one requested range; false (nothing changed) when the entry is
  // not a whole 200, the range is not one this store can answer, or the request asks for it
  // only on a condition.
  bool AnswerRange(const HttpRequestRecord& request, const std::string& range) {
    std::string ignored;
    int64_t first = 0;
    int64_t last = 0;
    const int64_t size = body_->size();
    if (cached_.status_code() != 200 || request.GetHeader("If-Range", &ignored) ||
        cached_.HasHeader("Content-Encoding") || !ParseSingleByteRange(range, size, &first, &last))
      return false;
    cached_.ReplaceStatusLine("HTTP/1.1 206 Partial Content");
    cached_.RemoveHeader("Content-Length");
    cached_.RemoveHeader("Transfer-Encoding");
    cached_.RemoveHeader("Content-Range");
    // For a body of 1000 bytes and first and last of 500 and 999, this gives bytes 500-999/1000
    // and a Content-Length of 500; last is inclusive.
    cached_.AddHeader("Content-Range", "bytes " + std::to_string(first) + "-" +
                                           std::to_string(last) + "/" + std::to_string(size));
    cached_.AddHeader("Content-Length", std::to_string(last - first + 1));
    offset_ = first;
    // end_ is exclusive, one past the last byte, which is what Read's subtraction expects.
    end_ = last + 1;
    from_cache_ = true;
    return true;
  }

  void OnStarted(int result) {
    // Started settles from_cache_ before the caller is told, since GetResponseHeaders and Read
    // choose their source by it.
    int answer = Started(result);
    callback_.RunOnce(answer);
  }
  void OnRead(int result) {
    int answer = TakeRead(result);
    callback_.RunOnce(answer);
  }

  int Started(int result) {
    if (result != 0) return result;
    const ResponseHeaders* headers = network_->GetResponseHeaders();
    if (headers == nullptr) return result;
    base::WallTime now = base::WallTime::Now();
    // Without has_entry_ a 304 answers a condition that the caller set, and is passed on like any
    // other response.
    if (has_entry_ && headers->status_code() == 304) {
      // Still good: the stored body with the renewed headers.
      auto renews = [](const std::string& name) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        // These two describe the 304 message itself. The stored values are kept, because the
        // stored body is what the caller will read.
        return lower != "content-length" && lower != "transfer-encoding";
      };
      // Old values are all removed before new ones are added. In a single loop, a name that the
      // 304 repeats would lose the value just added.
      for (const auto& [name, value] : headers->headers())
        if (renews(name)) cached_.RemoveHeader(name);
      for (const auto& [name, value] : headers->headers())
        if (renews(name)) cached_.AddHeader(name, value);
      entry_.headers = cached_.ToText();
      entry_.request_time = request_time_;
      // The entry's age starts again from this answer, so the renewed entry can be fresh for later
      // requests.
      entry_.response_time = now;
      store_->Renew(key_, entry_);
      from_cache_ = true;
      end_ = body_->size();
      revalidated_ = true;
      return 0;
    }
    HttpCacheEntry head;
    const bool storing = may_store_ && IsStorableResponse(request_, *headers) &&
                         VaryTextOf(*headers, request_, &head.vary);
    // A response that cannot be kept still supersedes the stored one, so the old entry goes. This
    // holds for a 500 as well as for a 200 marked no-store.
    if (!storing && may_store_) store_->Remove(key_);
    if (storing) {
      head.headers = headers->ToText();
      head.request_time = request_time_;
      head.response_time = now;
      // The older entry stays in place until Commit replaces it, so a transfer that breaks off
      // does not cost the stored copy.
      writer_ = store_->BeginStore(key_, std::move(head));
    }
    return result;
  }

  int TakeRead(int result) {
    if (writer_ == nullptr) return result;
    if (result < 0) {
      writer_.reset();  // a broken body is not kept
    } else if (result == 0) {
      // A result of 0 is the end of the body, the point where the entry becomes visible to other
      // requests. Resetting the writer makes a further read at the end harmless.
      writer_->Commit();
      writer_.reset();
    } else if (!writer_->Append(read_buffer_, static_cast<size_t>(result))) {
      // Larger than the store, or the store failed: not kept, and an older entry of the URL,
      // which this response replaces, goes.
      writer_.reset();
      store_->Remove(key_);
    }
    return result;
  }

  HttpCacheStore* store_;
  std::unique_ptr<HttpExchange> network_;
  HttpRequestRecord info_;     // what goes to the network: the request and any validators
  HttpRequestRecord request_;  // the request as the caller made it
  std::string key_;
  HttpCacheEntry entry_;
  ResponseHeaders cached_;
  // Set when a stale entry was found and the request went out to have it confirmed. It stays false
  // for range requests.
  bool has_entry_ = false;
  bool from_cache_ = false;
  bool revalidated_ = false;
  bool may_store_ = false;
  // The kept body answering from the store, read from offset_ up to end_.
  std::unique_ptr<HttpCacheBodyReader> body_;
  int64_t offset_ = 0;
  int64_t end_ = 0;
  char* read_buffer_ = nullptr;
  // The response's body as it goes to the store.
  std::unique_ptr<HttpCacheBodyWriter> writer_;
  base::WallTime request_time_;
  CompletionCallback callback_;
};

}  // namespace

bool HttpCacheStore::Open(const std::string& key, HttpCacheEntry* head,
                          std::unique_ptr<HttpCacheBodyReader>* body) {
  if (!Find(key, head)) return false;
  *body = std::make_unique<TextBodyReader>(std::move(head->body));
  // A moved-from string has an unspecified value, so it is cleared to give the head its promised
  // empty body.
  head->body.clear();
  return true;
}

std::unique_ptr<HttpCacheBodyWriter> HttpCacheStore::BeginStore(const std::string& key,
                                                                HttpCacheEntry head) {
  head.body.clear();
  return std::make_unique<GatheringBodyWriter>(this, key, std::move(head));
}

void HttpCacheStore::Renew(const std::string& key, const HttpCacheEntry& head) {
  HttpCacheEntry entry;
  // Fetches the whole entry and stores it again, which keeps the body and the Vary text. An entry
  // evicted meanwhile is not brought back.
  if (!Find(key, &entry)) return;
  entry.headers = head.headers;
  entry.request_time = head.request_time;
  entry.response_time = head.response_time;
  Store(key, entry);
}

std::unique_ptr<HttpCacheStore> HttpCacheStore::CreateInMemory(int64_t max_size) {
  return std::make_unique<MemoryStore>(max_size > 0 ? max_size : kDefaultSize);
}

std::unique_ptr<HttpCacheStore> HttpCacheStore::OpenSqlite(const base::FilePath& path,
                                                           int64_t max_size) {
  if (max_size <= 0) max_size = kDefaultSize;
  sqlite3* db = OpenDatabase(path);
  if (db == nullptr) {
    // One second chance with a new file: the unreadable one is renamed with the extension bad. If
    // that fails too, the null result leaves the choice to the caller; HttpCacheLayer works
    // without a store.
    KILN_LOG(base::kLogWarning) << "setting aside an unreadable cache: " << path.ToUtf8Text();
    base::MovePath(path, path.WithExtensionAdded(u"bad"));
    db = OpenDatabase(path);
    if (db == nullptr) return nullptr;
  }
  return std::make_unique<SqliteStore>(db, max_size);
}

base::Duration FreshnessLifetime(const ResponseHeaders& headers, base::WallTime response_time) {
  std::string argument;
  int64_t seconds = 0;
  // max-age wins over Expires, and a max-age that does not read as a number falls through to the
  // rules below.
  if (CacheDirective(headers, "max-age", &argument) && ParseSeconds(argument, &seconds))
    return base::Duration::FromSeconds(seconds);
  // Stands in when the response has no Date header.
  base::WallTime date = response_time;
  HeaderTime(headers, "Date", &date);
  base::WallTime expires;
  std::string text;
  if (headers.GetValue("Expires", &text)) {
    // An Expires that does not read as a date is already in the past.
    if (!base::WallTime::FromText(text.c_str(), false, &expires) ||
        expires - date < base::Duration())
      return base::Duration();
    return expires - date;
  }
  base::WallTime modified;
  // With neither max-age nor Expires, a tenth of the time since the last change is taken: a
  // document that was 10 days old at its Date counts as fresh for 1 day.
  if (HeaderTime(headers, "Last-Modified", &modified) && date - modified > base::Duration())
    return base::Duration::FromMicroseconds((date - modified).ToMicroseconds() / 10);
  return base::Duration();
}

base::Duration CurrentAge(const ResponseHeaders& headers, base::WallTime response_time,
                          base::WallTime now) {
  base::Duration resident = now - response_time;
  // A wall clock set back since the response arrived would give a negative age and make the entry
  // seem fresher than it is.
  if (resident < base::Duration()) resident = base::Duration();
  std::string text;
  int64_t seconds = 0;
  // Age is the time already spent in caches on the way here. A response that came with Age: 30 and
  // has been kept for 100 seconds is 130 seconds old; an unreadable Age adds nothing.
  if (headers.GetValue("Age", &text) && ParseSeconds(text, &seconds))
    resident += base::Duration::FromSeconds(seconds);
  return resident;
}

bool IsFresh(const ResponseHeaders& headers, base::WallTime response_time, base::WallTime now) {
  // Strictly greater: a lifetime of 60 seconds is over at an age of 60, and a lifetime of zero is
  // not fresh even on arrival.
  return FreshnessLifetime(headers, response_time) > CurrentAge(headers, response_time, now);
}

bool IsStorableResponse(const HttpRequestRecord& request, const ResponseHeaders& headers) {
  if (request.method != "GET") return false;
  std::string value;
  if (request.GetHeader("Authorization", &value) ||
      request.connection_auth.scheme != ConnectionAuthScheme::kNone)
    return false;
  if (request.GetHeader("Cache-Control", &value) && HasDirective(value, "no-store", nullptr))
    return false;
  // Partial content (206) falls under the default, which is why AnswerRange can rely on a stored
  // 200 holding the whole body.
  switch (headers.status_code()) {
    case 200:
    case 203:
    case 204:
    case 300:
    case 301:
    case 404:
    case 410:
      break;
    default:
      return false;
  }
  if (CacheDirective(headers, "no-store")) return false;
  std::string ignored;
  // Refuses a response whose Vary cannot be recorded, such as Vary: *, since no later request
  // could be matched against it.
  if (!VaryTextOf(headers, request, &ignored)) return false;
  // Nothing that could be reused without a revalidation it cannot have.
  return !FreshnessLifetime(headers, base::WallTime::Now()).IsZero() || headers.HasHeader("ETag") ||
         headers.HasHeader("Last-Modified");
}

bool VaryTextOf(const ResponseHeaders& headers, const HttpRequestRecord& request,
                std::string* text) {
  std::string result;
  for (const auto& [header, value] : headers.headers()) {
    if (Lower(header) != "vary") continue;
    size_t start = 0;
    while (start <= value.size()) {
      size_t end = value.find(',', start);
      if (end == std::string::npos) end = value.size();
      std::string name = Lower(Trimmed(std::string_view(value).substr(start, end - start)));
      start = end + 1;
      if (name.empty()) continue;
      // A star means that the response depends on more than the request headers, so no comparison
      // can settle whether it fits. The output text is left unchanged on failure.
      if (name == "*" || !ResponseHeaders::IsToken(name)) return false;
      std::string sent;
      // The two forms tell an empty header from an absent one. For Vary: Accept-Encoding, a
      // request that sends gzip yields the line accept-encoding: gzip, while one without the
      // header yields accept-encoding alone.
      if (request.GetHeader(name, &sent)) {
        // A value that would break the line apart is not one to compare later.
        if (sent.find_first_of("\r\n") != std::string::npos) return false;
        result += name + ": " + sent + "\n";
      } else {
        result += name + "\n";
      }
    }
  }
  *text = std::move(result);
  return true;
}

bool ParseSingleByteRange(std::string_view text, int64_t size, int64_t* first, int64_t* last) {
  std::string wanted = Trimmed(text);
  if (wanted.size() < 6 || Lower(wanted.substr(0, 6)) != "bytes=") return false;
  wanted = Trimmed(std::string_view(wanted).substr(6));
  // Several ranges would need a multipart answer, so they are left to the server.
  if (wanted.find(',') != std::string::npos) return false;
  size_t dash = wanted.find('-');
  // An empty body has no byte to offer, so no range over it is accepted and last is never computed
  // as -1.
  if (dash == std::string::npos || size <= 0) return false;
  auto number = [](const std::string& digits, int64_t* value) {
    // Eighteen digits stay below 10^18 and cannot overflow 64 bits. Signs and inner spaces are
    // refused.
    if (digits.empty() || digits.size() > 18) return false;
    int64_t result = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      result = result * 10 + (c - '0');
    }
    *value = result;
    return true;
  };
  std::string from = Trimmed(std::string_view(wanted).substr(0, dash));
  std::string to = Trimmed(std::string_view(wanted).substr(dash + 1));
  int64_t a = 0;
  int64_t b = 0;
  // A suffix range counts from the end: with a size of 1000, bytes=-200 gives 800 to 999, and
  // bytes=-5000 gives the whole body, 0 to 999. A suffix of zero asks for nothing and is refused.
  if (from.empty()) {
    if (!number(to, &b) || b == 0) return false;
    *first = b >= size ? 0 : size - b;
    *last = size - 1;
    return true;
  }
  // The first byte must exist: for a size of 1000, 999 is accepted and 1000 is refused. An end
  // beyond the body is allowed and cut below, so bytes=500-4000 gives 500 to 999.
  if (!number(from, &a) || a >= size) return false;
  if (to.empty()) {
    b = size - 1;
  } else if (!number(to, &b) || b < a) {
    return false;
  }
  *first = a;
  *last = std::min(b, size - 1);
  return true;
}

// Answers at once through the return value and does not run done. The owner holds the store
// weakly, so a store that is already gone gives a null pointer along with kNetOk.
int HttpCacheStoreOwner::OpenStore(EntryStore** store, base::Callback<void(int)> done) {
  *store = store_.expired() ? nullptr : this;
  return kNetOk;
}

void HttpCacheStoreOwner::RemoveAllEntries(base::Callback<void(int)> done) {
  // The locked pointer keeps the store alive while it is cleared. With the store gone there is
  // nothing to remove, and done still reports success.
  if (std::shared_ptr<HttpCacheStore> store = store_.lock()) store->Clear();
  done.Run(kNetOk);
}

std::vector<std::pair<std::string, std::string>> HttpCacheStoreOwner::GetStatistics() const {
  std::shared_ptr<HttpCacheStore> store = store_.lock();
  return {{kEntryStoreSizeStatistic, std::to_string(store == nullptr ? 0 : store->size())}};
}

HttpCacheLayer::HttpCacheLayer(std::unique_ptr<HttpCacheStore> store,
                               std::unique_ptr<HttpExchangeFactory> network)
    : store_(std::move(store)), network_(std::move(network)) {}

HttpCacheLayer::~HttpCacheLayer() = default;

int HttpCacheLayer::CreateTransaction(int32_t priority,
                                      std::unique_ptr<HttpExchange>* transaction) {
  std::unique_ptr<HttpExchange> network;
  int result = network_->CreateTransaction(priority, &network);
  // A failure of the network factory is passed on and leaves the output pointer unset.
  if (result != 0) return result;
  // Without a store, as when OpenSqlite returned null, the network exchange is handed out
  // unwrapped and requests work uncached.
  if (store_ == nullptr) {
    *transaction = std::move(network);
    return 0;
  }
  *transaction = std::make_unique<CachingTransaction>(store_.get(), std::move(network));
  return 0;
}

}  // namespace runtime_base
