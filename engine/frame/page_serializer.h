// PageSerializer: the document of one frame as resources for saving the page: its markup, with
// scripts and charset declarations dropped, a content-type declaration right after the head's
// start tag and links rewritten by the caller's delegate, added to the caller's resource list
// under the document's URL. PageSavingMarkupWriter is the markup serializer behind it.
//
//   std::deque<engine::SerializedResource> resources;
//   MyDelegate delegate;                                  // skips, rewrites links
//   engine::PageSerializer serializer(&resources, &delegate);
//   serializer.SerializeFrame(frame);                     // resources[0]: the document
//   std::string comment = engine::BuildSavedFromComment(url);   // "<!-- saved from url=... -->"
//
// A URL joins the serializer's set when its resource is added, so no resource is added twice: a
// sheet linked twice is one resource. The markup and the sheets are written in UTF-8 and say so.
// Main thread only.

#ifndef ENGINE_FRAME_PAGE_SERIALIZER_H_
#define ENGINE_FRAME_PAGE_SERIALIZER_H_

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/documents/markup_serializer.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

struct AttributeEntry;
class Document;
class Element;
class FontResource;
class InProcessFrame;
class PropertySet;
class RuleWrapper;
class StyleImageContent;
class StyleSheet;
class StyleValue;

struct SerializedResource {
  runtime_base::ParsedUrl url;
  std::string mime_type;
  std::shared_ptr<const std::string> data;
};

// What the caller decides: which elements, attributes and resources are left out, how links are
// rewritten and which attributes are added. The defaults keep everything as it is.
class PageSerializerDelegate {
 public:
  virtual ~PageSerializerDelegate() = default;
  virtual bool ShouldIgnoreElement(const Element& element) { return false; }
  virtual bool ShouldIgnoreAttribute(const Element& element, const AttributeEntry& attribute) {
    return false;
  }
  // A link to write in place of the element's URL attribute; false: the attribute as it is.
  virtual bool RewriteLink(const Element& element, std::string* link) { return false; }
  virtual bool ShouldSkipResourceWithUrl(const runtime_base::ParsedUrl& url) { return false; }
  virtual bool ShouldSkipResource(bool response_flag, const std::string& data) { return false; }
  virtual std::vector<std::pair<std::string, std::string>> CustomAttributes(
      const Element& element) {
    return {};
  }
};

class PageSavingMarkupWriter final : public MarkupSerializer {
 public:
  PageSavingMarkupWriter(PageSerializerDelegate* delegate, const Document& document);

  bool ShouldIgnoreElement(const Element& element, bool children_only,
                           const NamespaceMap* map) override;
  bool ShouldIgnoreAttribute(const Element& element, const AttributeEntry& attribute) override;
  void AppendStartMarkup(const Node& node, NamespaceMap* map) override;
  void AppendElement(StringAccumulator* out, const Element& element, NamespaceMap* map) override;
  void AppendAttribute(StringAccumulator* out, const Element& element,
                       const AttributeEntry& attribute, NamespaceMap* map) override;
  void AppendCustomAttributes(StringAccumulator* out, const Element& element,
                              NamespaceMap* map) override;

  // The elements written, in order.
  const std::vector<const Element*>& elements() const { return elements_; }

 private:
  PageSerializerDelegate* delegate_;
  const Document& document_;
  std::vector<const Element*> elements_;
  // Elements that received a rewritten link: one per element.
  std::set<const Element*> rewritten_;
};

class PageSerializer {
 public:
  PageSerializer(std::deque<SerializedResource>* resources, PageSerializerDelegate* delegate)
      : resources_(resources), delegate_(delegate) {}

  // Adds the frame's document (nothing for a frame without one), then what its elements use: the
  // images of img elements and of inline and presentation styles, the sheets of link and style
  // elements and the images and fonts those sheets name.
  void SerializeFrame(InProcessFrame* frame);
  // Adds `sheet`'s text under `url` (a charset rule, then its rules), once per URL; an invalid or
  // data: URL (a style element's sheet) adds nothing of its own. Then the sheets it imports.
  void SerializeCssStyleSheet(StyleSheet* sheet, const runtime_base::ParsedUrl& url);
  // The images and fonts a rule's declarations name, the sheet an import rule brings in, and
  // the same for the children of grouping rules.
  void RetrieveResourcesForRule(RuleWrapper* rule);
  // The loaded images and fetched font files the values of `properties` name.
  void RetrieveResourcesForProperties(const PropertySet* properties, Document* document);
  void RetrieveResourcesForValue(const StyleValue* value, Document* document);
  // Adds an image's encoded bytes under `url`: nothing while it has none (loading, failed) or
  // when the URL may not be added.
  void AddImageToResources(StyleImageContent* image, const runtime_base::ParsedUrl& url);
  // Adds a fetched font file under its URL.
  void AddFontToResources(FontResource* font);
  // Whether a resource of `url` may be added: valid, not added yet, not a data: URL, not
  // skipped by the delegate.
  bool ShouldAddUrl(const runtime_base::ParsedUrl& url);
  // Appends the resource unless the delegate skips its data; the URL joins the set.
  void AddToResources(const std::string& mime_type, bool response_flag,
                      std::shared_ptr<const std::string> data, const runtime_base::ParsedUrl& url);

 private:
  std::deque<SerializedResource>* resources_;
  PageSerializerDelegate* delegate_;
  std::set<std::string> urls_;
};

// The comment a saved page starts with, naming where it was saved from: "--" in the URL is
// broken up so that the comment cannot end early.
std::string BuildSavedFromComment(const std::string& url);

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_SERIALIZER_H_
