// LinkElement: the HTML link element. From its rel attribute it makes one link resource (a style
// sheet, an imported document, or a further kind; link_resource.h), keeps it informed of
// attribute changes and of insertion and removal, holds its document's load event back until the
// resource's outcome has been announced, and fires the load or error event for it on a later
// task. Style resolution asks it for its style-sheet resource and its imported document; the
// document's icon and manifest queries read what its rel and sizes attributes declare.
//
//   auto* link = engine::LinkElement::Create(*document, engine::kCreatedByScript);
//   link->SetAttribute(rel_attr, text("stylesheet"));
//   document->head()->AppendChild(link, &errors);   // the resource is made and processed
//   // ... the resource loaded: link->NotifyLoadFinished(0) fires `load` on a later task.
//
// Only a connected link outside a shadow tree, or a style-sheet link inside one, has a resource;
// any other link in a shadow tree adds one console warning when inserted and does nothing else.
// Collected with its node arena; main thread only.

#ifndef ENGINE_HTML_ELEMENTS_LINK_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_LINK_ELEMENT_H_

#include <stdint.h>

#include <utility>
#include <vector>

#include "engine/dom/collections/dom_token_list.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/elements/link_rel_tokens.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

class LinkImportResource;
class LinkRelationList;
class LinkResource;
class LinkStyleSheetResource;

// Features a link counts on its page.
inline constexpr uint16_t kLinkDisabledAttributeFeature = 809;
inline constexpr uint16_t kLinkReferrerPolicyAttributeFeature = 1757;

// What the referrer-policy attribute asks for: 1 (the document's own policy) until it names one.
inline constexpr uint8_t kLinkPolicyNoReferrer = 0;
inline constexpr uint8_t kLinkPolicyDefault = 1;
inline constexpr uint8_t kLinkPolicyNoReferrerWhenDowngrade = 2;
inline constexpr uint8_t kLinkPolicyOrigin = 3;
inline constexpr uint8_t kLinkPolicyOriginWhenCrossOrigin = 4;
inline constexpr uint8_t kLinkPolicySameOrigin = 5;
inline constexpr uint8_t kLinkPolicyStrictOrigin = 6;
inline constexpr uint8_t kLinkPolicyStrictOriginWhenCrossOrigin = 7;
inline constexpr uint8_t kLinkPolicyUnsafeUrl = 8;
// The policy a referrer-policy keyword names (ASCII case ignored); false, `policy` untouched, for
// any other text.
bool ParseReferrerPolicyKeyword(const RefString& value, uint8_t* policy);

// The policy a referrer-policy attribute names (its keywords ignore ASCII case); an unknown one
// gives kLinkPolicyDefault.
uint8_t ParseReferrerPolicy(const RefString& value);

// The CORS setting of the crossorigin attribute: none without it, anonymous for any value but
// use-credentials.
enum class LinkCorsSetting : int32_t { kNone = 0, kAnonymous = 1, kUseCredentials = 2 };

// The six notifications of the link's loader, each firing its own event type at the element.
// The first two are also the outcome of the style-sheet resource.
enum class LinkLoaderEvent : int32_t {
  kLoad = 0,
  kError = 1,
  kPrepareStart = 2,
  kPrepareStop = 3,
  kPrepareLoad = 4,
  kPrepareDocumentLoaded = 5,
};

// Raises `document`'s load-event delay count by one for as long as it lives; moving hands the
// delay on. Releasing it lowers the count (at 0 the document checks whether loading completed).
class LinkLoadEventDelay {
 public:
  explicit LinkLoadEventDelay(Document& document);
  LinkLoadEventDelay(LinkLoadEventDelay&& other) noexcept;
  LinkLoadEventDelay(const LinkLoadEventDelay&) = delete;
  LinkLoadEventDelay& operator=(LinkLoadEventDelay&&) = delete;
  ~LinkLoadEventDelay();

 private:
  GcRootHandle<Document> document_;
};

// The icon sizes of a sizes attribute's tokens, in order: "WxH" in decimal digits gives (W, H)
// and "any" (0, 0); other tokens, and numbers past 32 bits, give nothing.
std::vector<std::pair<int32_t, int32_t>> ParseIconSizes(const DomTokenList& tokens);

class LinkElement final : public HtmlElement, private DomTokenListObserver {
 public:
  static constexpr const char* kNodeClassName = "HTMLLinkElement";
  static const WrapperTypeRecord kWrapperTypeRecord;

  static LinkElement* Create(Document& document, int32_t flags);
  LinkElement(Document* document, bool created_by_parser);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;
  void OnAttributeChanged(const AttributeChange& change) override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  bool IsUrlAttribute(const AttributeEntry& entry) const override;
  static bool IsUrlAttributeName(const QualifiedName* name);

  // The resource, made on first need for a link that may have one (ShouldProcessResource); null
  // for any other, and for a client-made kind the frame's client did not make.
  LinkResource* GetOrCreateLinkResource();
  // Connected, and outside a shadow tree or allowed there by its rel.
  bool ShouldProcessResource() const;
  // The resource when one was made, without making one.
  LinkResource* link_resource() const { return resource_; }
  // The resource when it is a style sheet, else null.
  LinkStyleSheetResource* StylesheetResource() const;
  // The imported document of a connected import link whose load started and did not fail.
  Document* ImportedDocument() const;

  // The loader's notifications: the event of `type`, trusted, fired at the element now.
  void DispatchLinkEvent(LinkLoaderEvent type);
  // A style-sheet resource that is neither loading nor still parsing its sheet starts loading:
  // true; otherwise false.
  bool StartStylesheetLoad();
  // The style-sheet resource's load ended (`status` 0: it succeeded). The first report posts the
  // load-event task; later ones do nothing.
  void NotifyLoadFinished(int32_t status);
  // The imported document's load ended: load or error (as the resource says) on a later task.
  void NotifyImportFinished() { PostLoadEventTask(*this); }
  // The style-sheet resource blocks rendering: counted once as a pending sheet of the document.
  void BlockRendering();

  // The href attribute's name when type is "text/css" (ignoring ASCII case), else null.
  const QualifiedName* SubresourceAttributeName() const;
  // The href attribute resolved against the document, or the empty URL when it is empty.
  runtime_base::ParsedUrl Href();
  // The parser is done with the element: it no longer counts as parser-made.
  void ClearCreatedByParser();

  // What the element declares to the document's icon and manifest queries.
  LinkDeclaration Describe() const;

  const LinkRelTokens& rel() const { return rel_; }
  const RefString& type_value() const { return type_; }
  const RefString& media_value() const { return media_; }
  LinkCorsSetting cors_setting() const { return cors_setting_; }
  const RefString& as_value() const { return as_; }
  uint8_t referrer_policy() const { return referrer_policy_; }
  const std::vector<std::pair<int32_t, int32_t>>& icon_sizes() const { return icon_sizes_; }
  bool created_by_parser() const { return created_by_parser_; }
  // The sizes attribute as a token list (element.sizes).
  DomTokenList* sizes() const { return sizes_; }
  // The rel attribute as a token list (element.relList).
  LinkRelationList* RelList() const { return rel_list_; }

  // Whether the link's resource (made now when it may have one) is a style sheet.
  bool HasStyleSheetResource();
  // For a link with a style-sheet resource: it has no sheet yet and the parser made the link.
  bool IsWaitingForSheet() const;

 private:
  // The sizes token list's value changed: the icon sizes are read again, then the resource
  // processes.
  void TokenListValueChanged() override;
  void DidChangeSizesTokens();
  // GetOrCreateLinkResource, then the resource's Process.
  void ProcessResource();
  // Holds the document's load event and fires load or error at the element on a later task.
  static void PostLoadEventTask(LinkElement& element);
  void DispatchLoadOutcome();
  LinkResource* CreateLinkResource();

  LinkResource* resource_ = nullptr;
  RefString type_;
  RefString media_;
  LinkCorsSetting cors_setting_ = LinkCorsSetting::kNone;
  uint8_t referrer_policy_ = kLinkPolicyDefault;
  AttributeTokenList* sizes_ = nullptr;
  LinkRelationList* rel_list_ = nullptr;
  std::vector<std::pair<int32_t, int32_t>> icon_sizes_;
  LinkRelTokens rel_;
  RefString as_;
  bool created_by_parser_;
};

// The link element of `node`, or null when it is not one.
LinkElement* ToLinkElement(Node* node);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_LINK_ELEMENT_H_
