// URL parts for script-facing objects that hold one URL, and the script URL object.
//
// UrlHolder: an object that holds one URL (the script URL object; hyperlink elements and the
// location object may take the part too). UrlComponents: the getters and setters of the host,
// hostname, search and hash parts every holder shares. UrlObject: the script URL object ("URL")
// with its href and search setters and its search parameters; UrlSearchParams: the ordered
// name-value pairs of a query ("URLSearchParams"), which write themselves back into the query of
// the URL object they came from. MintPublicUrl: a new "blob:" URL of an execution context's
// origin, for an object URL.
//
//   engine::UrlObject* url = engine::UrlObject::Create();
//   url->Construct(text, runtime_base::ParsedUrl("about:blank"), &errors);
//   url->SearchParams()->Append(name, value);    // the URL's query follows
//
// Setters never fail: a URL that cannot take the part, or an invalid URL, stays as it is. Lives
// on the collected heap; main thread.

#ifndef ENGINE_DOM_SCRIPT_INTERFACES_URL_OBJECT_H_
#define ENGINE_DOM_SCRIPT_INTERFACES_URL_OBJECT_H_

#include <stdint.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

class BindingErrorState;
class UrlSearchParams;

class UrlHolder {
 public:
  virtual runtime_base::ParsedUrl Url() const = 0;
  virtual void SetUrl(const runtime_base::ParsedUrl& url) = 0;

 protected:
  ~UrlHolder() = default;
};

namespace UrlComponents {

// The host, with ":port" when the URL names a port other than its scheme's default.
RefString Host(const runtime_base::ParsedUrl& url);
// "?query" / "#fragment"; the empty string for a missing or empty part.
RefString Search(const runtime_base::ParsedUrl& url);
RefString Hash(const runtime_base::ParsedUrl& url);

// Leading '/' characters are skipped; an empty rest, or a URL that cannot take a host, changes
// nothing.
void SetHostname(UrlHolder* holder, const RefString& value);
// Null, empty and "?" remove the query.
void SetSearch(UrlHolder* holder, const RefString& value);
// "#rest" sets the fragment to rest ("#" alone, empty and null remove it). `url` is the
// holder's URL, which the caller has checked is not empty.
void SetHash(UrlHolder* holder, const RefString& value, const runtime_base::ParsedUrl& url);

// The URL with its host, query or fragment replaced (has_* false removes the part); the
// unchanged URL when the result is no URL.
runtime_base::ParsedUrl WithHost(const runtime_base::ParsedUrl& url, std::string_view host);
runtime_base::ParsedUrl WithQuery(const runtime_base::ParsedUrl& url, bool has_query,
                                  std::string_view query);
runtime_base::ParsedUrl WithFragment(const runtime_base::ParsedUrl& url, bool has_fragment,
                                     std::string_view fragment);

}  // namespace UrlComponents

// The pairs of a form-encoded text ('&'-separated "name=value", '+' for space, percent escapes)
// and their serialisation.
std::vector<std::pair<RefString, RefString>> ParseUrlEncodedPairs(std::string_view text);
std::string SerializeUrlEncodedPairs(const std::vector<std::pair<RefString, RefString>>& pairs);

class UrlObject final : public WrappableObject, public UrlHolder {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  static constexpr char kInvalidUrlMessage[] = "The text is not a valid URL.";
  static constexpr char kInvalidBaseMessage[] = "The base is not a valid URL.";

  static UrlObject* Create();

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  // Parses `text` against `base`; a type error (and an empty URL) when either is invalid.
  void Construct(const RefString& text, const runtime_base::ParsedUrl& base,
                 BindingErrorState* errors);
  // Text that is no URL empties the URL and is kept as the input, which href then answers.
  void SetHref(const RefString& text);
  void SetSearch(const RefString& value);
  // Made from the current query on first use; the same object afterwards while it lives.
  UrlSearchParams* SearchParams();
  // Search parameters made earlier read the current query again.
  void UpdateSearchParams();

  runtime_base::ParsedUrl Url() const override { return url_; }
  void SetUrl(const runtime_base::ParsedUrl& url) override { url_ = url; }
  const RefString& Input() const { return input_; }
  // The URL's text, or the kept input when the URL is invalid.
  RefString Href() const;

  bool in_update() const { return in_update_; }
  UrlSearchParams* search_params_if_made() const { return search_params_; }

 private:
  bool in_update_ = false;
  runtime_base::ParsedUrl url_;
  RefString input_;
  UrlSearchParams* search_params_ = nullptr;  // weak
};

// What a script passes to the URLSearchParams constructor, by kind: 0 nothing, 1 another
// object (its pairs are copied), 2 a query text, 3 a sequence of [name, value] sequences. Any
// other kind makes an empty list.
struct SearchParamsInit {
  int32_t kind = 0;
  const UrlSearchParams* params = nullptr;
  RefString text;
  std::vector<std::vector<RefString>> sequences;
};

// A snapshot of the pairs at the time it was made: later changes to the object do not reach it.
class SearchParamsIterator final {
 public:
  explicit SearchParamsIterator(std::vector<std::pair<RefString, RefString>> pairs)
      : pairs_(std::move(pairs)) {}
  // The next pair; false once every pair was given.
  [[nodiscard]] bool Next(RefString* name, RefString* value);
  void Trace(GcTracer*) const {}

 private:
  std::vector<std::pair<RefString, RefString>> pairs_;
  uint32_t position_ = 0;
};

class UrlSearchParams final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  static constexpr char kPairLengthMessage[] =
      "Each name-value pair must be a sequence of exactly two texts.";

  // The object a script's initialiser describes (a leading '?' of a text is dropped), or null
  // with a type error recorded when a sequence is not a pair.
  static UrlSearchParams* Create(const SearchParamsInit& init, BindingErrorState* errors);
  // The pairs of `query` (no leading '?'), writing back into `owner` (may be null).
  static UrlSearchParams* Construct(std::string_view query, UrlObject* owner);
  static UrlSearchParams* Create(std::string_view query, UrlObject* owner) {
    return Construct(query, owner);
  }

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  // Replaces the pairs with those of `query` (the owner is not told).
  void SetFromQuery(std::string_view query);
  // Replaces the pairs with those of `query` and writes them into the owner's query.
  void ParseQuery(std::string_view query);
  SearchParamsIterator* CreateIterator() const;

  void Append(const RefString& name, const RefString& value);
  void Delete(const RefString& name);
  RefString Get(const RefString& name) const;  // null when absent
  std::vector<RefString> GetAll(const RefString& name) const;
  bool Has(const RefString& name) const;
  // The first pair of the name takes the value and later ones go; appended when none.
  void Set(const RefString& name, const RefString& value);
  // Stable sort by name (by code units).
  void Sort();
  std::string ToString() const { return SerializeUrlEncodedPairs(pairs_); }

  const std::vector<std::pair<RefString, RefString>>& pairs() const { return pairs_; }
  UrlObject* owner() const { return owner_; }

 private:
  // Writes the pairs into the owner's query unless the owner is reading its query into them.
  void Update();

  std::vector<std::pair<RefString, RefString>> pairs_;
  UrlObject* owner_ = nullptr;
};

// A new "blob:<origin>/<random identifier>" URL for an object of `context`: minted only; the
// registry of the object's kind records what it stands for.
RefString MintPublicUrl(const ExecutionContext* context);

// URL.createObjectURL and URL.revokeObjectURL stand on objects of a higher layer (blobs), which
// installs these at start-up; without them the two operations throw a type error and do nothing.
struct ObjectUrlHooks {
  // The interface whose objects may get an object URL.
  const WrapperTypeRecord* registrable_record;
  // Returns the new URL, or the null string with the error recorded.
  RefString (*create)(ExecutionContext* context, WrappableObject* object,
                      BindingErrorState* errors);
  void (*revoke)(ExecutionContext* context, const RefString& url);
};
void SetObjectUrlHooks(const ObjectUrlHooks* hooks);
const ObjectUrlHooks* GetObjectUrlHooks();

}  // namespace engine

#endif  // ENGINE_DOM_SCRIPT_INTERFACES_URL_OBJECT_H_
