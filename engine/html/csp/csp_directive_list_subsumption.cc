// Embedded enforcement of a directive list (is a required policy at least as strict as an
// embedded document's policies) and its export for the embedder.

#include <vector>

#include "engine/heap/ref_string_utf8.h"
#include "engine/html/csp/csp_directive_list.h"
#include "engine/html/csp/csp_directive_type.h"

namespace engine {
namespace {

// The types compared: every fetch type an operative directive can serve, then frame-ancestors and
// form-action (which have no fallback).
constexpr int32_t kSubsumedTypes[] = {
    kCspChildSrc, kCspConnectSrc,  kCspFontSrc,        kCspFrameSrc,   kCspImgSrc,
    kCspMediaSrc, kCspObjectSrc,   kCspScriptSrc,      kCspStyleSrc,   kCspWorkerSrc,
    kCspBaseUri,  kCspManifestSrc, kCspFrameAncestors, kCspFormAction,
};
static_assert(sizeof(kSubsumedTypes) / sizeof(kSubsumedTypes[0]) == 14);

}  // namespace

std::vector<const CspSourceList*> CollectOperativeDirectives(
    int32_t type, const std::vector<const CspDirectiveList*>& lists) {
  std::vector<const CspSourceList*> directives;
  for (const CspDirectiveList* list : lists) {
    const CspSourceList* directive = list->OperativeDirective(type);
    if (directive == nullptr) continue;
    // A 'none' directive allows nothing: what the others allow no longer matters.
    if (directive->IsNone()) return {directive};
    directives.push_back(directive);
  }
  return directives;
}

bool CspDirectiveList::Subsumes(const std::vector<const CspDirectiveList*>& others) const {
  for (int32_t type : kSubsumedTypes) {
    std::vector<const CspSourceList*> required = CollectOperativeDirectives(type, {this});
    if (required.empty()) continue;
    std::vector<const CspSourceList*> returned = CollectOperativeDirectives(type, others);
    if (!required[0]->Subsumes(returned)) return false;
  }
  if (plugin_types_ == nullptr) return true;
  std::vector<const CspMediaTypeList*> plugin_types;
  for (const CspDirectiveList* other : others) {
    if (other->plugin_types_ != nullptr) plugin_types.push_back(other->plugin_types_);
  }
  if (plugin_types.empty()) return false;
  return plugin_types_->Subsumes(plugin_types);
}

void CspDirectiveList::ExportForEmbedder(CspExportedPolicy* out) const {
  out->header_type = header_type_;
  out->header_source = header_source_;
  out->directives.clear();
  out->report_endpoints.clear();
  out->header.clear();
  for (const CspSourceList* member : {child_src_, default_src_, form_action_, frame_src_}) {
    if (member == nullptr) continue;
    out->directives.push_back({RefStringToUtf8(member->name()), member->ExportForEmbedder()});
  }
  for (const RefString& endpoint : report_endpoints_) {
    out->report_endpoints.push_back(RefStringToUtf8(endpoint));
  }
  out->header = RefStringToUtf8(header_);
}

}  // namespace engine
