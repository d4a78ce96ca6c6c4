/*
 * Delivers a security policy from a meta element when it enters a connected tree, and holds the
 * shared step that adds a policy to a document. Insertion checks the parent, then http-equiv, then
 * content, and stops quietly at the first that does not fit. The shared step also turns off
 * evaluation in the script context when the new policy is what forbids it.
 */
#include "engine/html/meta_element.h"

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/html/csp/csp_document_policy.h"
#include "engine/html/html_frame_hooks.h"

namespace engine {
namespace {

QualifiedName* MetaTag() {
  static QualifiedName* const tag = HtmlTagName("meta");
  return tag;
}

}  // namespace

MetaElement* MetaElement::Create(Document& document) { return MakeNode<MetaElement>(&document); }

MetaElement::MetaElement(Document* document) : HtmlElement(MetaTag(), document) {}

int32_t MetaElement::InsertedInto(ParentNode* insertion_point) {
  // The base class handles the insertion first, and its result is returned whatever becomes of the
  // policy.
  int32_t result = HtmlElement::InsertedInto(insertion_point);
  // Insertion into a detached tree delivers nothing.
  if (insertion_point->IsConnected()) ProcessSecurityPolicy();
  return result;
}

void MetaElement::ProcessSecurityPolicy() {
  static const InternedString head_tag("head");
  static const InternedString http_equiv("http-equiv");
  static const InternedString content("content");
  Document* document = this->document();
  if (document == nullptr) return;
  // Only a meta element directly in the head delivers a policy.
  Node* parent = parentNode();
  if (parent == nullptr || !parent->IsElementNode() ||
      !static_cast<Element*>(parent)->HasHtmlTagName(head_tag)) {
    return;
  }
  RefString equiv = GetAttributeByName(http_equiv.string());
  if (equiv.IsNull() || !EqualsIgnoringAsciiCase(equiv, "content-security-policy")) return;
  RefString text = GetAttributeByName(content.string());
  // Only a missing content attribute, read as null, stops here.
  if (text.IsNull()) return;
  DeliverSecurityPolicy(*document, text, kCspHeaderEnforce, kCspHeaderFromMeta);
}

void DeliverSecurityPolicy(Document& document, const RefString& header, int32_t header_type,
                           int32_t header_source) {
  // Read before the policy is added, since afterwards the earlier answer is lost. If a first
  // policy forbids evaluation, this goes from true to false and DisableEval runs; for a second
  // policy it is already false, so the hook is not called again.
  bool allowed_eval = document.policy().AllowsEval();
  CspDocumentPolicy::For(document)->AddPolicyFromHeader(header, header_type, header_source);
  if (!allowed_eval || document.policy().AllowsEval()) return;
  if (HtmlFrameHooks* frames = GetHtmlFrameHooks()) {
    frames->DisableEval(document, document.policy().EvalRefusalMessage());
  }
}

}  // namespace engine
