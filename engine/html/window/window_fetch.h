// The window's fetch() and its Headers, Request and Response interfaces, for pages with or
// without the script runtime. A fetch goes through the frame's loader (the one the document's
// scripts and sheets load through): the document's policies may refuse its address, a request of
// another origin asks in the CORS mode its `mode` and `credentials` give, and the answer is a
// Response whose type, status, header fields and body are what the page may read of it.
//
//   FetchHeaderList list(FetchHeaderGuard::kRequest);
//   std::string error;
//   if (!list.Append("Accept", "text/plain", &error)) ...;   // error: a plain sentence
//   std::optional<std::string> accept = list.Get("accept");  // "text/plain"
//
// A request goes with its method, the header fields a script set (a no-cors one with the
// safelisted ones only) and its body; the loader asks another origin first (a preflight) for one
// that is not simple. A response that is not a success comes without its body, and a response's
// url is the request's.
// Collected; main thread only.

#ifndef ENGINE_HTML_WINDOW_WINDOW_FETCH_H_
#define ENGINE_HTML_WINDOW_WINDOW_FETCH_H_

#include <v8.h>

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "runtime_base/loader/cross_origin_fetch.h"

namespace engine {

class ScriptWorld;

// Who may change a list: anyone (kNone), a request's owner (forbidden request fields are dropped
// without a word), a response's owner (Set-Cookie is dropped), nobody (kImmutable: a change is
// refused).
enum class FetchHeaderGuard { kNone, kRequest, kResponse, kImmutable };

using FetchHeaderFields = std::vector<std::pair<std::string, std::string>>;

// Whether `name` is a field name (a token) and `value` a field value (no NUL, CR or LF, and no
// leading or trailing space or tab once normalised).
bool IsFetchHeaderName(std::string_view name);
bool IsFetchHeaderValue(std::string_view value);
// `value` without its leading and trailing spaces, tabs, CRs and LFs.
std::string NormalizeFetchHeaderValue(std::string_view value);
// Whether a script may not set `name` on a request (the ones the loader owns: Host, Cookie,
// Origin, Proxy-* and Sec-* among them).
bool IsForbiddenRequestHeaderName(std::string_view name);

class FetchHeaderList {
 public:
  explicit FetchHeaderList(FetchHeaderGuard guard = FetchHeaderGuard::kNone) : guard_(guard) {}

  FetchHeaderGuard guard() const { return guard_; }
  void set_guard(FetchHeaderGuard guard) { guard_ = guard; }

  // Each checks the name and value (false with `*error` a sentence for the page); a field the
  // guard drops is dropped and the call succeeds.
  [[nodiscard]] bool Append(std::string_view name, std::string_view value, std::string* error);
  [[nodiscard]] bool Set(std::string_view name, std::string_view value, std::string* error);
  [[nodiscard]] bool Delete(std::string_view name, std::string* error);
  // The values of `name` joined with ", " (names compare without case); nothing when absent.
  std::optional<std::string> Get(std::string_view name) const;
  bool Has(std::string_view name) const;
  // The fields as a script iterates them: names in lower case, sorted, each name once with its
  // values joined (Set-Cookie, which is never joined, cannot be in a list a page sees).
  FetchHeaderFields SortedAndCombined() const;
  // The fields as given, in order.
  const FetchHeaderFields& fields() const { return fields_; }
  // Adds a field the engine itself read, without the guard's checks.
  void AppendTrusted(std::string name, std::string value);

 private:
  // False with the error when the guard refuses any change.
  bool CheckMutable(std::string* error) const;
  bool Dropped(std::string_view name) const;

  FetchHeaderGuard guard_;
  FetchHeaderFields fields_;
};

// The fields of a response of `type` that its page may read: all but Set-Cookie of its own
// origin's, the safelisted ones and those Access-Control-Expose-Headers names of another origin's
// it was let read (every one for "*" when it was fetched without credentials), none of an opaque
// one.
FetchHeaderFields FetchHeadersPageMayRead(runtime_base::FetchResponseType type,
                                          bool with_credentials, const FetchHeaderFields& fields);

// The Headers interface over a list.
class FetchHeaders final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  explicit FetchHeaders(FetchHeaderGuard guard) : list_(guard) {}
  FetchHeaderList& list() { return list_; }

 private:
  FetchHeaderList list_;
};

// A body: its bytes (none: no body) and whether a reader took it.
struct FetchBody {
  std::optional<std::string> bytes;
  bool used = false;
};

class FetchRequest final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  std::string url;
  std::string method = "GET";
  // "cors", "no-cors" or "same-origin"; "omit", "same-origin" or "include".
  std::string mode = "cors";
  std::string credentials = "same-origin";
  FetchHeaders* headers = nullptr;
  FetchBody body;
};

class FetchResponse final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  // "basic", "cors", "opaque", "error" or "default" (made by script).
  std::string type = "default";
  std::string url;
  int32_t status = 200;
  std::string status_text;
  FetchHeaders* headers = nullptr;
  FetchBody body;
};

// The CORS mode a request's `mode` and `credentials` ask the loader for.
runtime_base::FetchCorsMode FetchCorsModeOfRequest(const std::string& mode,
                                                   const std::string& credentials);

// Adds fetch to the window's template.
void InstallWindowFetchMembers(v8::Isolate* isolate, const ScriptWorld& world,
                               v8::Local<v8::FunctionTemplate> window_template);

}  // namespace engine

#endif  // ENGINE_HTML_WINDOW_WINDOW_FETCH_H_
