/*
 * Holds the policy lists of one document and answers whether a script, style, request, plug-in or
 * frame may go ahead. Header text is cut at commas into CspDirectiveList objects; a check then
 * puts its question to these lists and joins their answers, so one refusing list is enough to
 * refuse. ReportViolation logs a refusal, sends it to the endpoints and posts an event to the
 * document. A policy may be filled before it has a document, and its console messages then wait
 * for BindToDocument. The exempt schemes, the switches and the two callbacks are shared by all
 * policies.
 */
#include "engine/html/csp/content_security_policy.h"

#include <algorithm>
#include <utility>

#include "base/values/json_string_escaping.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/csp/csp_directive.h"
#include "engine/html/csp/csp_directive_type.h"
#include "runtime_base/loader/resource_digest.h"

namespace engine {
namespace {

std::string Utf8(const RefString& text) { return RefStringToUtf8(text); }

RefString EngineText(const std::string& text) {
  RefString made;
  MakeRefStringFromUtf8(&made, text.data(), text.size());
  return made;
}

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// For "  ab " the loops stop at 2 and 4, which gives "ab"; text of white space alone makes begin
// meet end and gives an empty string.
std::string StripAsciiSpace(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsAsciiSpace(text[begin])) ++begin;
  while (end > begin && IsAsciiSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Only the text is lowered, so the needle must be given in lower case: a needle "nonce" finds
// "NoNce", but one with a capital letter would match nothing.
bool ContainsIgnoringAsciiCase(const std::string& text, std::string_view needle) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  if (needle.size() > text.size()) return false;
  for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < needle.size() && lower(text[i + j]) == needle[j]) ++j;
    if (j == needle.size()) return true;
  }
  return false;
}

// The digests an inline hash check tries, in order.
struct HashAlgorithm {
  // The bit for this algorithm in the hash masks and in CspHashValue.
  uint8_t bit;
  // The same algorithm as ComputeResourceDigest knows it.
  int32_t digest;
};
constexpr HashAlgorithm kHashAlgorithms[] = {
    {kCspHashSha256, runtime_base::kResourceDigestSha256},
    {kCspHashSha384, runtime_base::kResourceDigestSha384},
    {kCspHashSha512, runtime_base::kResourceDigestSha512},
};

// Scheme exemptions (embedder configuration).
std::vector<std::pair<std::string, int32_t>>& ExemptSchemes() {
  // The vector is allocated once and never freed, so no destructor runs for it at exit and a late
  // caller still finds it.
  static auto* const schemes = new std::vector<std::pair<std::string, int32_t>>();
  return *schemes;
}

// While one of these two callbacks is null its step is left out: no event is made, or no report is
// sent.
CspViolationEventMaker g_event_maker = nullptr;
CspReportSender g_report_sender = nullptr;

constexpr char kPolicyNote[] = "The Content Security Policy ";
constexpr char kInlineScriptRefusal[] = "The inline script was not run";
constexpr char kInlineStyleRefusal[] = "The inline style was not applied";
constexpr char kEventHandlerRefusal[] = "The inline event handler was not run";
constexpr char kScriptUrlRefusal[] = "The script of a javascript: URL was not run";
// Event handlers and script URLs have no digest computed for them, so their checks pass this text
// where inline scripts and styles pass their real hash text.
constexpr char kNoHashText[] = "sha256-...";
constexpr char kInlineBlockedUri[] = "inline";
constexpr char kEvalBlockedUri[] = "eval";
constexpr char kEnforceText[] = "enforce";
constexpr char kReportText[] = "report";
// Counted in UTF-16 units, after the white space at both ends is removed.
constexpr size_t kSampleLength = 40;

// Usage counts of the nonce scan and of exempt-scheme scripts.
constexpr uint16_t kNonceUsableFeature = 1540;
constexpr uint16_t kNonceUnusableFeature = 1541;
constexpr uint16_t kExemptParserInsertedScriptFeature = 1666;
constexpr uint16_t kExemptInsertedScriptFeature = 1667;
constexpr uint16_t kWorkerCheckFeature = 257;
constexpr uint16_t kWorkerAllowedScriptRefusedFeature = 258;

bool IsWebScheme(const runtime_base::ParsedUrl& url) {
  return url.SchemeIs("http") || url.SchemeIs("https");
}

// A unique origin, and a URL for which no origin can be made, count as different from everything.
bool SameOrigin(const runtime_base::SecurityOrigin& origin, const runtime_base::ParsedUrl& url) {
  base::RefPtr<runtime_base::SecurityOrigin> other = runtime_base::SecurityOrigin::ForUrl(url);
  return !origin.IsUnique() && other != nullptr && origin.IsSameSchemeHostPort(*other);
}

// `first` is shared by the calls that write one object: it holds back the comma before the first
// member and is cleared for those that follow.
void AppendMember(std::string* out, const char* key, const RefString& value, bool* first) {
  if (!*first) out->push_back(',');
  *first = false;
  (void)base::EscapeJsonString(base::StringSpan(key), true, out);
  out->push_back(':');
  std::string text = Utf8(value);
  (void)base::EscapeJsonString(base::StringSpan(text), true, out);
}

void AppendNumber(std::string* out, const char* key, int64_t value, bool* first) {
  if (!*first) out->push_back(',');
  *first = false;
  (void)base::EscapeJsonString(base::StringSpan(key), true, out);
  out->push_back(':');
  out->append(std::to_string(value));
}

}  // namespace

// Directive kinds.
// ---------------------------------------------------------------------------------

const char* CspDirectiveNameOfKind(CspDirectiveKind kind) {
  // The bounds keep an out-of-range kind away from DirectiveTypeName; such a kind gives an empty
  // name, not a null pointer.
  if (kind < kCspBaseUri || kind > kCspWorkerSrc) return "";
  return DirectiveTypeName(kind);
}

// Compares with the name of each kind in turn, ignoring ASCII case. Only the given name is
// lowered, so this relies on DirectiveTypeName giving lower-case names: "IMG-SRC" is compared as
// "img-src". The length test comes first so that known[i] stays in range.
CspDirectiveKind CspDirectiveKindOfName(std::string_view name) {
  for (CspDirectiveKind kind = kCspBaseUri; kind <= kCspWorkerSrc; ++kind) {
    std::string_view known = DirectiveTypeName(kind);
    if (known.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) {
      char c = name[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      same = c == known[i];
    }
    if (same) return kind;
  }
  return kCspNoDirective;
}

// Schemes.
// -----------------------------------------------------------------------------------------

bool IsSchemeExemptFromPolicy(const runtime_base::ParsedUrl& url, int32_t area) {
  std::string scheme = url.scheme();
  // A blob or filesystem URL with an opaque path carries another URL as its path, so the inner
  // scheme decides: a blob URL whose path starts with "https:" is looked up as https.
  if ((url.SchemeIs("blob") || url.SchemeIs("filesystem")) && url.has_opaque_path()) {
    scheme = runtime_base::ParsedUrl(url.path()).scheme();
  }
  // A URL without a scheme is never exempt, whatever has been registered.
  if (scheme.empty()) return false;
  for (const auto& [exempt, exempt_area] : ExemptSchemes()) {
    // An entry for everywhere counts in each area, but an entry for one area, such as images, does
    // not answer a question about everywhere.
    if (exempt == scheme && (exempt_area == kCspExemptEverywhere || exempt_area == area)) {
      return true;
    }
  }
  return false;
}

void RegisterSchemeExemptFromPolicy(const std::string& scheme, int32_t area) {
  // Entries are appended without a search for earlier ones, so a scheme can be listed several
  // times, once for each area it is exempt in.
  ExemptSchemes().emplace_back(scheme, area);
}

void ClearSchemesExemptFromPolicy() { ExemptSchemes().clear(); }

CspSwitches& CspRuntimeSwitches() {
  static CspSwitches switches;
  return switches;
}

void SetCspViolationEventMaker(CspViolationEventMaker maker) { g_event_maker = maker; }
void SetCspReportSender(CspReportSender sender) { g_report_sender = sender; }

CspResponseHeaders CspHeadersFromFields(
    const std::vector<std::pair<std::string, std::string>>& fields) {
  CspResponseHeaders headers;
  // Both sides are lowered, since the wanted names are written with capitals and header names are
  // not case-sensitive.
  auto named = [](const std::string& name, std::string_view wanted) {
    if (name.size() != wanted.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      char c = name[i];
      char w = wanted[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (w >= 'A' && w <= 'Z') w = static_cast<char>(w + 32);
      if (c != w) return false;
    }
    return true;
  };
  // Repeated fields are joined with a comma, the character at which ParseHeaderValue cuts, so two
  // enforced fields "a" and "b" become "a,b" and end up as two lists, not as one.
  auto join = [](std::string* to, const std::string& value) {
    if (!to->empty()) *to += ',';
    *to += value;
  };
  for (const auto& [name, value] : fields) {
    if (named(name, "Content-Security-Policy")) join(&headers.enforced, value);
    if (named(name, "Content-Security-Policy-Report-Only")) join(&headers.report_only, value);
  }
  return headers;
}

// Making and binding.
// ------------------------------------------------------------------------------

ContentSecurityPolicy* ContentSecurityPolicy::For(Document& document) {
  // The delivered policy may be bound to another document, so it is returned only when it is bound
  // to this one. Otherwise a new policy is made and stored as the delivered one, and the next call
  // for the same document returns that.
  DeliveredSecurityPolicy* delivered = document.policy().delivered();
  ContentSecurityPolicy* shared = static_cast<ContentSecurityPolicy*>(delivered);
  if (shared != nullptr && shared->document_ == &document) return shared;
  auto* policy = Create();
  // Binding comes before the copying, so that the sandbox flags and the insecure request policy of
  // the copied lists reach the document as each list is added.
  policy->BindToDocument(&document);
  // A document of a local scheme enforces its parent's lists; its own come on top.
  if (shared != nullptr) {
    for (CspDirectiveList* list : shared->lists_) {
      // Each list is parsed again from its text instead of being shared, because a list is created
      // for one particular policy. Its disposition and source go along, since both change how it
      // is judged.
      policy->AddPoliciesFromHeaderValue(list->header(),
                                         static_cast<CspDisposition>(list->header_type()),
                                         static_cast<CspHeaderSource>(list->header_source()));
    }
  }
  document.policy().set_delivered(policy);
  return policy;
}

ContentSecurityPolicy* ContentSecurityPolicy::Create() {
  return MakeGarbageCollected<ContentSecurityPolicy>();
}

ContentSecurityPolicy::ContentSecurityPolicy() = default;
ContentSecurityPolicy::~ContentSecurityPolicy() = default;

// The garbage-collected members must be traced here; one left out could be collected while the
// policy still points to it.
void ContentSecurityPolicy::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(document_);
  TraceGcElement(tracer, self_source_);
  TracePolicyDirectiveChain(tracer);
}

void ContentSecurityPolicy::TracePolicyDirectiveChain(runtime_base::GcTracer* tracer) const {
  TraceVectorMember(lists_, tracer);
}

void ContentSecurityPolicy::MarkAndTrace(runtime_base::GcTracer* tracer) const {
  TraceGcElement(tracer, static_cast<const CspPolicyHooks*>(this));
}

void ContentSecurityPolicy::BindToDocument(Document* document) {
  document_ = document;
  // Null is accepted and leaves the policy unbound, so messages are queued again from then on.
  if (document == nullptr) return;
  SetSelfFromOrigin(document->origin());
  // What was logged before there was a console goes to it now, oldest first.
  std::vector<ConsoleMessage> pending = std::move(pending_);
  // The queue was moved out above; clear() brings it back to a known empty state, which a
  // moved-from vector does not promise.
  pending_.clear();
  for (ConsoleMessage& message : pending) document->AddConsoleMessage(std::move(message));
}

// Keeps 'self' in two forms: the scheme alone, which SelfProtocolMatches compares, and a full
// source with scheme, host and port. A unique origin keeps the first but gets no source, and the
// null assignment drops the source of an earlier origin.
void ContentSecurityPolicy::SetSelfFromOrigin(const runtime_base::SecurityOrigin& origin) {
  MakeRefString(&self_protocol_, origin.scheme().c_str());
  self_source_ = nullptr;
  if (origin.IsUnique() || origin.scheme().empty()) return;
  self_source_ = AllocateCspSource();
  // The origin is written out and parsed again so that CspUrlPort can read its port.
  runtime_base::ParsedUrl self_url(origin.ToString());
  self_source_->Fill(this, self_protocol_, EngineText(origin.host()), CspUrlPort(self_url),
                     RefString(), 0, 0);
}

void ContentSecurityPolicy::SetSelfFromUrl(const runtime_base::ParsedUrl& url) {
  base::RefPtr<runtime_base::SecurityOrigin> origin = runtime_base::SecurityOrigin::ForUrl(url);
  // If no origin can be made from the URL, the earlier 'self' stays as it was.
  if (origin != nullptr) SetSelfFromOrigin(*origin);
}

bool ContentSecurityPolicy::SelfProtocolMatches(std::string_view protocol) const {
  return EqualsIgnoringAsciiCase(self_protocol_, protocol);
}

// Intake.
// ------------------------------------------------------------------------------------------

void ContentSecurityPolicy::AddPoliciesFromResponseHeaders(const CspResponseHeaders& headers) {
  if (!headers.enforced.empty()) {
    AddPoliciesFromHeaderValue(EngineText(headers.enforced), kCspEnforce, kCspResponseHeader);
  }
  if (!headers.report_only.empty()) {
    AddPoliciesFromHeaderValue(EngineText(headers.report_only), kCspReportOnly, kCspResponseHeader);
  }
}

void ContentSecurityPolicy::AddPoliciesFromHeaderList(const std::vector<CspHeaderEntry>& list) {
  for (const CspHeaderEntry& entry : list) {
    AddPoliciesFromHeaderValue(entry.text, entry.disposition, entry.source);
  }
}

// Parses the text into lists and then hands their combined effects to the bound document. Without
// a document it stops after the parsing.
void ContentSecurityPolicy::AddPoliciesFromHeaderValue(const RefString& text,
                                                       CspDisposition disposition,
                                                       CspHeaderSource source) {
  ParseHeaderValue(text, disposition, source);
  if (document_ == nullptr) return;
  if (effects().sandbox_flags != 0) {
    document_->EnforceSandboxFlags(static_cast<uint32_t>(effects().sandbox_flags));
  }
  // The bits are added to those the document already has, so a later header can tighten the
  // setting but cannot clear what an earlier one set.
  document_->SetInsecureRequestPolicy(document_->insecure_request_policy() |
                                      effects().insecure_request_policy);
}

void ContentSecurityPolicy::ParseHeaderValue(const RefString& text, CspDisposition disposition,
                                             CspHeaderSource source) {
  // A report-only policy is not accepted from a meta element: it is logged and adds no list.
  if (source == kCspMetaElement && disposition == kCspReportOnly) {
    WarnReportOnlyInMeta(text);
    return;
  }
  std::u16string units = CspWidenText(text);
  if (units.empty()) return;
  const char16_t* position = units.data();
  const char16_t* end = units.data() + units.size();
  // Makes one list for each part between commas. For "a,b" the first part is [0, 1) and the next
  // pass starts at 2. A comma at the very end adds no list, because position then equals end; two
  // commas in a row do give a list for the empty part between them.
  while (position < end) {
    const char16_t* chunk_end = position;
    while (chunk_end < end && *chunk_end != ',') ++chunk_end;
    CspDirectiveList* list =
        CspDirectiveList::Create(this, position, chunk_end, disposition, source);
    const CspSourceList* scripts = list->OperativeDirective(kCspScriptSrc);
    // Keeps the message of the first list that forbids eval and has one; later lists do not
    // replace it.
    if (scripts != nullptr && !scripts->allow_eval() && eval_disabled_message_.IsNull()) {
      eval_disabled_message_ = list->eval_disabled_message();
    }
    lists_.Append(list);
    position = chunk_end;
    // Steps over the comma, but not past the end when the last part had none after it.
    if (position < end) ++position;
  }
}

std::vector<std::pair<RefString, CspDisposition>> ContentSecurityPolicy::HeaderList() const {
  std::vector<std::pair<RefString, CspDisposition>> out;
  for (const CspDirectiveList* list : lists_) {
    out.emplace_back(list->header(), static_cast<CspDisposition>(list->header_type()));
  }
  return out;
}

std::vector<CspExportedPolicy> ContentSecurityPolicy::CopyPoliciesToClient() const {
  std::vector<CspExportedPolicy> out;
  for (const CspDirectiveList* list : lists_) {
    // The element is made first and filled in place, so no finished policy has to be moved into
    // the vector.
    out.emplace_back();
    list->ExportForEmbedder(&out.back());
  }
  return out;
}

// Console.
// -----------------------------------------------------------------------------------------

void ContentSecurityPolicy::LogMessage(const std::string& text, int32_t level) {
  ConsoleMessage message;
  message.source = kConsoleSourceSecurity;
  message.level = level;
  message.text = text;
  AddConsoleMessage(std::move(message));
}

void ContentSecurityPolicy::LogConsoleMessage(ConsoleMessage message, Document* frame_document) {
  // The frame's document gets the message when one is given; otherwise it takes the policy's own
  // path, where it may have to wait in pending_.
  if (frame_document != nullptr) {
    frame_document->AddConsoleMessage(std::move(message));
    return;
  }
  AddConsoleMessage(std::move(message));
}

void ContentSecurityPolicy::LogToConsole(const std::string& text, ConsoleLevel level) {
  LogMessage(text, static_cast<int32_t>(level));
}

void ContentSecurityPolicy::AddConsoleMessage(ConsoleMessage message) {
  if (document_ == nullptr) {
    pending_.push_back(std::move(message));
    return;
  }
  document_->AddConsoleMessage(std::move(message));
}

void ContentSecurityPolicy::CountFeatureUse(uint16_t feature) {
  // Unlike console messages, counts made without a document are dropped and not queued.
  if (document_ != nullptr) document_->CountFeatureUse(feature);
}

runtime_base::ParsedUrl ContentSecurityPolicy::FallbackUrl() const {
  return document_ != nullptr ? runtime_base::ParsedUrl(document_->url())
                              : runtime_base::ParsedUrl();
}

bool ContentSecurityPolicy::IsMainWorldExempt(Document* document) {
  // Isolated worlds with policies of their own are judged by the frame's script controller
  // (it skips the document's checks while such a script runs); the document itself never is.
  (void)document;
  return false;
}

// Nonces and inline content.
// -----------------------------------------------------------------------

bool ContentSecurityPolicy::IsNonceUsableOnElement(Element& element) {
  // Only a "nonce" attribute without a namespace counts. An element that has none is refused here,
  // before a usage is counted.
  bool has_nonce = false;
  for (uint32_t i = 0; i < element.AttributeCount() && !has_nonce; ++i) {
    const AttributeEntry& entry = element.AttributeAt(i);
    has_nonce = entry.name->namespace_uri().IsNull() &&
                entry.name->local_name().string().EqualsCString("nonce");
  }
  if (!has_nonce) return false;
  // All attributes, the nonce among them, are searched for the start of a script or style tag.
  // Such text hints that an unclosed tag earlier in the page has swallowed this one, so the nonce
  // may belong to other markup and is not honoured. Case is ignored, and one hit in a name or a
  // value is enough.
  bool usable = true;
  for (uint32_t i = 0; i < element.AttributeCount() && usable; ++i) {
    const AttributeEntry& entry = element.AttributeAt(i);
    std::string name = Utf8(entry.name->local_name().string());
    std::string value = Utf8(entry.value);
    usable =
        !ContainsIgnoringAsciiCase(name, "<script") && !ContainsIgnoringAsciiCase(name, "<style") &&
        !ContainsIgnoringAsciiCase(value, "<script") && !ContainsIgnoringAsciiCase(value, "<style");
  }
  CountFeatureUse(usable ? kNonceUsableFeature : kNonceUnusableFeature);
  return usable;
}

// Asks the lists one by one and refuses if one of them refuses. A list is satisfied at once if it
// knows the nonce, or if another script inserted this one and the list permits that; after that
// its inline rules decide. The loop goes on after a refusal so that later lists can report too.
// With one list that knows the nonce and a second that forbids inline scripts, the result is
// false.
bool ContentSecurityPolicy::CheckInlineScript(Element* element, const std::string& context_url,
                                              const std::string& nonce, int32_t line,
                                              const RefString& content, ReportingMode reporting,
                                              ParserInsertion insertion) {
  const std::string stripped = StripAsciiSpace(nonce);
  RefString hash_text;
  bool allowed = true;
  for (const CspDirectiveList* list : lists_) {
    const CspSourceList* directive = list->OperativeDirective(kCspScriptSrc);
    // White space around the nonce is removed first, and an empty nonce is never looked up, so an
    // element without one cannot match a list.
    if (directive != nullptr && !stripped.empty() &&
        directive->nonces().Contains(EngineText(stripped).record())) {
      continue;
    }
    // A script a script inserted inherits the trust of 'strict-dynamic'.
    if (element != nullptr && insertion == kNotParserInserted &&
        (directive == nullptr || directive->allow_dynamic())) {
      continue;
    }
    if (directive == nullptr) continue;
    // When reporting, the list decides and reports in one call; the silent path asks the directive
    // alone and leaves no trace.
    if (reporting == kReportViolations) {
      // The digest is the same for all lists, so it is computed once, and only if a list gets this
      // far.
      if (hash_text.IsNull()) hash_text = InlineContentDigestText(content);
      if (!list->CheckInlineAndReportViolation(directive, kInlineScriptRefusal, element, content,
                                               context_url, line, true, hash_text)) {
        allowed = false;
      }
    } else if (!directive->AllowsAllInline()) {
      allowed = false;
    }
  }
  return allowed;
}

// Works like CheckInlineScript, but has no rule for elements inserted by a script and uses the
// reporting path for every list, so it cannot be asked silently.
bool ContentSecurityPolicy::CheckInlineStyle(Element* element, const std::string& context_url,
                                             const std::string& nonce, int32_t line,
                                             const RefString& content) {
  const std::string stripped = StripAsciiSpace(nonce);
  RefString hash_text;
  bool allowed = true;
  for (const CspDirectiveList* list : lists_) {
    const CspSourceList* directive = list->OperativeDirective(kCspStyleSrc);
    if (directive == nullptr) continue;
    // A known nonce satisfies this list only; the other lists are still asked.
    if (!stripped.empty() && directive->nonces().Contains(EngineText(stripped).record())) continue;
    if (hash_text.IsNull()) hash_text = InlineContentDigestText(content);
    if (!list->CheckInlineAndReportViolation(directive, kInlineStyleRefusal, element, content,
                                             context_url, line, false, hash_text)) {
      allowed = false;
    }
  }
  return allowed;
}

// Takes no nonce, since this check is for handlers written as attributes. Hashes are tried by
// AllowInlineEventHandler before it calls this, so a direct caller gets an answer that has not
// considered them.
bool ContentSecurityPolicy::CheckInlineEventHandler(Element* element, const RefString& content,
                                                    const std::string& context_url, int32_t line) {
  bool allowed = true;
  for (const CspDirectiveList* list : lists_) {
    const CspSourceList* directive = list->OperativeDirective(kCspScriptSrc);
    if (directive == nullptr) continue;
    if (!list->CheckInlineAndReportViolation(directive, kEventHandlerRefusal, element, content,
                                             context_url, line, true, EngineText(kNoHashText))) {
      allowed = false;
    }
  }
  return allowed;
}

bool ContentSecurityPolicy::CheckScriptUrl(Element* element, const RefString& content,
                                           const std::string& context_url, int32_t line,
                                           ReportingMode reporting) {
  bool allowed = true;
  for (const CspDirectiveList* list : lists_) {
    const CspSourceList* directive = list->OperativeDirective(kCspScriptSrc);
    if (directive == nullptr) continue;
    if (reporting == kReportViolations) {
      if (!list->CheckInlineAndReportViolation(directive, kScriptUrlRefusal, element, content,
                                               context_url, line, true, EngineText(kNoHashText))) {
        allowed = false;
      }
      continue;
    }
    // The silent answer is worked out here from the directive. Its allow_inline() counts only
    // while it has no nonce and no hash, and in script-src allow_dynamic() turns it off as well.
    // So a directive that allows inline content but also lists one nonce refuses, and the same
    // directive without the nonce allows.
    int32_t kind = directive->directive_type();
    bool inline_ok = (kind == kCspDefaultSrc || kind == kCspScriptSrc || kind == kCspStyleSrc) &&
                     directive->allow_inline() && directive->nonces().size() == 0 &&
                     directive->hash_algorithms_used() == 0 &&
                     !(kind == kCspScriptSrc && directive->allow_dynamic());
    if (!inline_ok) allowed = false;
  }
  return allowed;
}

namespace {

// Whether every list accepts one of the digests of `content` under `mask`; `operative` picks
// each list's directive and `accepts` decides a list that has one.
template <typename Operative, typename Accepts>
bool AnyDigestAcceptedByAll(const GcHeapVector<CspDirectiveList*>& lists, const RefString& content,
                            uint8_t mask, Operative operative, Accepts accepts) {
  // With no hash in use there is nothing to compare. False only means that hashes did not settle
  // the question; the callers then go on to the check list by list.
  if (mask == 0) return false;
  const std::string bytes = Utf8(content);
  // One and the same digest must suit every list, so the lists are walked inside the loop over the
  // algorithms. With the SHA-256 and SHA-512 bits set, SHA-384 is never computed, and SHA-512 is
  // tried only if SHA-256 did not satisfy all lists.
  for (const HashAlgorithm& algorithm : kHashAlgorithms) {
    if ((mask & algorithm.bit) == 0) continue;
    std::vector<uint8_t> digest;
    // A digest that cannot be computed is passed over; the next algorithm may still succeed.
    if (!runtime_base::ComputeResourceDigest(algorithm.digest, bytes.data(), bytes.size(),
                                             &digest)) {
      continue;
    }
    CspHashValue value =
        CspHashValue::Make(algorithm.bit, digest.data(), static_cast<uint32_t>(digest.size()));
    bool all = true;
    for (const CspDirectiveList* list : lists) {
      const CspSourceList* directive = operative(list);
      // `directive` may be null here, so `accepts` has to deal with a list that has no rule.
      if (!accepts(list, directive, value)) {
        all = false;
        break;
      }
    }
    if (all) return true;
  }
  return false;
}

}  // namespace

// `inline_type` is 1 for event handler attributes and 0 for script elements. Hashes count for
// attributes only if the runtime switch is on and the list's directive allows them; with the
// switch off, an attribute is refused whatever its digest.
bool ContentSecurityPolicy::CheckInlineScriptHash(const RefString& content, int32_t inline_type,
                                                  uint8_t mask) const {
  const bool attributes_hashable = CspRuntimeSwitches().nonce_hiding_and_hashed_attributes;
  return AnyDigestAcceptedByAll(
      lists_, content, mask,
      [](const CspDirectiveList* list) { return list->OperativeDirective(kCspScriptSrc); },
      [&](const CspDirectiveList*, const CspSourceList* directive, const CspHashValue& value) {
        if (inline_type == 1 && (!attributes_hashable ||
                                 (directive != nullptr && !directive->allow_hashed_attributes()))) {
          return false;
        }
        // A list without an operative script directive sets no rule for scripts, so it accepts any
        // digest.
        return directive == nullptr || directive->hashes().Contains(value);
      });
}

bool ContentSecurityPolicy::CheckInlineStyleHash(const RefString& content, uint8_t mask) const {
  return AnyDigestAcceptedByAll(
      lists_, content, mask,
      [](const CspDirectiveList* list) { return list->OperativeDirective(kCspStyleSrc); },
      [](const CspDirectiveList*, const CspSourceList* directive, const CspHashValue& value) {
        return directive == nullptr || directive->hashes().Contains(value);
      });
}

// Plug-ins, embedding, subsumption.
// ----------------------------------------------------------------

bool ContentSecurityPolicy::CheckPluginType(const RefString& type, const RefString& type_attribute,
                                            const runtime_base::ParsedUrl& url) {
  const std::string prefix = "The plug-in content of '" + url.text() + "' was refused";
  // Stops at the first list that refuses, so unlike in the inline checks the later lists are not
  // asked and report nothing.
  for (const CspDirectiveList* list : lists_) {
    if (!list->CheckMediaTypeAndReportViolation(list->plugin_types(), type, type_attribute,
                                                prefix)) {
      return false;
    }
  }
  return true;
}

bool ContentSecurityPolicy::CheckPluginTypeForDocument(Document& document, const RefString& type,
                                                       const RefString& type_attribute,
                                                       const runtime_base::ParsedUrl& url,
                                                       bool plugin_document) {
  auto* own = static_cast<ContentSecurityPolicy*>(document.policy().delivered());
  // The document's own policy comes first; if it refuses, the parent is not asked.
  if (own != nullptr && !own->CheckPluginType(type, type_attribute, url)) return false;
  if (!plugin_document) return true;
  // For a plug-in document the parent's policy must agree as well. A missing parent, or a document
  // that is given as its own parent, ends the check with consent.
  Document* parent = document.ParentDocument();
  if (parent == nullptr || parent == &document) return true;
  auto* parents = static_cast<ContentSecurityPolicy*>(parent->policy().delivered());
  return parents == nullptr || parents->CheckPluginType(type, type_attribute, url);
}

bool ContentSecurityPolicy::AcceptsEmbedderPolicy(const runtime_base::ParsedUrl& response_url,
                                                  const std::string& allow_header_value,
                                                  const runtime_base::SecurityOrigin& parent) {
  // Consent is taken for granted for an empty URL, for the four schemes below and for a response
  // of the parent's own origin. Only after that does the header decide: "*" consents to any
  // parent, and another value must be a URL of the same origin as the parent.
  if (response_url.is_empty()) return true;
  for (const char* scheme : {"about", "blob", "data", "filesystem"}) {
    if (response_url.SchemeIs(scheme)) return true;
  }
  if (SameOrigin(parent, response_url)) return true;
  const std::string value = StripAsciiSpace(allow_header_value);
  if (value == "*") return true;
  runtime_base::ParsedUrl allowed(value);
  // Text that does not parse as a URL with an authority, such as a bare host name, is a refusal.
  if (!allowed.is_valid() || !allowed.has_authority()) return false;
  return SameOrigin(parent, allowed);
}

// A policy without lists demands nothing and so covers any other. Otherwise this side must have
// exactly one list, and the other side at least one. Report-only lists of the other side are left
// out: with three lists there, one of them report-only, the single list here is compared with the
// two enforced ones.
bool ContentSecurityPolicy::Subsumes(const ContentSecurityPolicy& other) const {
  if (lists_.size() == 0) return true;
  if (other.lists_.size() == 0 || lists_.size() > 1) return false;
  std::vector<const CspDirectiveList*> enforced;
  for (const CspDirectiveList* list : other.lists_) {
    if (!list->IsReportOnly()) enforced.push_back(list);
  }
  const CspDirectiveList* only = *lists_.begin();
  return only->Subsumes(enforced);
}

// Requests.
// ----------------------------------------------------------------------------------------

namespace {

// One row of the request table: every list's directive of `kind` (or, with `fallback`, its
// default directive) decides; a list with neither allows. Every list is asked.
bool CheckDirectiveRow(const CspListVector& lists, CspDirectiveKind kind, bool fallback,
                       const runtime_base::ParsedUrl& url, RedirectState redirect,
                       ReportingMode reporting) {
  // Schemes exempt everywhere pass before a list is asked, so they cannot cause a report either.
  if (IsSchemeExemptFromPolicy(url, kCspExemptEverywhere)) return true;
  bool allowed = true;
  for (const CspDirectiveList* list : lists) {
    const CspSourceList* directive = list->SourceListMember(kind);
    // The exact directive goes first. If an img-src check finds none in the list, the list's
    // default-src decides, but the list is still told the kind that was asked for.
    if (directive == nullptr && fallback) directive = list->SourceListMember(kCspDefaultSrc);
    if (directive == nullptr) continue;
    bool ok = reporting == kReportViolations
                  ? list->CheckSourceAndReportViolation(directive, url, kind, redirect)
                  : list->CheckSource(directive, url, redirect, kind);
    if (!ok) allowed = false;
  }
  return allowed;
}

// The AND of `check` over every list, after the exemption of every area.
template <typename Check>
bool EveryList(const CspListVector& lists, const runtime_base::ParsedUrl& url, Check check) {
  if (IsSchemeExemptFromPolicy(url, kCspExemptEverywhere)) return true;
  bool allowed = true;
  for (const CspDirectiveList* list : lists) {
    // There is no early exit: `check` may report, and each list must get the chance to.
    if (!check(list)) allowed = false;
  }
  return allowed;
}

}  // namespace

bool CheckMediaFromSource(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                          RedirectState redirect, ReportingMode reporting) {
  return CheckDirectiveRow(lists, kCspMediaSrc, true, url, redirect, reporting);
}

bool CheckConnectInLists(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                         RedirectState redirect, ReportingMode reporting) {
  return CheckDirectiveRow(lists, kCspConnectSrc, true, url, redirect, reporting);
}

// Objects, frames, workers and styles are left to a method of the list itself instead of the
// directive table, so which directive applies is decided there.
bool CheckObjectFromSource(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                           RedirectState redirect, ReportingMode reporting) {
  return EveryList(lists, url, [&](const CspDirectiveList* list) {
    return list->AllowObjectFromSource(url, redirect, reporting);
  });
}

bool CheckImageInLists(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                       RedirectState redirect, ReportingMode reporting) {
  return CheckDirectiveRow(lists, kCspImgSrc, true, url, redirect, reporting);
}

bool CheckFontFromSource(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                         RedirectState redirect, ReportingMode reporting) {
  return CheckDirectiveRow(lists, kCspFontSrc, true, url, redirect, reporting);
}

// The one row without a fallback: a list that has no form-action directive allows any form target,
// even if it has a default-src.
bool CheckFormAction(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                     RedirectState redirect, ReportingMode reporting) {
  return CheckDirectiveRow(lists, kCspFormAction, false, url, redirect, reporting);
}

bool CheckFrameFromSource(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                          RedirectState redirect, ReportingMode reporting) {
  return EveryList(lists, url, [&](const CspDirectiveList* list) {
    return list->AllowFrameFromSource(url, redirect, reporting);
  });
}

bool CheckManifestFromSource(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                             RedirectState redirect, ReportingMode reporting) {
  return CheckDirectiveRow(lists, kCspManifestSrc, true, url, redirect, reporting);
}

bool CheckWorkerInLists(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                        RedirectState redirect, ReportingMode reporting) {
  return EveryList(lists, url, [&](const CspDirectiveList* list) {
    return list->AllowWorkerFromSource(url, redirect, reporting);
  });
}

bool CheckStyleFromSource(const CspListVector& lists, const runtime_base::ParsedUrl& url,
                          const std::string& nonce, RedirectState redirect,
                          ReportingMode reporting) {
  const RefString nonce_text = EngineText(nonce);
  return EveryList(lists, url, [&](const CspDirectiveList* list) {
    return list->AllowStyleFromSource(url, nonce_text, redirect, reporting);
  });
}

bool ContentSecurityPolicy::CheckRequest(FetchRequestContext kind,
                                         const runtime_base::ParsedUrl& url,
                                         const std::string& nonce,
                                         const IntegrityMetadataSet& integrity,
                                         ParserInsertion insertion, RedirectState redirect,
                                         ReportingMode reporting) {
  // A request without integrity metadata must first pass the rule that may require it. A refusal
  // there ends the check before the source lists are asked, so they do not report the same request
  // again.
  if (integrity.empty() && !CheckRequestWithoutIntegrity(kind, url, redirect, reporting)) {
    return false;
  }
  // Groups the kinds of request by the directive that governs them: beacons, event sources and
  // fetches, for instance, all answer to connect-src. A kind not named here is allowed.
  switch (kind) {
    case kFetchAudio:
    case kFetchTrack:
    case kFetchVideo:
      return CheckMediaFromSource(lists_, url, redirect, reporting);
    case kFetchBeacon:
    case kFetchEventSource:
    case kFetchFetch:
    case kFetchSubresource:
    case kFetchXmlHttpRequest:
      return CheckConnectInLists(lists_, url, redirect, reporting);
    case kFetchEmbed:
    case kFetchObject:
      return CheckObjectFromSource(lists_, url, redirect, reporting);
    case kFetchFavicon:
    case kFetchImage:
    case kFetchImageSet:
      // Goes through the member and not straight to CheckImageInLists, because the member also
      // honours schemes that are exempt for images alone.
      return CheckImageFromSource(url, redirect, reporting);
    case kFetchFont:
      return CheckFontFromSource(lists_, url, redirect, reporting);
    case kFetchForm:
      return CheckFormAction(lists_, url, redirect, reporting);
    case kFetchFrame:
    case kFetchIframe:
      return CheckFrameFromSource(lists_, url, redirect, reporting);
    case kFetchImport:
    case kFetchScript:
    case kFetchXslt:
      return CheckScriptFromSource(url, nonce, integrity, insertion, redirect, reporting);
    case kFetchManifest:
      return CheckManifestFromSource(lists_, url, redirect, reporting);
    case kFetchServiceWorker:
    case kFetchSharedWorker:
    case kFetchWorker:
      return CheckWorkerFromSource(url, redirect, reporting);
    case kFetchStyle:
      if (IsSchemeExemptFromPolicy(url, kCspExemptStyleSheets)) return true;
      return CheckStyleFromSource(lists_, url, nonce, redirect, reporting);
    default:
      return true;
  }
}

bool ContentSecurityPolicy::CheckRequestWithoutIntegrity(FetchRequestContext kind,
                                                         const runtime_base::ParsedUrl& url,
                                                         RedirectState redirect,
                                                         ReportingMode reporting) {
  // The kinds covered by the script bit of request_integrity(). Style sheets have a bit of their
  // own, so a list can demand integrity for one and not for the other.
  const bool script_like = kind == kFetchImport || kind == kFetchScript ||
                           kind == kFetchServiceWorker || kind == kFetchSharedWorker ||
                           kind == kFetchWorker;
  for (const CspDirectiveList* list : lists_) {
    if (reporting == kReportViolations) {
      if (!list->CheckRequestWithoutIntegrityAndReportViolation(kind, url, redirect)) return false;
      continue;
    }
    // Report-only lists never block, so the silent path, which has nothing to report, passes over
    // them.
    if (list->IsReportOnly()) continue;
    if ((script_like && (list->request_integrity() & kCspRequireSriForScript) != 0) ||
        (kind == kFetchStyle && (list->request_integrity() & kCspRequireSriForStyle) != 0)) {
      return false;
    }
  }
  return true;
}

bool ContentSecurityPolicy::CheckScriptFromSource(const runtime_base::ParsedUrl& url,
                                                  const std::string& nonce,
                                                  const IntegrityMetadataSet& integrity,
                                                  ParserInsertion insertion, RedirectState redirect,
                                                  ReportingMode reporting) {
  if (IsSchemeExemptFromPolicy(url, kCspExemptEverywhere)) {
    // Counted before the choice below, so the numbers include the scripts that still have to pass
    // the lists.
    CountFeatureUse(insertion == kParserInserted ? kExemptParserInsertedScriptFeature
                                                 : kExemptInsertedScriptFeature);
    // An exempt script passes at once unless the parser inserted it while the switch is on; in
    // that one case the lists are asked as for any other URL.
    if (insertion != kParserInserted || !CspRuntimeSwitches().nonce_hiding_and_hashed_attributes) {
      return true;
    }
  }
  const RefString nonce_text = EngineText(nonce);
  bool allowed = true;
  for (const CspDirectiveList* list : lists_) {
    if (!list->AllowScriptFromSource(url, nonce_text, integrity, insertion, redirect, reporting)) {
      allowed = false;
    }
  }
  return allowed;
}

bool ContentSecurityPolicy::CheckWorkerFromSource(const runtime_base::ParsedUrl& url,
                                                  RedirectState redirect, ReportingMode reporting) {
  // This block only measures and never changes the answer. It counts the worker checks of a
  // document, and among them those where the worker rules allow a URL that the script rules would
  // refuse. It asks with reports suppressed, because the call at the end does the reporting and a
  // violation would otherwise be told twice.
  if (document_ != nullptr) {
    CountFeatureUse(kWorkerCheckFeature);
    bool workers_allowed = true;
    for (const CspDirectiveList* list : lists_) {
      if (!list->AllowWorkerFromSource(url, redirect, kCspSuppressReport)) workers_allowed = false;
    }
    if (workers_allowed && !IsSchemeExemptFromPolicy(url, kCspExemptEverywhere)) {
      for (const CspDirectiveList* list : lists_) {
        const CspSourceList* scripts = list->OperativeDirective(kCspScriptSrc);
        // Lists whose script directive allows dynamic trust are passed over, since
        // 'strict-dynamic' makes their URL sources count for nothing.
        if (scripts == nullptr || scripts->allow_dynamic()) continue;
        if (!list->CheckSource(scripts, url, redirect, kCspScriptSrc)) {
          CountFeatureUse(kWorkerAllowedScriptRefusedFeature);
          // One refusing list is enough, so a check is counted at most once.
          break;
        }
      }
    }
  }
  return CheckWorkerInLists(lists_, url, redirect, reporting);
}

bool ContentSecurityPolicy::CheckImageFromSource(const runtime_base::ParsedUrl& url,
                                                 RedirectState redirect, ReportingMode reporting) {
  if (IsSchemeExemptFromPolicy(url, kCspExemptImages)) return true;
  return CheckImageInLists(lists_, url, redirect, reporting);
}

bool ContentSecurityPolicy::CheckConnectToSource(const runtime_base::ParsedUrl& url,
                                                 RedirectState redirect, ReportingMode reporting) {
  return CheckConnectInLists(lists_, url, redirect, reporting);
}

// No scheme exemption is tested here, unlike in the request checks, and all lists are asked so
// that each can report.
bool ContentSecurityPolicy::CheckBaseUri(const runtime_base::ParsedUrl& url,
                                         ReportingMode reporting) {
  bool allowed = true;
  for (const CspDirectiveList* list : lists_) {
    if (!list->AllowBaseUri(url, kNotRedirected, reporting)) allowed = false;
  }
  return allowed;
}

bool ContentSecurityPolicy::CheckBaseUrlOfDocument(Document& document,
                                                   const runtime_base::ParsedUrl& url) {
  // Reads the delivered policy as it is and does not make one through For; a document without a
  // policy may use any base URL.
  auto* policy = static_cast<ContentSecurityPolicy*>(document.policy().delivered());
  return policy == nullptr || policy->CheckBaseUri(url, kReportViolations);
}

bool ContentSecurityPolicy::CheckFrameAncestors(const CspFrameAncestry* frame,
                                                const runtime_base::ParsedUrl& url) {
  bool allowed = true;
  for (const CspDirectiveList* list : lists_) {
    // A meta element cannot say who may frame the document.
    if (list->header_source() == kCspMetaElement) continue;
    // frame-ancestors does not fall back to default-src, so the directive is read directly, and a
    // list without it lets any page frame the document.
    const CspSourceList* ancestors = list->SourceListMember(kCspFrameAncestors);
    if (ancestors == nullptr) continue;
    if (!list->CheckAncestorsAndReportViolation(ancestors, frame, url)) allowed = false;
  }
  return allowed;
}

void ContentSecurityPolicy::ReportMixedContent(const runtime_base::ParsedUrl& url,
                                               RedirectState redirect) {
  for (const CspDirectiveList* list : lists_) {
    // Makes one report for each list that has the directive, filled in by hand because no source
    // list is involved. Each report carries the endpoints and the header of its own list, so the
    // lists' reports stay apart.
    if (!list->block_all_mixed_content_seen()) continue;
    CspViolationReport report;
    MakeRefString(&report.directive_text, CspDirectiveNameOfKind(kCspBlockAllMixedContent));
    report.effective_type = kCspBlockAllMixedContent;
    report.blocked_url = url.text();
    for (const RefString& endpoint : list->report_endpoints()) {
      report.endpoints.push_back(Utf8(endpoint));
    }
    report.header = list->header();
    report.header_type = list->header_type();
    report.violation_type = kUrlViolation;
    report.redirect_status = redirect;
    ReportViolation(report);
  }
}

// The document's checks.
// ---------------------------------------------------------------------------

bool ContentSecurityPolicy::AllowsEvalSilently() const {
  // Only enforced lists count, as a report-only one cannot stop eval. Nothing is reported, so a
  // caller can ask in advance; AllowEval is the call that reports.
  for (const CspDirectiveList* list : lists_) {
    if (list->IsReportOnly()) continue;
    const CspSourceList* directive = list->OperativeDirective(kCspScriptSrc);
    if (directive != nullptr && !directive->allow_eval()) return false;
  }
  return true;
}

bool ContentSecurityPolicy::ReportsEval() const {
  for (const CspDirectiveList* list : lists_) {
    // The counterpart of AllowsEvalSilently, for report-only lists. Both can be true at once: eval
    // then runs but a list still wants to hear of it.
    if (!list->IsReportOnly()) continue;
    const CspSourceList* directive = list->OperativeDirective(kCspScriptSrc);
    if (directive != nullptr && !directive->allow_eval()) return true;
  }
  return false;
}

std::string ContentSecurityPolicy::EvalDisabledMessage() const {
  for (const CspDirectiveList* list : lists_) {
    // The first enforced list that has a message wins; an empty result means that none has one.
    if (!list->IsReportOnly() && !list->eval_disabled_message().IsNull()) {
      return Utf8(list->eval_disabled_message());
    }
  }
  return std::string();
}

bool ContentSecurityPolicy::AllowEval(const std::string& console_prefix, int32_t exception_status) {
  bool allowed = true;
  for (const CspDirectiveList* list : lists_) {
    // OperativeDirective may give null, and this is passed on untested, so the list's check has to
    // accept a null directive.
    if (!list->CheckEvalAndReportViolation(list->OperativeDirective(kCspScriptSrc), console_prefix,
                                           exception_status)) {
      allowed = false;
    }
  }
  return allowed;
}

bool ContentSecurityPolicy::AllowInlineScript(Element* element, const std::string& nonce,
                                              const RefString& source,
                                              const std::string& context_url, int32_t line,
                                              bool parser_inserted) {
  // Hashes go first: if one digest suits all lists, the script runs and nothing is reported.
  // Otherwise the lists are asked one by one, so a script that satisfies one list by its nonce and
  // another by its inline rules is still allowed.
  if (CheckInlineScriptHash(source, 0, effects().script_hash_algorithms_used)) return true;
  return CheckInlineScript(element, context_url, nonce, line, source, kReportViolations,
                           parser_inserted ? kParserInserted : kNotParserInserted);
}

bool ContentSecurityPolicy::AllowInlineStyle(Element* element, const RefString& source,
                                             const std::string& context_url, int32_t line) {
  // No nonce is passed on below, so through this call a style is allowed only by a hash or by the
  // inline rules of the directives.
  if (CheckInlineStyleHash(source, effects().style_hash_algorithms_used)) return true;
  return CheckInlineStyle(element, context_url, std::string(), line, source);
}

bool ContentSecurityPolicy::AllowScriptFromUrl(const std::string& url, const std::string& nonce,
                                               bool parser_inserted) {
  // The URL is taken as not redirected and as having no integrity metadata; CheckRequest is the
  // entry that takes both.
  return CheckScriptFromSource(runtime_base::ParsedUrl(url), nonce, IntegrityMetadataSet(),
                               parser_inserted ? kParserInserted : kNotParserInserted,
                               kNotRedirected, kReportViolations);
}

bool ContentSecurityPolicy::AllowObjectFromSource(const std::string& url) {
  return engine::CheckObjectFromSource(lists_, runtime_base::ParsedUrl(url), kNotRedirected,
                                       kReportViolations);
}

bool ContentSecurityPolicy::AllowConnectToSource(const std::string& url) {
  return CheckConnectInLists(lists_, runtime_base::ParsedUrl(url), kNotRedirected,
                             kReportViolations);
}

bool ContentSecurityPolicy::AllowPluginTypeForDocument(const std::string& url,
                                                       const std::string& mime_type,
                                                       const std::string& declared_type) {
  const RefString type = EngineText(mime_type);
  const RefString type_attribute = EngineText(declared_type);
  const runtime_base::ParsedUrl resource(url);
  // Without a document this policy judges alone. With one, the policy delivered to the document is
  // asked, which need not be this object.
  if (document_ == nullptr) return CheckPluginType(type, type_attribute, resource);
  return CheckPluginTypeForDocument(*document_, type, type_attribute, resource);
}

bool ContentSecurityPolicy::AllowInlineEventHandler(Element* element, const RefString& source,
                                                    const std::string& context_url, int32_t line) {
  // The 1 marks an attribute, so a matching hash counts only where hashed attributes are allowed.
  if (CheckInlineScriptHash(source, 1, effects().script_hash_algorithms_used)) return true;
  return CheckInlineEventHandler(element, source, context_url, line);
}

bool ContentSecurityPolicy::IsBypassedForCurrentWorld(v8::Isolate* isolate) {
  // The order of the tests matters: a null isolate, or one with no context entered, is turned away
  // before the world flag is read. Any flag other than 0 bypasses the policy.
  return isolate != nullptr && isolate->InContext() && CurrentIsolatedWorldFlag(isolate) != 0;
}

bool ContentSecurityPolicy::AllowJavaScriptUrl(Element* element, const RefString& source,
                                               const std::string& context_url, int32_t line) {
  return CheckScriptUrl(element, source, context_url, line, kReportViolations);
}

// Diagnostics.
// -------------------------------------------------------------------------------------

void ContentSecurityPolicy::WarnReportOnlyInMeta(const RefString& policy_text) {
  // Like the other warnings below, this one goes through LogMessage, so if it is raised before a
  // document is bound it waits for the console.
  LogMessage(std::string(kPolicyNote) + "'" + Utf8(policy_text) +
                 "' was given as report-only by a <meta> element, which cannot give such a "
                 "policy; it is ignored.",
             kConsoleLevelError);
}

void ContentSecurityPolicy::WarnReportOnlyWithoutEndpoints(const RefString& policy_text) {
  LogMessage(std::string(kPolicyNote) + "'" + Utf8(policy_text) +
                 "' is report-only but names no 'report-uri', so it does nothing.",
             kConsoleLevelError);
}

void ContentSecurityPolicy::WarnValueIgnored(const RefString& name, const RefString& value) {
  LogMessage(std::string(kPolicyNote) + "directive '" + Utf8(name) +
                 "' takes no value; the value '" + Utf8(value) + "' is ignored.",
             kConsoleLevelError);
}

void ContentSecurityPolicy::WarnIgnoredInReportOnly(const RefString& name) {
  LogMessage(std::string(kPolicyNote) + "directive '" + Utf8(name) +
                 "' does not apply in a report-only policy.",
             kConsoleLevelError);
}

void ContentSecurityPolicy::WarnIgnoredInMeta(const RefString& name) {
  LogMessage(std::string(kPolicyNote) + "directive '" + Utf8(name) +
                 "' does not apply in a policy given by a <meta> element.",
             kConsoleLevelError);
}

void ContentSecurityPolicy::WarnDuplicateDirective(const RefString& name) {
  LogMessage("The Content Security Policy gives the directive '" + Utf8(name) +
                 "' more than once; only the first counts.",
             kConsoleLevelError);
}

void ContentSecurityPolicy::WarnUnknownDirective(const RefString& name) {
  const std::string text = Utf8(name);
  struct Obsolete {
    const char* name;
    const char* message;
  };
  // Names with advice of their own. They are tried first, so that they do not get the general
  // message for unknown names.
  static constexpr Obsolete kObsolete[] = {
      {"allow",
       "The 'allow' directive is no longer part of content security policies; use "
       "'default-src' instead."},
      {"options",
       "The 'options' directive is no longer part of content security policies; use "
       "'unsafe-inline' and 'unsafe-eval' in 'script-src' instead."},
      {"policy-uri",
       "The 'policy-uri' directive is no longer part of content security policies; "
       "give the policy itself."},
  };
  for (const Obsolete& obsolete : kObsolete) {
    if (EqualsIgnoringAsciiCase(name, obsolete.name)) {
      LogMessage(obsolete.message, kConsoleLevelError);
      return;
    }
  }
  // A name that the table of kinds knows but that still ends up here is switched off, so it gets
  // an information message and not an error.
  if (CspDirectiveKindOfName(text) != kCspNoDirective) {
    LogMessage("The Content Security Policy directive '" + text +
                   "' is not enabled here, so it is ignored.",
               kConsoleLevelInfo);
    return;
  }
  LogMessage("The Content Security Policy has a directive it does not know: '" + text + "'.",
             kConsoleLevelError);
}

void ContentSecurityPolicy::WarnDirectiveAsSourceExpression(const RefString& name,
                                                            const RefString& expression) {
  LogMessage("The Content Security Policy directive '" + Utf8(name) + "' lists '" +
                 Utf8(expression) +
                 "', which is the name of a directive; a semicolon may be missing before it.",
             kConsoleLevelWarning);
}

void ContentSecurityPolicy::WarnInvalidPluginType(const RefString& value) {
  // Null stands for a directive that lists no type at all, as opposed to one bad entry, so the
  // wording differs.
  LogMessage(value.IsNull() ? std::string("The 'plugin-types' directive lists no media type.")
                            : "The 'plugin-types' directive lists '" + Utf8(value) +
                                  "', which is not a media type.",
             kConsoleLevelError);
}

void ContentSecurityPolicy::WarnInvalidDirectiveValue(const RefString& name,
                                                      const RefString& value) {
  LogMessage(std::string(kPolicyNote) + "directive '" + Utf8(name) +
                 "' has a character not allowed in its value '" + Utf8(value) +
                 "', so the directive is skipped.",
             kConsoleLevelError);
}

void ContentSecurityPolicy::WarnInvalidPathCharacter(const RefString& name, const RefString& value,
                                                     char16_t character) {
  // The wording knows two cases, a question mark and anything else, which it calls a fragment, so
  // callers should pass only '?' or '#'. Both fit the cast to char.
  LogMessage("The Content Security Policy directive '" + Utf8(name) + "' lists the path '" +
                 Utf8(value) + "' with '" + static_cast<char>(character) +
                 (character == '?' ? "'; a query is never matched, the path is cut before it."
                                   : "'; a fragment is never matched, the path is cut before it."),
             kConsoleLevelWarning);
}

void ContentSecurityPolicy::WarnInvalidSourceExpression(const RefString& name,
                                                        const RefString& source) {
  std::string text = "The Content Security Policy directive '" + Utf8(name) + "' lists '" +
                     Utf8(source) + "', which is not a source; it is skipped.";
  // 'none' means something only when it stands alone. Beside other sources it is skipped like an
  // unknown one, and this sentence tells the page's author why.
  if (EqualsIgnoringAsciiCase(source, "'none'")) {
    text += " 'none' has no effect beside other sources.";
  }
  LogMessage(text, kConsoleLevelWarning);
}

// The Report methods from here to ReportMissingReportUri only forward to the Warn methods, so the
// wording and the level of each message are kept in one place.
void ContentSecurityPolicy::ReportDirectiveAsSourceExpression(const RefString& directive_name,
                                                              const RefString& source) {
  WarnDirectiveAsSourceExpression(directive_name, source);
}
void ContentSecurityPolicy::ReportInvalidSourceExpression(const RefString& directive_name,
                                                          const RefString& source) {
  WarnInvalidSourceExpression(directive_name, source);
}
void ContentSecurityPolicy::ReportInvalidPathCharacter(const RefString& directive_name,
                                                       const RefString& path, char16_t character) {
  WarnInvalidPathCharacter(directive_name, path, character);
}
void ContentSecurityPolicy::ReportInvalidMediaType(const RefString& entry) {
  WarnInvalidPluginType(entry);
}
void ContentSecurityPolicy::ReportUnsupportedDirective(const RefString& text) {
  WarnUnknownDirective(text);
}
void ContentSecurityPolicy::ReportInvalidDirectiveValue(const RefString& name,
                                                        const RefString& value) {
  WarnInvalidDirectiveValue(name, value);
}
void ContentSecurityPolicy::ReportDuplicateDirective(const RefString& name) {
  WarnDuplicateDirective(name);
}
void ContentSecurityPolicy::ReportInvalidInMeta(const RefString& name) { WarnIgnoredInMeta(name); }
void ContentSecurityPolicy::ReportInvalidInReportOnly(const RefString& name) {
  WarnIgnoredInReportOnly(name);
}
void ContentSecurityPolicy::ReportValueIgnored(const RefString& name, const RefString& value) {
  WarnValueIgnored(name, value);
}
void ContentSecurityPolicy::ReportMissingReportUri(const RefString& policy_text) {
  WarnReportOnlyWithoutEndpoints(policy_text);
}

// Violations.
// --------------------------------------------------------------------------------------

RefString ReportableUrl(Document* context, const runtime_base::ParsedUrl& url,
                        RedirectState redirect, CspDirectiveKind kind) {
  // Cuts a URL down to what the page may learn. In turn: an invalid URL gives a null string, a
  // data URL or one without an authority gives its scheme only, a web URL the page may see gives
  // all but its credentials and fragment, and the rest give their origin.
  if (!url.is_valid()) return RefString();
  if (!url.has_authority() || url.SchemeIs("data")) return EngineText(url.scheme());
  // The target of a redirect, or the URL a frame or object went to, could tell the page what
  // another site did, so it is shown in full only if it is of the document's own origin. A direct
  // image request to another site stays in full, since the page named that URL itself.
  bool may_see = redirect == kNotRedirected && kind != kCspFrameSrc && kind != kCspObjectSrc;
  if (!may_see && context != nullptr) may_see = SameOrigin(context->origin(), url);
  if (may_see && IsWebScheme(url)) {
    return EngineText(runtime_base::ParsedUrl(url.TextWithoutCredentials()).SpecWithoutFragment());
  }
  base::RefPtr<runtime_base::SecurityOrigin> origin = runtime_base::SecurityOrigin::ForUrl(url);
  // After a redirect to another site only this origin is left, without path or query; if no origin
  // can be made, the text "null" is used.
  return EngineText(origin != nullptr ? origin->ToString() : std::string("null"));
}

void BuildViolationRecord(CspViolationRecord* record, Document* context,
                          CspDirectiveKind effective_kind, const runtime_base::ParsedUrl& blocked,
                          const RefString& policy_text, RedirectState redirect,
                          CspDisposition disposition, CspViolationType type,
                          const std::string& source_url, int32_t source_line, int32_t source_column,
                          const std::string& sample) {
  const runtime_base::ParsedUrl document_url(context != nullptr ? context->url() : std::string());
  // A frame-ancestors policy belongs to the framed document, and that is also what was refused, so
  // the blocked URL fills both fields.
  if (effective_kind == kCspFrameAncestors) {
    record->document_uri = ReportableUrl(context, blocked, kNotRedirected, kCspDefaultSrc);
    record->blocked_uri = record->document_uri;
  } else {
    // kNotRedirected and kCspDefaultSrc fall in none of the restricted cases of ReportableUrl, so
    // a web URL is not shortened to its origin.
    record->document_uri = ReportableUrl(context, document_url, kNotRedirected, kCspDefaultSrc);
    if (type == kInlineViolation) {
      MakeRefString(&record->blocked_uri, kInlineBlockedUri);
    } else if (type == kEvalViolation) {
      MakeRefString(&record->blocked_uri, kEvalBlockedUri);
    } else if (type == kUrlViolation) {
      // Inline and eval violations have no URL and get a keyword above; a type not named here
      // leaves blocked_uri as it was.
      record->blocked_uri = ReportableUrl(context, blocked, redirect, effective_kind);
    }
  }
  MakeRefString(&record->effective_directive, CspDirectiveNameOfKind(effective_kind));
  record->violated_directive = record->effective_directive;
  record->original_policy = policy_text;
  MakeRefString(&record->disposition, disposition == kCspEnforce ? kEnforceText : kReportText);
  record->has_status_code = true;
  record->status_code = 0;
  if (context != nullptr) {
    record->referrer = context->Referrer();
    if (record->referrer.IsNull()) MakeRefString(&record->referrer, "");
  }
  if (source_line != 0) {
    record->source_file =
        ReportableUrl(context, runtime_base::ParsedUrl(source_url), redirect, effective_kind);
    record->has_line_number = true;
    record->line_number = source_line;
    record->has_column_number = true;
    record->column_number = source_column;
  } else {
    record->has_line_number = true;
    record->line_number = 0;
    record->has_column_number = true;
    record->column_number = 0;
  }
  if (!sample.empty()) {
    // The text is widened before it is cut, so the limit counts UTF-16 units: a sample of 45 keeps
    // its first 40, and a shorter one stays whole.
    std::u16string units = CspWidenText(EngineText(StripAsciiSpace(sample)));
    if (units.size() > kSampleLength) units.resize(kSampleLength);
    record->sample = MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
  }
}

// The members come in a fixed order, so equal records give equal text; SendViolationReport relies
// on this to spot repeated reports.
std::string ViolationReportBody(const CspViolationRecord& record) {
  std::string out = "{\"csp-report\":{";
  bool first = true;
  AppendMember(&out, "document-uri", record.document_uri, &first);
  AppendMember(&out, "referrer", record.referrer, &first);
  AppendMember(&out, "violated-directive", record.violated_directive, &first);
  AppendMember(&out, "effective-directive", record.effective_directive, &first);
  AppendMember(&out, "original-policy", record.original_policy, &first);
  AppendMember(&out, "disposition", record.disposition, &first);
  AppendMember(&out, "blocked-uri", record.blocked_uri, &first);
  // Zero means not known, so the line is left out and not sent as a position, and the column
  // likewise. The status code further down is written even when it is 0.
  if (record.line_number != 0) AppendNumber(&out, "line-number", record.line_number, &first);
  if (record.column_number != 0) {
    AppendNumber(&out, "column-number", record.column_number, &first);
  }
  if (!record.source_file.IsNull() && !record.source_file.IsEmpty()) {
    AppendMember(&out, "source-file", record.source_file, &first);
  }
  AppendNumber(&out, "status-code", record.status_code, &first);
  AppendMember(&out, "script-sample", record.sample, &first);
  out += "}}";
  return out;
}

void ContentSecurityPolicy::SendViolationReport(const CspViolationRecord& record,
                                                Document* document,
                                                const std::vector<std::string>& endpoints,
                                                const runtime_base::ParsedUrl& base) {
  if (document == nullptr || endpoints.empty()) return;
  const std::string body = ViolationReportBody(record);
  // The whole body is remembered, so a violation that repeats in a loop is passed on once, while
  // one that differs in a single member, such as the line number, counts as new.
  if (!sent_reports_.Insert(body)) return;
  if (document->frame() == nullptr || g_report_sender == nullptr) return;
  for (const std::string& endpoint : endpoints) {
    if (endpoint.empty()) continue;
    // An endpoint may be relative: it is resolved against `base` if that is valid, and otherwise
    // against the document. One that does not resolve is skipped, and the others are still tried.
    runtime_base::ParsedUrl target =
        base.is_valid() ? base.Resolve(endpoint) : document->ResolveUrl(EngineText(endpoint));
    if (!target.is_valid()) continue;
    // The last argument tells the sender whether the endpoint is of another origin than the
    // document.
    g_report_sender(*document, target.text(), body, !SameOrigin(document->origin(), target));
  }
}

void DeliverViolationEvent(Document* context, const CspViolationRecord& record, Element* element) {
  if (context == nullptr || g_event_maker == nullptr) return;
  Event* event = g_event_maker(record);
  if (event == nullptr) return;
  EventTarget* target = context;
  // This runs in a later task, so the element may have been removed or moved to another document
  // since the violation; the event then goes to the document itself.
  if (element != nullptr && element->IsConnected() && element->document() == context) {
    target = element;
  }
  (void)target->DispatchTrustedEvent(event);
}

// Turns a report into a record and passes the refusal on in three ways: to the document's log, to
// the endpoints and, in a later task, as an event. Without a document none of these is possible,
// so the report is dropped.
void ContentSecurityPolicy::ReportViolation(const CspViolationReport& report) {
  if (document_ == nullptr) return;
  const runtime_base::ParsedUrl blocked(report.blocked_url);
  CspViolationRecord record;
  BuildViolationRecord(&record, document_, report.effective_type, blocked, report.header,
                       static_cast<RedirectState>(report.redirect_status),
                       static_cast<CspDisposition>(report.header_type),
                       static_cast<CspViolationType>(report.violation_type), report.source_url,
                       report.source_line, 0, report.sample);
  // A violation whose source file has an exempt scheme is dropped whole, before the first step: no
  // log entry, no report and no event.
  if (!record.source_file.IsNull() && !record.source_file.IsEmpty() &&
      IsSchemeExemptFromPolicy(runtime_base::ParsedUrl(Utf8(record.source_file)),
                               kCspExemptEverywhere)) {
    return;
  }

  // The document's own log of refusals.
  PolicyViolation violation;
  violation.message = report.message;
  violation.directive_kind = CspDirectiveNameOfKind(report.effective_type);
  violation.document_url = report.source_url.empty() ? document_->url() : report.source_url;
  violation.line = report.source_line > 0 ? report.source_line - 1 : 0;
  document_->policy().RecordViolation(std::move(violation));

  // A refusal of framing resolves its endpoints against the framed document's URL.
  SendViolationReport(
      record, document_, report.endpoints,
      report.effective_type == kCspFrameAncestors ? blocked : runtime_base::ParsedUrl());

  // The task gets the document's context while the document lives; the element is held for it.
  GcRootHandle<Element> element(report.element);
  // The event is posted and not dispatched here, so its handlers do not run in the middle of the
  // check that found the violation. The record is copied into the task, because the local one is
  // gone when the task runs.
  document_->PostTask(
      0, KILN_FROM_HERE,
      [element, record](ExecutionContext* context) {
        if (context == nullptr) return;
        DeliverViolationEvent(static_cast<Document*>(context), record, element.Get());
      },
      RefString());
}

}  // namespace engine
