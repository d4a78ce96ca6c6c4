/*
 * Holds the content security policies of one document as directive lists and answers whether
 * inline code, script URLs and eval may run under them. A header is cut into pieces, each piece
 * becomes a list, and then the sandbox flags and insecure request policy found in effects() are
 * applied to the document. A check asks the lists in turn, and one refusal is enough to refuse.
 * With no list added, the checks allow everything. The Report methods carry parse problems to the
 * document's console and violations to its policy record.
 */
#include "engine/html/csp/csp_document_policy.h"

#include <utility>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/ref_string_utf8.h"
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

// Ends in a space because callers append the word "directive" or the quoted policy text directly.
constexpr char kPolicyNote[] = "The Content Security Policy ";

// The digest codes of the hash-source bits.
struct HashAlgorithm {
  // Serves twice: it is tested against the mask of algorithms in use, and it goes into the
  // CspHashValue together with the digest it belongs to.
  uint8_t bit;
  int32_t digest;
};
constexpr HashAlgorithm kHashAlgorithms[] = {
    {kCspHashSha256, runtime_base::kResourceDigestSha256},
    {kCspHashSha384, runtime_base::kResourceDigestSha384},
    {kCspHashSha512, runtime_base::kResourceDigestSha512},
};

}  // namespace

// Returns the document's own policy object, making and attaching one on first need. Later calls
// for the same document find that object again, so its lists add up across headers.
CspDocumentPolicy* CspDocumentPolicy::For(Document& document) {
  DeliveredSecurityPolicy* delivered = document.policy().delivered();
  // Note: a document of a local scheme shares its parent's delivered policy; its own policies
  // get an object of its own.
  if (delivered != nullptr) {
    // The cast is unchecked, so whatever is set as a document's delivered policy must be a
    // CspDocumentPolicy. Comparing document_ tells an object made for this document from one
    // shared by its parent; adding lists to the shared one would change the parent's policy too.
    auto* own = static_cast<CspDocumentPolicy*>(delivered);
    if (own->document_ == &document) return own;
  }
  auto* policy = MakeGarbageCollected<CspDocumentPolicy>(&document);
  document.policy().set_delivered(policy);
  return policy;
}

CspDocumentPolicy::CspDocumentPolicy(Document* document) : document_(document) {
  const runtime_base::SecurityOrigin& origin = document->origin();
  // Set before the early return below, so a unique origin still has its scheme here while
  // self_source_ stays unfilled.
  MakeRefString(&self_scheme_, origin.scheme().c_str());
  if (origin.IsUnique() || origin.scheme().empty()) return;
  self_source_ = AllocateCspSource();
  // The origin is turned back into a URL only so that CspUrlPort can work out the port from it.
  runtime_base::ParsedUrl self_url(origin.ToString());
  self_source_->Fill(this, self_scheme_, EngineText(origin.host()), CspUrlPort(self_url),
                     RefString(), 0, 0);
}

CspDocumentPolicy::~CspDocumentPolicy() = default;

// A garbage-collected member added to this class must be traced here too, or the collector may
// free it while the policy still points to it.
void CspDocumentPolicy::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(document_);
  TraceGcElement(tracer, self_source_);
  TraceVectorMember(lists_, tracer);
}

void CspDocumentPolicy::MarkAndTrace(runtime_base::GcTracer* tracer) const {
  TraceGcElement(tracer, static_cast<const CspPolicyHooks*>(this));
}

// Commas separate whole policies within one header: "img-src a, script-src b" gives two lists, the
// second starting at the space after the comma. An empty header still gives one list, made from an
// empty piece, and a trailing comma adds such a list at the end.
void CspDocumentPolicy::AddPolicyFromHeader(const RefString& header, int32_t header_type,
                                            int32_t header_source) {
  // The pieces are pointers into this buffer, so it has to stay alive and unchanged until the loop
  // ends.
  std::u16string units = CspWidenText(header);
  const char16_t* position = units.data();
  const char16_t* end = units.data() + units.size();
  while (true) {
    const char16_t* piece_end = position;
    while (piece_end < end && *piece_end != ',') ++piece_end;
    lists_.Append(CspDirectiveList::Create(this, position, piece_end, header_type, header_source));
    // Tested after the append, so the last piece, which has no comma behind it, is kept as well.
    if (piece_end == end) break;
    position = piece_end + 1;
  }
  // Effects are read once the whole header has been turned into lists, not piece by piece.
  if (effects().sandbox_flags != 0) {
    document_->EnforceSandboxFlags(static_cast<uint32_t>(effects().sandbox_flags));
  }
  // Combined with OR, so a header can add bits to the document's insecure request policy but
  // cannot clear bits set earlier.
  document_->SetInsecureRequestPolicy(document_->insecure_request_policy() |
                                      effects().insecure_request_policy);
}

// Reports of what did not parse. ------------------------------------------------------------------

void CspDocumentPolicy::ReportDirectiveAsSourceExpression(const RefString& directive_name,
                                                          const RefString& source) {
  LogToConsole("The Content Security Policy directive '" + Utf8(directive_name) + "' lists '" +
                   Utf8(source) +
                   "', which is the name of a directive; a semicolon may be missing before it.",
               kConsoleLevelWarning);
}

void CspDocumentPolicy::ReportInvalidSourceExpression(const RefString& directive_name,
                                                      const RefString& source) {
  LogToConsole("The Content Security Policy directive '" + Utf8(directive_name) + "' lists '" +
                   Utf8(source) + "', which is not a source; it is skipped.",
               kConsoleLevelWarning);
}

void CspDocumentPolicy::ReportInvalidPathCharacter(const RefString& directive_name,
                                                   const RefString& path, char16_t character) {
  LogToConsole("The Content Security Policy directive '" + Utf8(directive_name) +
                   "' lists the path '" + Utf8(path) + "' with '" + static_cast<char>(character) +
                   "'; the path is cut before it.",
               kConsoleLevelWarning);
}

void CspDocumentPolicy::ReportInvalidMediaType(const RefString& entry) {
  // A null entry means the directive listed nothing at all, which gets a message of its own; any
  // other entry is quoted.
  LogToConsole(entry.IsNull() ? std::string("The 'plugin-types' directive lists no media type.")
                              : "The 'plugin-types' directive lists '" + Utf8(entry) +
                                    "', which is not a media type.",
               kConsoleLevelError);
}

void CspDocumentPolicy::CountFeatureUse(uint16_t feature) { document_->CountFeatureUse(feature); }

void CspDocumentPolicy::ReportUnsupportedDirective(const RefString& text) {
  LogToConsole(
      "The Content Security Policy has a directive it does not know: '" + Utf8(text) + "'.",
      kConsoleLevelError);
}

void CspDocumentPolicy::ReportInvalidDirectiveValue(const RefString& name, const RefString& value) {
  LogToConsole(std::string(kPolicyNote) + "directive '" + Utf8(name) +
                   "' has a character not allowed in its value '" + Utf8(value) +
                   "', so the directive is skipped.",
               kConsoleLevelError);
}

void CspDocumentPolicy::ReportDuplicateDirective(const RefString& name) {
  LogToConsole("The Content Security Policy gives the directive '" + Utf8(name) +
                   "' more than once; only the first counts.",
               kConsoleLevelError);
}

void CspDocumentPolicy::ReportInvalidInMeta(const RefString& name) {
  LogToConsole(std::string(kPolicyNote) + "directive '" + Utf8(name) +
                   "' does not apply in a policy given by a <meta> element.",
               kConsoleLevelError);
}

void CspDocumentPolicy::ReportInvalidInReportOnly(const RefString& name) {
  LogToConsole(std::string(kPolicyNote) + "directive '" + Utf8(name) +
                   "' does not apply in a report-only policy.",
               kConsoleLevelError);
}

void CspDocumentPolicy::ReportValueIgnored(const RefString& name, const RefString& value) {
  LogToConsole(std::string(kPolicyNote) + "directive '" + Utf8(name) +
                   "' takes no value; the value '" + Utf8(value) + "' is ignored.",
               kConsoleLevelError);
}

void CspDocumentPolicy::ReportMissingReportUri(const RefString& policy_text) {
  LogToConsole(std::string(kPolicyNote) + "'" + Utf8(policy_text) +
                   "' is report-only but names no 'report-uri', so it does nothing.",
               kConsoleLevelError);
}

void CspDocumentPolicy::LogToConsole(const std::string& text, int32_t level) {
  ConsoleMessage message;
  message.source = kConsoleSourceSecurity;
  message.level = level;
  message.text = text;
  AddConsoleMessage(std::move(message));
}

// Refusals. ---------------------------------------------------------------------------------------

void CspDocumentPolicy::AddConsoleMessage(ConsoleMessage message) {
  document_->AddConsoleMessage(std::move(message));
}

void CspDocumentPolicy::ReportViolation(const CspViolationReport& report) {
  PolicyViolation violation;
  violation.message = report.message;
  violation.directive_kind = DirectiveTypeName(report.effective_type);
  // A report without a source URL is charged to the document's own URL.
  violation.document_url = report.source_url.empty() ? document_->url() : report.source_url;
  // Shifts the line number down by one without going below zero: 12 becomes 11, while 1, 0 and
  // negative numbers all become 0.
  violation.line = report.source_line > 0 ? report.source_line - 1 : 0;
  document_->policy().RecordViolation(std::move(violation));
}

runtime_base::ParsedUrl CspDocumentPolicy::FallbackUrl() const {
  return runtime_base::ParsedUrl(document_->url());
}

// The document's checks. --------------------------------------------------------------------------

bool CspDocumentPolicy::AllowsEvalSilently() const {
  for (const CspDirectiveList* list : lists_) {
    if (list->IsReportOnly()) continue;
    const CspSourceList* directive = list->OperativeDirective(kCspScriptSrc);
    if (directive != nullptr && !directive->allow_eval()) return false;
  }
  return true;
}

// Gives the message of the first enforced list that has one, or an empty string when none does.
std::string CspDocumentPolicy::EvalDisabledMessage() const {
  for (const CspDirectiveList* list : lists_) {
    if (!list->IsReportOnly() && !list->eval_disabled_message().IsNull()) {
      return Utf8(list->eval_disabled_message());
    }
  }
  return std::string();
}

bool CspDocumentPolicy::AllowEval(const std::string& console_prefix, int32_t exception_status) {
  bool allowed = true;
  // The loop does not stop at the first refusal, so each list gets to report its own violation.
  // Report-only lists are asked too, unlike in AllowsEvalSilently.
  for (const CspDirectiveList* list : lists_) {
    if (!list->CheckEvalAndReportViolation(list->OperativeDirective(kCspScriptSrc), console_prefix,
                                           exception_status)) {
      allowed = false;
    }
  }
  return allowed;
}

// The directive must not be null. The nonce is tried first because it is a plain look-up, while a
// hash match needs the source converted and digested.
bool CspDocumentPolicy::AllowsByNonceOrHash(const CspSourceList* directive,
                                            const std::string& nonce, const RefString& source,
                                            uint8_t hash_algorithms) {
  // An element without a nonce must not match by nonce, whatever the directive lists.
  if (!nonce.empty() && directive->nonces().Contains(EngineText(nonce).record())) return true;
  // Skips the conversion and digests when no algorithm is in use or this directive lists no hash.
  if (hash_algorithms == 0 || directive->hashes().size() == 0) return false;
  std::string bytes = Utf8(source);
  for (const HashAlgorithm& algorithm : kHashAlgorithms) {
    if ((hash_algorithms & algorithm.bit) == 0) continue;
    std::vector<uint8_t> digest;
    if (!runtime_base::ComputeResourceDigest(algorithm.digest, bytes.data(), bytes.size(),
                                             &digest)) {
      // A digest that cannot be computed counts as no match for that algorithm; the remaining ones
      // are still tried.
      continue;
    }
    CspHashValue value =
        CspHashValue::Make(algorithm.bit, digest.data(), static_cast<uint32_t>(digest.size()));
    if (directive->hashes().Contains(value)) return true;
  }
  return false;
}

// A list is satisfied if it has no operative directive for the type, if the nonce or a hash
// matches, or if its own check passes. With two lists, a nonce known only to the first does not
// help with the second.
bool CspDocumentPolicy::AllowInline(int32_t type, Element* element, const std::string& nonce,
                                    const RefString& source, const std::string& context_url,
                                    int32_t line) {
  bool is_script = type == kCspScriptSrc;
  uint8_t hash_algorithms =
      is_script ? effects().script_hash_algorithms_used : effects().style_hash_algorithms_used;
  RefString hash_text;
  bool allowed = true;
  for (const CspDirectiveList* list : lists_) {
    const CspSourceList* directive = list->OperativeDirective(type);
    if (directive == nullptr) continue;
    // When the directive allows all inline content, the nonce and hash test is skipped and the
    // list's own check decides.
    if (!directive->AllowsAllInline() &&
        AllowsByNonceOrHash(directive, nonce, source, hash_algorithms)) {
      continue;
    }
    // Made at most once for a usable text, when the first list needs it, and then shared by the
    // lists after it.
    if (hash_text.IsNull()) hash_text = InlineContentDigestText(source);
    if (!list->CheckInlineAndReportViolation(
            directive,
            is_script ? "The inline script was not run" : "The inline style was not applied",
            element, source, context_url, line, is_script, hash_text)) {
      allowed = false;
    }
  }
  return allowed;
}

bool CspDocumentPolicy::AllowInlineScript(Element* element, const std::string& nonce,
                                          const RefString& source, const std::string& context_url,
                                          int32_t line, bool parser_inserted) {
  (void)parser_inserted;
  return AllowInline(kCspScriptSrc, element, nonce, source, context_url, line);
}

bool CspDocumentPolicy::AllowInlineStyle(Element* element, const RefString& source,
                                         const std::string& context_url, int32_t line) {
  return AllowInline(kCspStyleSrc, element, std::string(), source, context_url, line);
}

// Each list must allow the URL, and the loop runs to the end so that later lists can report too.
// The URL is parsed once for all of them and checked as a request that has not been redirected.
bool CspDocumentPolicy::AllowScriptFromUrl(const std::string& url, const std::string& nonce,
                                           bool parser_inserted) {
  bool allowed = true;
  runtime_base::ParsedUrl parsed(url);
  for (const CspDirectiveList* list : lists_) {
    if (!list->AllowScriptFromSource(parsed, EngineText(nonce), IntegrityMetadataSet(),
                                     parser_inserted ? kCspParserInserted : kCspNotParserInserted,
                                     kCspNotRedirected, kCspSendReport)) {
      allowed = false;
    }
  }
  return allowed;
}

}  // namespace engine
