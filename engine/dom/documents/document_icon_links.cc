// The links a document's head declares: its icons and its manifest.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/tree_traversal.h"

namespace engine {
namespace {

// The string is allocated on the first call and never deleted, so the returned reference stays
// valid up to process exit.
const InternedString& LinkTag() {
  static const InternedString* const tag = new InternedString("link");
  return *tag;
}

const InternedString& SvgTag() {
  static const InternedString* const tag = new InternedString("svg");
  return *tag;
}

// The element test has to come first: it is what makes the cast to Element valid for text and
// comment nodes.
bool IsLink(const Node* node) {
  return node->IsElementNode() && static_cast<const Element*>(node)->HasHtmlTagName(LinkTag());
}

// The links that may declare icons: the head's link children in order; in an SVG document
// without a head, the links anywhere under its svg root, in tree order.
std::vector<Element*> CandidateLinks(const Document& document, bool svg_document) {
  std::vector<Element*> links;
  // A head settles the question even when it holds no links: the walk under the root is not tried
  // for a document that has one.
  if (Element* head = document.HeadElement()) {
    for (Node* child = head->firstChild(); child != nullptr; child = child->nextSibling()) {
      if (IsLink(child)) links.push_back(static_cast<Element*>(child));
    }
    return links;
  }
  Element* root = document.documentElement();
  if (!svg_document || root == nullptr || root->namespaceURI() != GetDomNames().svg_namespace ||
      root->localName() != SvgTag()) {
    return links;
  }
  // The second argument bounds the walk, so it stays within the root's descendants. The root
  // itself is not tested.
  for (Node* node = TreeTraversal::NextWithin(root, root); node != nullptr;
       node = TreeTraversal::NextWithin(node, root)) {
    if (IsLink(node)) links.push_back(static_cast<Element*>(node));
  }
  return links;
}

}  // namespace

// Only scheme, host and port are kept; path and query are dropped. A page at port 8080 with path
// /a gets port 8080 and /favicon.ico. The sizes are left as IconUrl sets them.
IconUrl IconUrl::DefaultForUrl(const runtime_base::ParsedUrl& document_url) {
  IconUrl icon;
  icon.kind = kFaviconIcon;
  static const RefString* const kType = new RefString(InternedString("image/x-icon").string());
  icon.mime_type = *kType;
  std::string text = document_url.scheme() + "://" + document_url.host();
  if (!document_url.port().empty()) text += ":" + document_url.port();
  icon.url = runtime_base::ParsedUrl(text + "/favicon.ico");
  icon.is_default = true;
  return icon;
}

// One pass over the candidate links keeps the latest icon of each kind in its slot and moves the
// icon it displaces to the replaced list. For the links favicon a, touch t, favicon b the result
// is b, t, a.
std::vector<IconUrl> Document::IconUrls(int32_t kind_mask) {
  DomHtmlHooks& html = *DomServices::Current().html;
  static const RefString* const kHref = new RefString(InternedString("href").string());
  static const RefString* const kType = new RefString(InternedString("type").string());
  // The latest icon of each kind (favicon, touch, precomposed touch), and the ones they replaced.
  std::optional<IconUrl> latest[3];
  std::vector<IconUrl> replaced;
  for (Element* link : CandidateLinks(*this, (class_flags_ & kDocumentClassSvg) != 0)) {
    LinkDeclaration declared = html.DescribeLink(*link);
    // A slot of -1 marks a link that declares none of the three kinds; the next check drops it
    // before the slot can index the array.
    int32_t slot = declared.icon_kind == kFaviconIcon            ? 0
                   : declared.icon_kind == kTouchIcon            ? 1
                   : declared.icon_kind == kTouchPrecomposedIcon ? 2
                                                                 : -1;
    if (slot < 0 || (declared.icon_kind & kind_mask) == 0) continue;
    RefString href = link->GetAttributeByName(*kHref);
    runtime_base::ParsedUrl url = href.IsNull() || href.IsEmpty()
                                      ? runtime_base::ParsedUrl()
                                      : link->document()->ResolveUrl(href);
    // This must come before the slot is touched, or an icon link with an empty href would displace
    // a usable icon.
    if (url.is_empty()) continue;
    IconUrl icon;
    icon.kind = declared.icon_kind;
    icon.sizes = std::move(declared.icon_sizes);
    icon.mime_type = link->GetAttributeByName(*kType);
    icon.url = std::move(url);
    // The old icon has to be moved out before the next line overwrites the slot.
    if (latest[slot].has_value()) replaced.push_back(std::move(*latest[slot]));
    latest[slot] = std::move(icon);
  }
  std::vector<IconUrl> icons;
  runtime_base::ParsedUrl document_url(url_);
  // Slot 0 is also empty when the mask left favicons out, which is why the mask is tested again
  // before the default is added.
  if (latest[0].has_value()) {
    icons.push_back(std::move(*latest[0]));
  } else if ((kind_mask & kFaviconIcon) != 0 &&
             (document_url.SchemeIs("http") || document_url.SchemeIs("https"))) {
    icons.push_back(IconUrl::DefaultForUrl(document_url));
  }
  for (int slot = 1; slot < 3; ++slot) {
    if (latest[slot].has_value()) icons.push_back(std::move(*latest[slot]));
  }
  // The list is in order of displacement across all kinds, so walking it backwards puts the icon
  // displaced last first.
  for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) icons.push_back(std::move(*it));
  return icons;
}

// Here the first match wins, whereas in IconUrls later links take precedence. Only direct children
// of the head count, and the result is null without a head or without such a link.
Element* Document::ManifestLink() {
  Element* head = HeadElement();
  if (head == nullptr) return nullptr;
  DomHtmlHooks& html = *DomServices::Current().html;
  for (Node* child = head->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (!IsLink(child)) continue;
    Element* link = static_cast<Element*>(child);
    if ((html.DescribeLink(*link).rel_flags & kLinkRelManifest) != 0) return link;
  }
  return nullptr;
}

}  // namespace engine
