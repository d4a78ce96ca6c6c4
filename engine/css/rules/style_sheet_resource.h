// StyleSheetResource: one downloaded style sheet as the loader hands it to the style engine: the
// request URL, the response URL sheets resolve their own URLs against, the referrer policy and
// charset the response came with, its decoded text and how the download ended. And
// StyleSheetFetcher, the loader's side: it turns a request into a resource that finishes later.
//
//   StyleSheetResource* resource =
//       GetStyleSheetFetcher()->FetchStyleSheetResource(*document, request);
//   resource->AddClient(client);      // told once, when the resource finishes
//   resource->Finish(StyleSheetResource::kLoaded, text);    // (the loader)
//
// Clients are not owned: each removes itself before it dies (a client collected while the
// download is pending removes itself from a pre-finalizer). A client added to a resource that
// has already finished is told at once. The loader installs the fetcher at start-up
// (SetStyleSheetFetcher); without one nothing is fetched. Main thread.

#ifndef ENGINE_CSS_RULES_STYLE_SHEET_RESOURCE_H_
#define ENGINE_CSS_RULES_STYLE_SHEET_RESOURCE_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/loader/cross_origin_fetch.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

using runtime_base::GcTracer;

class Document;
class ParsedStyleSheet;
class StyleParserContext;
class StyleSheetResource;

class StyleSheetResourceClient {
 public:
  virtual ~StyleSheetResourceClient() = default;
  // The download of `resource` ended (with any status). `url` is the text the request was made
  // for, `base_url` the URL the sheet's own URLs complete against.
  virtual void OnSheetFinished(const RefString& url, const runtime_base::ParsedUrl& base_url,
                               int32_t referrer_policy, const RefString& charset,
                               StyleSheetResource* resource) = 0;
  // A fixed name for the loader's records.
  virtual const char* DebugName() const = 0;
};

class StyleSheetResource {
 public:
  // How the download stands.
  static constexpr int32_t kNotStarted = 0;
  static constexpr int32_t kPending = 1;
  static constexpr int32_t kLoaded = 2;
  static constexpr int32_t kLoadError = 3;
  static constexpr int32_t kDecodeError = 4;

  StyleSheetResource(runtime_base::ParsedUrl url, RefString url_text);

  const runtime_base::ParsedUrl& url() const { return url_; }
  // The URL as the request was made for it.
  const RefString& url_text() const { return url_text_; }
  int32_t status() const { return status_; }
  bool IsFinished() const { return status_ >= kLoaded; }
  bool IsError() const { return status_ == kLoadError || status_ == kDecodeError; }
  // The decoded text (for an error, whatever body came with it).
  const RefString& text() const { return text_; }
  // The URL after redirects (the request URL until a response names another).
  const runtime_base::ParsedUrl& response_url() const { return response_url_; }
  void set_response_url(runtime_base::ParsedUrl url) { response_url_ = std::move(url); }
  int32_t referrer_policy() const { return referrer_policy_; }
  void set_referrer_policy(int32_t policy) { referrer_policy_ = policy; }
  const RefString& charset() const { return charset_; }
  void set_charset(RefString charset) { charset_ = std::move(charset); }
  // What the page may see of the response: its own origin's (basic), another origin's that CORS
  // let it read (cors), or another origin's it may not read (opaque).
  runtime_base::FetchResponseType response_type() const { return response_type_; }
  void set_response_type(runtime_base::FetchResponseType type) { response_type_ = type; }
  // The integrity metadata the request carried (null: none), and the response body as it came,
  // kept only for such a request (the digest is of the bytes, not of the decoded text).
  const RefString& integrity() const { return integrity_; }
  void set_integrity(RefString integrity) { integrity_ = std::move(integrity); }
  const std::string& body() const { return body_; }
  void set_body(std::string body) { body_ = std::move(body); }
  // The outcome of the integrity check, made once per resource: not checked yet, failed, passed.
  static constexpr int32_t kIntegrityUnchecked = 0;
  static constexpr int32_t kIntegrityFailed = 1;
  static constexpr int32_t kIntegrityPassed = 2;
  int32_t integrity_disposition() const { return integrity_disposition_; }
  void set_integrity_disposition(int32_t disposition) { integrity_disposition_ = disposition; }
  // The sheet parsed from this resource's text, kept (while a sheet object uses it) so that
  // another sheet fetched through the same resource takes it in place of a parse of its own
  // (null: none kept). CachedSheetFor
  // gives it only for a sheet parsed against the same context (`context`'s base URL, charset and
  // modes) and only while it can still be shared; SetCachedSheet keeps one that can be.
  ParsedStyleSheet* CachedSheetFor(const StyleParserContext& context) const;
  void SetCachedSheet(ParsedStyleSheet* sheet);

  void MarkPending() { status_ = kPending; }
  // Ends the download with `status` (kLoaded, kLoadError or kDecodeError) and `text`, and tells
  // every client registered at that moment; a client removed by an earlier one is not told.
  void Finish(int32_t status, RefString text);

  void AddClient(StyleSheetResourceClient* client);
  void RemoveClient(StyleSheetResourceClient* client);
  bool HasClient(const StyleSheetResourceClient* client) const;
  size_t client_count() const { return clients_.size(); }

  void Trace(GcTracer* tracer) const;

 private:
  void Tell(StyleSheetResourceClient* client);

  runtime_base::ParsedUrl url_;
  RefString url_text_;
  runtime_base::ParsedUrl response_url_;
  int32_t status_ = kNotStarted;
  int32_t referrer_policy_ = 0;
  RefString charset_;
  RefString text_;
  runtime_base::FetchResponseType response_type_ = runtime_base::FetchResponseType::kBasic;
  RefString integrity_;
  std::string body_;
  int32_t integrity_disposition_ = kIntegrityUnchecked;
  ParsedStyleSheet* cached_sheet_ = nullptr;  // weak
  std::vector<StyleSheetResourceClient*> clients_;
};

// What an import asks the fetcher for.
struct StyleSheetRequest {
  runtime_base::ParsedUrl url;
  // The URL text as written, reported back to the resource's clients.
  RefString url_text;
  // Who asked, for the fetcher's records.
  const char* initiator = "";
  // The charset the sheet is decoded with when its response names none (null: the default).
  RefString charset;
  // The CORS mode of the element's crossorigin attribute (no CORS without one).
  runtime_base::FetchCorsMode cors_mode = runtime_base::FetchCorsMode::kNoCors;
  // The element's integrity attribute (null or empty: nothing to check); the fetcher keeps the
  // response body for the check when it is set.
  RefString integrity;
  // A sheet that applies to nothing now (its media do not match, or it is an alternate sheet):
  // the fetcher may let the requests made meanwhile go first.
  bool deferred = false;
  // The request may take the resource an earlier request of the document made in the same way
  // (and the parse that resource keeps); a link element's sheet asks so.
  bool may_share = false;
};

class StyleSheetFetcher {
 public:
  virtual ~StyleSheetFetcher() = default;
  // A resource for the request (pending, or finished when the fetcher had it at hand), or null
  // when the fetch is refused at once.
  virtual StyleSheetResource* FetchStyleSheetResource(Document& document,
                                                      const StyleSheetRequest& request) = 0;
  // Whether the document has a loader at all (a detached document has none).
  virtual bool HasLoader(Document& document) { return true; }
};

// Decodes a sheet's bytes as a sheet's loader must: a byte-order mark decides first; else the
// charset the response names; else an `@charset "..."` rule at the very start of the bytes (a
// UTF-16 one reads as UTF-8, since such a rule can only have been read as ASCII); else
// `fallback` (the referring sheet's or document's charset); else UTF-8. A label that names no
// known encoding is passed over. `*used` (when given) takes the name of the encoding used.
RefString DecodeStyleSheetBytes(const std::string& bytes, std::string_view response_charset,
                                const RefString& fallback, RefString* used = nullptr);

// Installs the fetcher (null removes it). The caller keeps it alive while installed.
void SetStyleSheetFetcher(StyleSheetFetcher* fetcher);
StyleSheetFetcher* GetStyleSheetFetcher();

// The initiator name imports fetch with.
inline constexpr char kImportInitiatorName[] = "css";

}  // namespace engine

#endif  // ENGINE_CSS_RULES_STYLE_SHEET_RESOURCE_H_
