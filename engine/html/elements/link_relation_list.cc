#include "engine/html/elements/link_relation_list.h"

#include <string>
#include <string_view>

#include "engine/dom/names/dom_names.h"
#include "engine/html/html_names.h"
#include "engine/html/elements/link_element.h"

namespace engine {
namespace {

// The link types this element does something with, or that it passes on to its frame's client.
constexpr std::string_view kSupportedTokens[] = {
    "alternate",  "dns-prefetch", "icon",    "import",    "manifest", "modulepreload", "next",
    "preconnect", "prefetch",     "preload", "prerender", "search",   "stylesheet",
};

std::string AsciiLower(const RefString& text) {
  std::string lowered = Utf8Text(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

QualifiedName* RelName() {
  static QualifiedName* const name = AttributeName("rel");
  return name;
}

}  // namespace

bool IsSupportedLinkRelationToken(const RefString& token) {
  std::string lowered = AsciiLower(token);
  for (std::string_view supported : kSupportedTokens) {
    if (lowered == supported) return true;
  }
  return false;
}

void LinkRelationList::Trace(GcTracer* tracer) const { tracer->TraceMember(owner_); }

uint32_t LinkRelationList::Length() const {
  RefString rel = owner_->GetAttributeByQualifiedName(RelName());
  if (rel.IsNull() || rel.IsEmpty()) return 0;
  return DomTokenList::Length();
}

void LinkRelationList::SetValue(const RefString& value) { owner_->SetAttribute(RelName(), value); }

bool LinkRelationList::ValidateTokenValue(const RefString& token, BindingErrorState*) {
  return IsSupportedLinkRelationToken(token);
}

}  // namespace engine
