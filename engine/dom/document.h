// Document: the record of a frame's document that script contexts and script execution read: its
// URL, origin (and whether script set its domain), policy list, the line of its script-capable
// parser, whether scripts are enabled, and its named-item tables. It is the execution context of
// its window's script contexts and a wrappable object of the "Document" interface.
//
//   auto* document = engine::MakeGarbageCollected<engine::Document>(
//       "https://a.example/", runtime_base::SecurityOrigin::Create("https", "a.example", 0));
//   document->AddNamedItem("pic", image_element, nullptr);
//   document->SetDomain("example", &errors);   // script's `document.domain = "example"`
//
// This is the least real document: it holds no node tree. Named items are (element, content
// frame) entries by name instead of the elements' own name and id attributes, and a named item
// with more than one element is given to script as a new array instead of a live collection; a
// domain that is a single label is taken for a public suffix (there is no suffix list). The
// document object model's Document (its node tree, lifecycle, named-item maps and collections)
// replaces it, and the frame's feature-use recorder replaces the counts kept here. Lives on the
// collected heap of its thread; a frame holds it.

#ifndef ENGINE_DOM_DOCUMENT_H_
#define ENGINE_DOM_DOCUMENT_H_

#include <stdint.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/bindings/binding_error_state.h"
#include "engine/bindings/wrappable_object.h"
#include "engine/dom/content_security_policy.h"
#include "engine/dom/execution_context.h"
#include "runtime_base/url/security_origin.h"

namespace engine {

class LocalFrame;

// Counted each time script of a framed document sets its domain.
inline constexpr uint16_t kDocumentSetDomainFeature = 739;

class Document final : public WrappableObject, public ExecutionContext {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // One element of a named item; `content_frame` is set for an inline frame element with a frame.
  struct NamedItem {
    WrappableObject* element = nullptr;
    LocalFrame* content_frame = nullptr;
  };

  Document(std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;
  bool CanExecuteScripts(int32_t reason) const override;
  bool IsDocument() const override { return true; }

  const std::string& url() const { return url_; }
  const runtime_base::SecurityOrigin& origin() const { return *origin_; }
  const base::RefPtr<runtime_base::SecurityOrigin>& origin_ref() const { return origin_; }
  // The markup text the document was made from (empty for a loaded one).
  const std::string& text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }
  // True once script set the origin's domain.
  bool domain_was_set() const { return origin_->domain_was_set(); }
  // The domain script reads: the one it set, else the origin's host (empty for a unique origin).
  const std::string& domain() const { return origin_->domain(); }
  // Script sets the domain: `domain` is canonicalised as a host and must be the origin's host or
  // a suffix of it after a dot (an address host only itself, a single label never). A refusal
  // records a security error in `errors` and changes nothing; a document without a frame
  // changes nothing either. Afterwards the document origin observer hears of the change.
  void SetDomain(const std::string& domain, BindingErrorState* errors);
  ContentSecurityPolicy& policy() { return policy_; }
  void set_scripts_enabled(bool enabled) { scripts_enabled_ = enabled; }
  // The zero-based line of the script-capable parser, or -1 without one.
  int32_t parser_line() const { return parser_line_; }
  void set_parser_line(int32_t line) { parser_line_ = line; }
  // The frame the document is attached to, or null.
  LocalFrame* frame() const { return frame_; }
  void set_frame(LocalFrame* frame) { frame_ = frame; }

  // The feature-use counter: how often each feature was used by script of this document.
  void CountFeatureUse(uint16_t feature_id) { ++feature_uses_[feature_id]; }
  int32_t FeatureUseCount(uint16_t feature_id) const {
    auto found = feature_uses_.find(feature_id);
    return found != feature_uses_.end() ? found->second : 0;
  }

  // The named-item tables: named items, and extra named items (names found only by id).
  void AddNamedItem(const std::string& name, WrappableObject* element, LocalFrame* content_frame);
  void AddExtraNamedItem(const std::string& name, WrappableObject* element);
  // Removes one entry of `element` under `name` from both tables.
  void RemoveNamedItem(const std::string& name, WrappableObject* element);
  bool HasNamedItem(const std::string& name) const { return named_items_.count(name) != 0; }
  bool HasExtraNamedItem(const std::string& name) const {
    return extra_named_items_.count(name) != 0;
  }
  // The elements of a name, named items first; empty when it has none.
  std::vector<NamedItem> NamedItemsOf(const std::string& name) const;

 private:
  std::string url_;
  base::RefPtr<runtime_base::SecurityOrigin> origin_;
  std::string text_;
  ContentSecurityPolicy policy_;
  bool scripts_enabled_ = true;
  int32_t parser_line_ = -1;
  LocalFrame* frame_ = nullptr;
  std::map<std::string, std::vector<NamedItem>> named_items_;
  std::map<std::string, std::vector<NamedItem>> extra_named_items_;
  std::map<uint16_t, int32_t> feature_uses_;
};

// Told when script changed a framed document's origin (its domain), so that the document's
// script contexts take the origin's new security token. The frame layer installs it at start-up;
// null: nobody listens.
using DocumentOriginObserver = void (*)(Document* document);
void SetDocumentOriginObserver(DocumentOriginObserver observer);

}  // namespace engine

#endif  // ENGINE_DOM_DOCUMENT_H_
