/*
 * Turns one policy text into a directive list and picks the source list that governs a directive
 * type. Create stores the policy and header fields, then Parse cuts the text at semicolons,
 * ParseDirective splits each piece into name and value, and AddDirective files the result by type.
 * Problems are reported through the policy and parsing goes on with the next piece. Sandbox flags,
 * hash masks and request bits do not stay in the list: they are merged into the policy's shared
 * effects. Later checks ask OperativeDirective, which applies the fallbacks between directives.
 */
#include "engine/html/csp/csp_directive_list.h"

#include <string>
#include <utility>

#include "base/text/ascii_case.h"
#include "base/text/base64.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/csp/csp_directive_type.h"

namespace engine {
namespace {

RefString Text16(const char16_t* begin, const char16_t* end) {
  return MakeRefString16(begin, static_cast<uint32_t>(end - begin));
}

// Returns `end` when only white space is left, so a caller compares with `end` before reading the
// result.
const char16_t* SkipWhitespace(const char16_t* position, const char16_t* end) {
  while (position < end && IsCspWhitespace(*position)) ++position;
  return position;
}

const char16_t* SkipNonWhitespace(const char16_t* position, const char16_t* end) {
  while (position < end && !IsCspWhitespace(*position)) ++position;
  return position;
}

bool IsDirectiveNameCharacter(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Printable ASCII other than ';' and ',', and white space.
bool IsDirectiveValueCharacter(char16_t c) {
  return IsCspWhitespace(c) || (c >= 0x21 && c <= 0x7E && c != ';' && c != ',');
}

// The white-space separated tokens of `value`, as UTF-8.
std::vector<std::string> Tokens(const RefString& value) {
  std::vector<std::string> tokens;
  // The token pointers run through this buffer, so it has to live until the loop is done.
  std::u16string units = CspWidenText(value);
  const char16_t* position = units.data();
  const char16_t* end = units.data() + units.size();
  while (true) {
    position = SkipWhitespace(position, end);
    if (position == end) break;
    const char16_t* token_end = SkipNonWhitespace(position, end);
    tokens.push_back(RefStringToUtf8(Text16(position, token_end)));
    position = token_end;
  }
  return tokens;
}

RefString StripWhitespace(const RefString& text) {
  std::u16string units = CspWidenText(text);
  const char16_t* begin = units.data();
  const char16_t* end = units.data() + units.size();
  // For text that is all white space `begin` reaches `end` here; the backward loop then stops at
  // once and the result is empty.
  begin = SkipWhitespace(begin, end);
  while (end > begin && IsCspWhitespace(end[-1])) --end;
  return Text16(begin, end);
}

constexpr char kScriptToken[] = "script";
constexpr char kStyleToken[] = "style";

// Sandbox restrictions, each lifted by its allow- token; the rest always apply.
struct SandboxToken {
  const char* name;
  int32_t lifts;
};
constexpr int32_t kSandboxAllFlags = 0x7FFF;
// Each `lifts` is the mask of bits its token clears. Together the rows cover 0x7DFC, so the bits
// 0x203 stay set whatever tokens are given. The bit 0x4000 is cleared by either of two tokens.
constexpr SandboxToken kSandboxTokens[] = {
    {"allow-same-origin", 0x4},
    {"allow-forms", 0x8},
    {"allow-scripts", 0x10 | 0x80},
    {"allow-top-navigation", 0x20 | 0x4000},
    {"allow-popups-to-escape-sandbox", 0x40},
    {"allow-pointer-lock", 0x100},
    {"allow-orientation-lock", 0x400},
    {"allow-popups", 0x800},
    {"allow-modals", 0x1000},
    {"allow-presentation", 0x2000},
    {"allow-top-navigation-by-user-activation", 0x4000},
};

}  // namespace

// Starts from every restriction and clears bits for each known token, so order and repeats do not
// change the flags. "allow-forms allow-scripts" clears 0x8 and 0x90 and gives 0x7F67; no tokens
// give 0x7FFF. Unknown tokens clear nothing and are collected, quoted and separated by commas, for
// the caller's message.
int32_t ParseCspSandboxTokens(const std::vector<std::string>& tokens, std::string* unrecognised) {
  int32_t flags = kSandboxAllFlags;
  unrecognised->clear();
  for (const std::string& token : tokens) {
    bool known = false;
    for (const SandboxToken& entry : kSandboxTokens) {
      if (!base::EqualIgnoringAsciiCase(token, entry.name)) continue;
      flags &= ~entry.lifts;
      known = true;
    }
    if (known) continue;
    if (!unrecognised->empty()) unrecognised->append(", ");
    unrecognised->append("'" + token + "'");
  }
  return flags;
}

// The digest is taken over the UTF-8 bytes of the content, not over its stored 8-bit or 16-bit
// units.
RefString InlineContentDigestText(const RefString& content) {
  std::string bytes = RefStringToUtf8(content);
  std::vector<uint8_t> digest;
  RefString text;
  if (!runtime_base::ComputeResourceDigest(runtime_base::kResourceDigestSha256, bytes.data(),
                                           bytes.size(), &digest)) {
    // A failed digest yields this fixed placeholder instead of an empty text.
    MakeRefString(&text, "sha256-...");
    return text;
  }
  DigestBuffer buffer;
  buffer.Append(digest.data(), static_cast<uint32_t>(digest.size()));
  std::string made = "sha256-" + base::EncodeBase64(buffer.data(), buffer.size());
  MakeRefString(&text, made.c_str());
  return text;
}

// Construction and parsing. -----------------------------------------------------------------------

CspDirectiveList* CspDirectiveList::Allocate() { return MakeGarbageCollected<CspDirectiveList>(); }

CspDirectiveList::~CspDirectiveList() = default;

// `first` to `last` is a half-open range that must stay readable throughout the call, and `policy`
// must not be null, since parsing reads its effects and reports to it.
CspDirectiveList* CspDirectiveList::Create(CspPolicyHooks* policy, const char16_t* first,
                                           const char16_t* last, int32_t header_type,
                                           int32_t header_source) {
  CspDirectiveList* list = Allocate();
  list->policy_ = policy;
  list->header_type_ = header_type;
  list->header_source_ = header_source;
  // The fields above have to be set first: parsing reports to the policy and refuses some
  // directives by header type or source.
  list->Parse(first, last);

  // Script text may not be evaluated unless the directive governing scripts says so.
  CspSourceList* governing = list->script_src_ != nullptr ? list->script_src_ : list->default_src_;
  // script-src is asked before default-src: with "default-src 'self'; script-src 'unsafe-eval'"
  // the first is not consulted and no message is made. With neither directive the message also
  // stays unset.
  if (governing != nullptr && !governing->allow_eval()) {
    std::string message =
        "A string was not run as script: the Content Security Policy directive \"" +
        RefStringToUtf8(governing->text()) + "\" does not have 'unsafe-eval'.\n";
    MakeRefString(&list->eval_disabled_message_, message.c_str());
  }
  // Tested only after Parse, which fills the endpoints. The list is still returned with its
  // directives; the policy is merely told that no report can be posted.
  if (header_type == kCspHeaderReportOnly && header_source != kCspHeaderFromMeta &&
      list->report_endpoints_.empty()) {
    policy->ReportMissingReportUri(Text16(first, last));
  }
  return list;
}

void CspDirectiveList::Parse(const char16_t* first, const char16_t* last) {
  header_ = StripWhitespace(Text16(first, last));
  const char16_t* position = first;
  while (position < last) {
    const char16_t* directive_end = position;
    while (directive_end < last && *directive_end != ';') ++directive_end;
    RefString name;
    RefString value;
    // A refused piece adds nothing, but the pieces after it are still read. Empty pieces, as in
    // "a;;b", are skipped without a report.
    if (ParseDirective(position, directive_end, &name, &value)) AddDirective(name, value);
    // Steps over the semicolon. The last piece may have none, and stepping would then pass `last`,
    // so the position is set to `last` instead.
    position = directive_end < last ? directive_end + 1 : last;
  }
}

// Splits one piece without its semicolon. " img-src  a.example" gives the name "img-src" and the
// value "a.example"; white space after the value is kept. `name` may already be filled when the
// result is false, so callers use the outputs only on true.
bool CspDirectiveList::ParseDirective(const char16_t* first, const char16_t* last, RefString* name,
                                      RefString* value) {
  const char16_t* position = SkipWhitespace(first, last);
  if (position == last) return false;
  const char16_t* name_begin = position;
  while (position < last && IsDirectiveNameCharacter(*position)) ++position;
  if (position == name_begin) {
    policy_->ReportUnsupportedDirective(Text16(name_begin, SkipNonWhitespace(position, last)));
    return false;
  }
  *name = Text16(name_begin, position);
  if (position == last) return true;
  // The name must end at white space or at the end of the piece: "script-src: x" stops at the
  // colon, and "script-src:" is reported as unsupported.
  if (!IsCspWhitespace(*position)) {
    policy_->ReportUnsupportedDirective(Text16(name_begin, SkipNonWhitespace(position, last)));
    return false;
  }
  position = SkipWhitespace(position, last);
  const char16_t* value_begin = position;
  while (position < last && IsDirectiveValueCharacter(*position)) ++position;
  // One refused character, such as a non-ASCII letter, drops the whole directive and not just the
  // token that holds it.
  if (position != last) {
    policy_->ReportInvalidDirectiveValue(*name, Text16(value_begin, last));
    return false;
  }
  // Without a value, as in "sandbox", `value` keeps what the caller passed, which from Parse is a
  // fresh RefString.
  if (position != value_begin) *value = Text16(value_begin, position);
  return true;
}

CspSourceList* CspDirectiveList::SourceListMember(int32_t type) const {
  // The cast lets the const lookup share the switch in MemberSlot; the slot is only read here.
  CspSourceList** slot = const_cast<CspDirectiveList*>(this)->MemberSlot(type);
  return slot != nullptr ? *slot : nullptr;
}

// Gives the address of the field so that callers can both test and fill it, and null for types
// that hold no source list. AddDirective uses the slot without a null test, so its group of
// source-list cases must stay in step with this switch.
CspSourceList** CspDirectiveList::MemberSlot(int32_t type) {
  switch (type) {
    case kCspBaseUri:
      return &base_uri_;
    case kCspChildSrc:
      return &child_src_;
    case kCspConnectSrc:
      return &connect_src_;
    case kCspDefaultSrc:
      return &default_src_;
    case kCspFontSrc:
      return &font_src_;
    case kCspFormAction:
      return &form_action_;
    case kCspFrameAncestors:
      return &frame_ancestors_;
    case kCspFrameSrc:
      return &frame_src_;
    case kCspImgSrc:
      return &img_src_;
    case kCspMediaSrc:
      return &media_src_;
    case kCspManifestSrc:
      return &manifest_src_;
    case kCspObjectSrc:
      return &object_src_;
    case kCspScriptSrc:
      return &script_src_;
    case kCspStyleSrc:
      return &style_src_;
    case kCspWorkerSrc:
      return &worker_src_;
  }
  return nullptr;
}

// Files one parsed directive by its type. A repeated source-list directive does not replace the
// first: it is reported and dropped.
void CspDirectiveList::AddDirective(const RefString& name, const RefString& value) {
  int32_t type = GetDirectiveType(name);
  CspPolicyEffects& effects = policy_->effects();
  switch (type) {
    case kCspBaseUri:
    case kCspChildSrc:
    case kCspConnectSrc:
    case kCspDefaultSrc:
    case kCspFrameAncestors:
    case kCspFrameSrc:
    case kCspFontSrc:
    case kCspFormAction:
    case kCspImgSrc:
    case kCspManifestSrc:
    case kCspMediaSrc:
    case kCspObjectSrc:
    case kCspScriptSrc:
    case kCspStyleSrc:
    case kCspWorkerSrc: {
      CspSourceList** member = MemberSlot(type);
      SetSourceListDirective(name, value, member);
      // The member is still null here when frame-ancestors was refused in a meta element. After a
      // duplicate it is the first list, so merging its mask again changes nothing.
      uint8_t mask = *member != nullptr ? (*member)->hash_algorithms_used() : 0;
      // default-src counts for scripts and for styles because it stands in for either when the
      // specific directive is missing.
      if (type == kCspDefaultSrc || type == kCspScriptSrc) {
        effects.script_hash_algorithms_used |= mask;
      }
      if (type == kCspDefaultSrc || type == kCspStyleSrc) {
        effects.style_hash_algorithms_used |= mask;
      }
      return;
    }
    case kCspPluginTypes:
      SetMediaTypeDirective(name, value, &plugin_types_);
      return;
    case kCspReportUri:
      ParseReportUri(name, value);
      return;
    case kCspRequireSriFor:
      if (policy_->RequestIntegrityDirectiveEnabled()) {
        ParseRequireSriFor(name, value);
      } else {
        policy_->ReportUnsupportedDirective(name);
      }
      return;
    case kCspSandbox:
      ApplySandboxPolicy(name, value);
      return;
    case kCspBlockAllMixedContent:
      if (block_all_mixed_content_seen_ != 0) {
        policy_->ReportDuplicateDirective(name);
        return;
      }
      if (!value.IsEmpty()) policy_->ReportValueIgnored(name, value);
      block_all_mixed_content_seen_ = 1;
      // A report-only list still records the directive as seen, so a repeat is reported, but it
      // must not change how the document's requests are treated.
      if (!IsReportOnly()) effects.insecure_request_policy |= kCspBlockAllMixedContentBit;
      return;
    case kCspUpgradeInsecureRequests:
      // Refused before the seen flag is touched, so every occurrence in a report-only policy gets
      // this message and none is called a duplicate.
      if (IsReportOnly()) {
        policy_->ReportInvalidInReportOnly(name);
        return;
      }
      if (upgrade_insecure_requests_seen_ != 0) {
        policy_->ReportDuplicateDirective(name);
        return;
      }
      upgrade_insecure_requests_seen_ = 1;
      effects.insecure_request_policy |= kCspUpgradeInsecureRequestsBit;
      if (!value.IsEmpty()) policy_->ReportValueIgnored(name, value);
      return;
    case kCspTreatAsPublicAddress:
      if (IsReportOnly()) {
        policy_->ReportInvalidInReportOnly(name);
        return;
      }
      if (treat_as_public_address_seen_ != 0) {
        policy_->ReportDuplicateDirective(name);
        return;
      }
      // Marked as seen even when the switch below is off, so a second copy is reported as a
      // duplicate either way.
      treat_as_public_address_seen_ = 1;
      if (policy_->TreatAsPublicAddressEnabled()) effects.treat_as_public_address = 1;
      if (!value.IsEmpty()) policy_->ReportValueIgnored(name, value);
      return;
  }
  // Each case above returns, so only names with no case of their own get here.
  policy_->ReportUnsupportedDirective(name);
}

void CspDirectiveList::SetSourceListDirective(const RefString& name, const RefString& value,
                                              CspSourceList** member) {
  if (*member != nullptr) {
    policy_->ReportDuplicateDirective(name);
    return;
  }
  // The member stays null on this path, so a second frame-ancestors in the same meta policy gets
  // this message again and not the duplicate one.
  if (header_source_ == kCspHeaderFromMeta && GetDirectiveType(name) == kCspFrameAncestors) {
    policy_->ReportInvalidInMeta(name);
    return;
  }
  *member = CspSourceList::Create(name, value, policy_);
}

void CspDirectiveList::SetMediaTypeDirective(const RefString& name, const RefString& value,
                                             CspMediaTypeList** member) {
  if (*member != nullptr) {
    policy_->ReportDuplicateDirective(name);
    return;
  }
  *member = CspMediaTypeList::Create(name, value, policy_);
}

void CspDirectiveList::ParseReportUri(const RefString& name, const RefString& value) {
  if (!report_endpoints_.empty()) {
    policy_->ReportDuplicateDirective(name);
    return;
  }
  if (header_source_ == kCspHeaderFromMeta) {
    policy_->ReportInvalidInMeta(name);
    return;
  }
  // Endpoints are kept in order and as written; they are resolved when a report is sent.
  for (const std::string& token : Tokens(value)) {
    RefString endpoint;
    MakeRefStringFromUtf8(&endpoint, token.data(), token.size());
    report_endpoints_.Append(endpoint);
  }
}

void CspDirectiveList::ParseRequireSriFor(const RefString& name, const RefString& value) {
  if (request_integrity_ != 0) {
    policy_->ReportDuplicateDirective(name);
    return;
  }
  std::string invalid;
  int32_t invalid_count = 0;
  for (const std::string& token : Tokens(value)) {
    if (base::EqualIgnoringAsciiCase(token, kScriptToken)) {
      request_integrity_ |= kCspRequireSriForScript;
    } else if (base::EqualIgnoringAsciiCase(token, kStyleToken)) {
      request_integrity_ |= kCspRequireSriForStyle;
    } else {
      // Unknown words do not cancel known ones: "script foo" sets the script bit and then logs
      // 'foo'.
      invalid += (invalid_count == 0 ? "'" : ", '") + token + "'";
      ++invalid_count;
    }
  }
  if (invalid_count == 0) return;
  policy_->LogToConsole("The Content Security Policy directive 'require-sri-for' does not know " +
                            invalid + "; it knows only script and style.",
                        ConsoleLevel::kError);
}

// Only a response header of an enforced policy gets past the first two tests, and the directive
// counts as seen only after them.
void CspDirectiveList::ApplySandboxPolicy(const RefString& name, const RefString& value) {
  if (header_source_ == kCspHeaderFromMeta) {
    policy_->ReportInvalidInMeta(name);
    return;
  }
  if (IsReportOnly()) {
    policy_->ReportInvalidInReportOnly(name);
    return;
  }
  if (sandbox_seen_ != 0) {
    policy_->ReportDuplicateDirective(name);
    return;
  }
  sandbox_seen_ = 1;
  // The token set is shared with every other holder of the same text.
  SharedTokenSet* tokens = nullptr;
  RefString text = value;
  // A bare "sandbox" arrives with a null value; the empty text takes its place before it is
  // interned.
  if (text.IsNull()) MakeRefString(&text, "");
  SharedTokenSet::Set(&tokens, InternedString(text), 0);
  std::vector<std::string> words;
  for (uint32_t i = 0; tokens != nullptr && i < tokens->size(); ++i) {
    words.push_back(RefStringToUtf8((*tokens)[i].string()));
  }
  std::string unrecognised;
  // Merged with OR, so the policy's lists can only add restrictions. One list with "allow-forms"
  // gives 0x7FF7 and another with "allow-scripts" gives 0x7F6F; together they make 0x7FFF, and
  // neither permission survives.
  policy_->effects().sandbox_flags |= ParseCspSandboxTokens(words, &unrecognised);
  if (!unrecognised.empty()) {
    policy_->LogToConsole(
        "The Content Security Policy directive 'sandbox' has words it does not know: " +
            unrecognised + ".",
        ConsoleLevel::kError);
  }
  // Gives back the hold taken by Set. The words were copied out as UTF-8 above and do not depend
  // on the set.
  SharedTokenSet::Release(&tokens);
}

// Finds the list that decides for `type`, or null when the policy has none for it. With "child-src
// a.example; default-src b.example", frames are governed by child-src, but workers by default-src,
// because the worker fallback goes through script-src and not child-src.
CspSourceList* CspDirectiveList::OperativeDirective(int32_t type) const {
  switch (type) {
    case kCspBaseUri:
    case kCspFrameAncestors:
    case kCspFormAction:
      // These three have no fallback: default-src does not stand in for them, so a missing one
      // gives null.
      return SourceListMember(type);
    case kCspDefaultSrc:
      return default_src_;
    case kCspChildSrc:
    case kCspConnectSrc:
    case kCspFontSrc:
    case kCspImgSrc:
    case kCspManifestSrc:
    case kCspMediaSrc:
    case kCspObjectSrc:
    case kCspScriptSrc:
    case kCspStyleSrc:
      return SourceListMember(type) != nullptr ? SourceListMember(type) : default_src_;
    case kCspFrameSrc:
      if (frame_src_ != nullptr) return frame_src_;
      return child_src_ != nullptr ? child_src_ : default_src_;
    case kCspWorkerSrc:
      if (worker_src_ != nullptr) return worker_src_;
      return script_src_ != nullptr ? script_src_ : default_src_;
  }
  return nullptr;
}

// A heap pointer added to the class has to be marked here too, or the collector may free its
// object while the list still points at it.
void CspDirectiveList::Trace(runtime_base::GcTracer* tracer) const {
  TraceGcElement(tracer, policy_);
  TraceGcElement(tracer, plugin_types_);
  for (const CspSourceList* member :
       {base_uri_, child_src_, connect_src_, default_src_, font_src_, form_action_,
        frame_ancestors_, frame_src_, img_src_, media_src_, manifest_src_, object_src_, script_src_,
        style_src_, worker_src_}) {
    TraceGcElement(tracer, member);
  }
}

}  // namespace engine
