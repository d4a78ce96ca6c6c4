/*
 * Decides whether an element counts as an unvisited link, a visited link or no link. The target
 * attribute is resolved against the document's base URL into a hash, which is recorded as queried
 * and looked up among the visited links.
 */
#include "engine/dom/rendering/link_visit_tracker.h"

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/url/visited_links.h"

namespace engine {
namespace {

RefString NamedText(const char* text) {
  RefString made;
  MakeRefString(&made, text);
  return made;
}

}  // namespace

RefString LinkVisitTracker::LinkTargetAttribute(Element& element) {
  static const RefString href = NamedText("href");
  if (element.IsHtmlElement()) return element.GetAttributeByName(href);
  // Outside HTML an xlink:href wins even when empty; plain href is read only when it is absent.
  RefString xlink_href = element.GetAttributeByQualifiedName(GetDomNames().xlink_href_attr);
  if (!xlink_href.IsNull()) return xlink_href;
  return element.GetAttributeByName(href);
}

uint64_t LinkVisitTracker::LinkHashOf(Element& element, const RefString& target) const {
  // A null `target` means the caller has not read the attribute yet.
  RefString text = target.IsNull() ? LinkTargetAttribute(element) : target;
  // Links resolve against the base URL (a base element's href, when there is one), as the
  // address they lead to does.
  const std::string base = document_ != nullptr ? document_->base_url().text() : std::string();
  return runtime_base::LinkHashForUrl(base, RefStringToUtf8(text));
}

int32_t LinkVisitTracker::ComputeLinkState(Element& element) {
  RefString target = LinkTargetAttribute(element);
  if (target.IsNull()) return kLinkNotInside;
  // An empty target counts as visited without being hashed or recorded.
  if (target.IsEmpty()) return kLinkVisited;
  uint64_t hash = LinkHashOf(element, target);
  if (hash == 0) return kLinkUnvisited;
  // Recorded before the lookup, so unvisited hashes are kept too.
  queried_.Add(hash, uint8_t{1});
  return runtime_base::IsVisitedLinkHash(hash) ? kLinkVisited : kLinkUnvisited;
}

}  // namespace engine

namespace engine {

LinkVisitTracker& Document::link_visit_tracker() {
  if (link_visit_tracker_ == nullptr) link_visit_tracker_.reset(new LinkVisitTracker(this));
  return *link_visit_tracker_;
}

}  // namespace engine
