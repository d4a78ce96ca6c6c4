// StyleElement: the HTML style element. Its text becomes a style sheet (parsed by the sheet
// parser) when it is connected and its children are complete, again when its children change,
// and the sheet goes when it leaves the tree. After each processing it fires `load` (or `error`
// for a failed one) on a task, holding the document's load event back until the task ran.
//
//   auto* style = engine::StyleElement::Create(*document, engine::kCreatedByScript);
//   style->AppendChild(document->CreateTextNode(text), &errors);
//   document->body()->AppendChild(style, &errors);     // processed: style->sheet()
//
// Every new sheet counts as a pending sheet of the document until it has loaded: at once when it
// has no imports; a sheet whose imports are still downloading is not loaded yet, and fires its
// event once the last import arrived (`error` when one failed). Elements of one document with the
// same text share their parsed sheet until an edit through one of them copies it.
//
// Notification rules: while a task is scheduled a second success is ignored, but every failure
// schedules another task; each task fires `load` when the last notification before it ran was a
// success, else `error`. Each new sheet gets a new script-facing sheet object carrying the media
// attribute's queries; the document's style engine applies the object's rules under those
// queries, unless script disabled it. A later change of the media attribute gives the connected
// sheet of an active document the new queries at once (the scope's sheets are then recomputed),
// and a change of title retitles the sheet of an element outside shadow trees. A type attribute
// other than empty or "text/css" (ASCII case-insensitive) makes no sheet. Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_HTML_STYLE_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_HTML_STYLE_ELEMENT_H_

#include <stdint.h>

#include <memory>

#include "base/callback/bound_callback.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

class LoadEventDelayToken;

class ParsedMediaQueryList;
class ParsedStyleSheet;
class StyleSheet;

class StyleElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static StyleElement* Create(Document& document, int32_t flags);
  StyleElement(Document* document, bool created_by_parser);

  void Trace(GcTracer* tracer) const override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void DidNotifySubtreeInsertions() override;
  void RemovedFrom(ParentNode* insertion_point) override;
  void ChildrenChanged(const ChildrenChangeRecord& change) override;
  void FinishParsingChildren() override;
  void OnAttributeChanged(const AttributeChange& change) override;

  // The media and type attributes' values (null when absent).
  RefString Media();
  RefString Type();

  // The sheet of the element's text, or null while it has none: the rules of its sheet object,
  // which script edits may have replaced by a copy of their own.
  ParsedStyleSheet* sheet() const;
  // The script-facing sheet object (element.sheet), made with each new sheet; null while the
  // element has none.
  StyleSheet* sheet_object() const { return sheet_object_; }
  // The sheet object of a style element; null for any other node.
  static StyleSheet* SheetObjectOfOwner(Node* node);
  // The sheet a style-sheet owner node gives the document's style engine (null for nodes that
  // are not style elements, and while the element has none).
  static ParsedStyleSheet* SheetOfOwner(Node* node, const ParsedMediaQueryList** media);
  // The sheet was processed: status 0 for success, any other value for failure.
  void NotifySheetLoaded(int32_t status);
  bool load_event_scheduled() const { return load_event_scheduled_; }
  // The task NotifySheetLoaded posts: it fires the event on `element`, then releases `token`
  // (which the task owns, so a task dropped unrun releases it too).
  static base::BoundCallback BindLoadEventTask(GcRootHandle<StyleElement> element,
                                               std::unique_ptr<LoadEventDelayToken> token);

  // What the sheet asks of its owner as its imports load: whether the sheet has loaded (which
  // ends the pending sheet the element counted), that it and its imports arrived, and that an
  // import began after it had loaded (counted as a pending sheet again).
  bool SheetLoaded();
  void NotifyLoadedSheet(bool load_error);
  void StartLoadingDynamicSheet();

 private:
  // Parses the text into a new sheet; 1 for a fatal failure, 0 otherwise.
  int32_t Process();
  // Processes, then reports a failure at once, or lets the new sheet report its load when its
  // imports have arrived (at once when it has none).
  void ProcessAndNotify();
  // Ends the pending sheet the element counted, if any.
  void EndPendingSheet();
  // Holds the document's load event back while the sheet's imports load (once per load).
  void DelayLoadEventForImports();
  // Fires the event, then releases the delay `token` holds for it.
  void DispatchLoadOrErrorEvent(LoadEventDelayToken& token);

  // Detaches the sheet object from the element (its rules stay with it).
  void DropSheetObject();

  StyleSheet* sheet_object_ = nullptr;
  bool created_by_parser_;
  // Where the element's start tag stood in the markup its parser read (0, 0 for an element
  // made otherwise): the start of its sheet's text, which the sheet keeps.
  uint32_t start_line_ = 0;
  uint32_t start_column_ = 0;
  bool load_event_scheduled_ = false;
  bool sheet_loaded_successfully_ = false;
  bool pending_sheet_counted_ = false;
  uint8_t pending_sheet_flag_ = 0;
  // The document whose load event waits for the sheet's imports, while they load.
  Document* delaying_document_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_HTML_STYLE_ELEMENT_H_
