/*
 * Puts a token list on top of a link's rel attribute, which stays the authority over the tokens
 * the base class has split. Writes go to the attribute, and UpdateTokens hands a changed value to
 * the base class to split. Reads look at the attribute first and reach the base class only when it
 * holds text. Support checks use a fixed set plus one token that depends on a document feature.
 */
#include "engine/html/elements/link_relation_list.h"

#include "engine/bindings/support/context_features.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/html_names.h"
#include "engine/html/elements/link_element.h"

namespace engine {
namespace {

// The link types this element does something with, or that it passes on to its frame's client.
constexpr const char* kSupportedTokens[] = {
    "alternate",  "dns-prefetch", "icon",    "import",    "manifest", "modulepreload", "next",
    "preconnect", "prefetch",     "preload", "prerender", "search",   "stylesheet",
};

// Supported only while its feature is on for the document.
constexpr const char kFeatureGatedToken[] = "expect";

// Made on the first call and reused, so reads of the list don't look the name up again.
QualifiedName* RelName() {
  static QualifiedName* const name = AttributeName("rel");
  return name;
}

}  // namespace

// The set is built once and never deleted, so references to it stay valid until the process ends.
const LinkRelationTokenSet& SupportedLinkRelationTokens() {
  static const LinkRelationTokenSet* const tokens = [] {
    auto* set = new LinkRelationTokenSet();
    for (const char* token : kSupportedTokens) set->Add(InternedString(token).record());
    return set;
  }();
  return *tokens;
}

LinkRelationList::~LinkRelationList() = default;

void LinkRelationList::Trace(GcTracer* tracer) const { tracer->TraceMember(owner_); }

// The emptiness check comes before the base class is asked, so tokens left from an earlier value
// are not counted once the attribute is gone.
uint32_t LinkRelationList::Length() const {
  RefString rel = owner_->GetAttributeByQualifiedName(RelName());
  if (rel.IsNull() || rel.IsEmpty()) return 0;
  return DomTokenList::Length();
}

RefString LinkRelationList::Item(uint32_t index) const {
  RefString rel = owner_->GetAttributeByQualifiedName(RelName());
  if (rel.IsNull() || rel.IsEmpty()) return RefString();
  return DomTokenList::Item(index);
}

bool LinkRelationList::Contains(const InternedString& token) const {
  RefString rel = owner_->GetAttributeByQualifiedName(RelName());
  if (rel.IsNull() || rel.IsEmpty()) return false;
  return DomTokenList::Contains(token);
}

// The attribute text as written, with its spacing and duplicates; null when the attribute is
// missing.
RefString LinkRelationList::Value() const {
  return owner_->GetAttributeByQualifiedName(RelName());
}

// Leaves the split tokens alone: they follow when the element reports the attribute change through
// UpdateTokens.
void LinkRelationList::SetValue(const RefString& value) { owner_->SetAttribute(RelName(), value); }

void LinkRelationList::UpdateTokens(const RefString& value) { DidUpdateValue(value); }

bool LinkRelationList::IsSupportedToken(const RefString& token) const {
  // Must come first, since the lookup below reads the token's record.
  if (token.IsNull()) return false;
  if (SupportedLinkRelationTokens().Contains(token.record())) return true;
  if (!token.EqualsCString(kFeatureGatedToken)) return false;
  // The feature of an imported document is its master's.
  Document* document = owner_->document();
  if (document != nullptr && document->imports_master() != nullptr) {
    document = document->imports_master();
  }
  return document != nullptr &&
         IsContextFeatureEnabled(ContextFeature::kRenderBlockingLinks, document);
}

// An unsupported token gives false and leaves the error state untouched.
bool LinkRelationList::ValidateTokenValue(const RefString& token, BindingErrorState*) {
  return IsSupportedToken(token);
}

}  // namespace engine
