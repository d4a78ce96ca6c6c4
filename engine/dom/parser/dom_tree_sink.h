// DomTreeSink: the tree builder's sink over real nodes: elements made by the document's element
// creation (the HTML layer's classes where they exist), attributes as qualified names, text nodes
// that merge with an adjacent text node, and the parser's child-list operations.
//
//   engine::DomTreeSink sink(document, document);       // or (document, fragment)
//   runtime_base::MarkupTreeBuilder builder(&sink, options, &errors);
//   sink.FlushPendingText();                            // before anyone reads the tree
//
// Consecutive text at one insertion point is gathered and becomes one node (or one quiet append
// to the text node before it) when any other operation comes or FlushPendingText is called, so
// long text given in many pieces is copied once. Handles are the nodes themselves. One parser's,
// on the main thread; the parser traces the nodes the sink holds.

#ifndef ENGINE_DOM_PARSER_DOM_TREE_SINK_H_
#define ENGINE_DOM_PARSER_DOM_TREE_SINK_H_

#include <string>

#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/markup/markup_tree_sink.h"

namespace engine {

class Document;
class Element;
class Node;
class ParentNode;

// What a sink tells the form element class (which lies above the node tree) of a form that the
// tree builder demoted: a form opened inside a table and closed at once. Installed at start-up;
// null (the default) tells nobody.
using DemotedFormHook = void (*)(Element& form);
void SetDemotedFormHook(DemotedFormHook hook);

class DomTreeSink final : public runtime_base::MarkupTreeSink {
 public:
  // The tree is built in `root`: the document itself, or a fragment of it.
  DomTreeSink(Document* document, ParentNode* root);

  // Optimization: inline, as every other operation of the parser calls it and most find nothing
  // pending.
  void FlushPendingText() {
    if (pending_parent_ != nullptr) InsertPendingText();
  }
  bool HasPendingText() const { return pending_parent_ != nullptr; }
  void Trace(runtime_base::GcTracer* tracer) const;
  // What ChangeEncoding calls (the parser's decoder), or null.
  void set_encoding_listener(void (*listener)(void* context, runtime_base::TextEncoding),
                             void* context) {
    encoding_listener_ = listener;
    encoding_context_ = context;
  }

  // MarkupTreeSink.
  runtime_base::MarkupNode Root() override;
  runtime_base::MarkupNode CreateElement(runtime_base::MarkupNamespace ns,
                                         runtime_base::MarkupName local_name,
                                         const runtime_base::MarkupAttribute* attributes,
                                         size_t count,
                                         runtime_base::MarkupNode intended_parent) override;
  runtime_base::MarkupNode CreateComment(const runtime_base::MarkupText& data) override;
  void AppendChild(runtime_base::MarkupNode parent, runtime_base::MarkupNode child) override;
  void InsertBefore(runtime_base::MarkupNode parent, runtime_base::MarkupNode child,
                    runtime_base::MarkupNode reference) override;
  void InsertText(runtime_base::MarkupNode parent, runtime_base::MarkupNode reference,
                  const char16_t* characters, uint32_t length, bool fits_8bit) override;
  void InsertText8(runtime_base::MarkupNode parent, runtime_base::MarkupNode reference,
                   const uint8_t* characters, uint32_t length) override;
  void Detach(runtime_base::MarkupNode node) override;
  void MoveChildren(runtime_base::MarkupNode from, runtime_base::MarkupNode to) override;
  runtime_base::MarkupNode ParentOf(runtime_base::MarkupNode node) override;
  runtime_base::MarkupNode TemplateContents(runtime_base::MarkupNode template_element) override;
  void AddMissingAttributes(runtime_base::MarkupNode element,
                            const runtime_base::MarkupAttribute* attributes, size_t count) override;
  void AppendDoctype(runtime_base::MarkupName name, const runtime_base::MarkupText& public_id,
                     const runtime_base::MarkupText& system_id) override;
  void SetQuirksMode(runtime_base::MarkupQuirksMode mode) override;
  void AssociateWithFormWhileParsing(runtime_base::MarkupNode element,
                                     runtime_base::MarkupNode form,
                                     runtime_base::MarkupNode intended_parent) override;
  void ElementPopped(runtime_base::MarkupNode element) override;
  void FormDemoted(runtime_base::MarkupNode form) override;
  void ChangeEncoding(runtime_base::TextEncoding encoding) override;

 private:
  // The parser's attributes of an element constructed at once by its definition.
  void SetAttributesAfterConstruction(Element* element, AttributeSpan attributes);
  // The qualified name of an element (`attribute` false) or an attribute with no prefix, in `ns`
  // with the interned `local_name`: a new reference.
  // `custom_name`, when given, tells whether the local name is a valid custom element name.
  QualifiedNameRef NameOf(runtime_base::MarkupNamespace ns, runtime_base::MarkupName local_name,
                          bool attribute, bool* custom_name = nullptr);
  // Makes the pending text a text node (or the end of the one before its place) and clears it.
  void InsertPendingText();
  // Moves a first piece of text held as its record into pending_text_.
  void GatherPendingRecord();
  // The interned record of a class attribute's value, from the recent ones when its text is one
  // of theirs.
  RefString ClassValueOf(const runtime_base::MarkupText& text);

  // Optimization: the names made lately, found by their local name's interned record (which lives
  // as long as the thread), their namespace and their kind, so that most elements and attributes
  // skip the qualified-name table. Each entry holds a reference until it is replaced or the sink
  // goes.
  struct RecentName {
    runtime_base::MarkupName local_name = nullptr;
    runtime_base::MarkupNamespace ns = runtime_base::MarkupNamespace::kNone;
    bool attribute = false;
    // Whether the local name is a valid custom element name (read for elements only).
    bool custom_name = false;
    QualifiedNameRef name;
  };
  static constexpr size_t kRecentNames = 64;
  RecentName recent_names_[kRecentNames];
  // Optimization: the class values interned lately, found by their length and end units. The
  // element interns its class value to find its token set; a value given interned skips the hash
  // of its text and the probe of the thread's intern table, which the same few values of a page
  // would otherwise repeat for every element.
  static constexpr size_t kRecentClassValues = 64;
  InternedString recent_class_values_[kRecentClassValues];
  // Optimization: the records of short 8-bit text runs made lately, found by their length and
  // units. A page repeats the same few short runs (the white space between its tags above all);
  // text nodes never change their record in place, so those runs share one record and skip an
  // allocation each, and the sweep finalising their nodes frees none.
  static constexpr uint32_t kShortRunLength = 24;
  static constexpr size_t kRecentShortRuns = 64;
  RefString recent_short_runs_[kRecentShortRuns];
  // The record of a short run of 8-bit units, from the recent ones when its units are one of
  // theirs; the units come as 8-bit or as 16-bit units that all fit 8 bits.
  template <typename Unit>
  RefString ShortRunRecord(const Unit* characters, uint32_t length);

  Document* document_;
  ParentNode* root_;
  // Gathered text: where it goes and what it is.
  ParentNode* pending_parent_ = nullptr;
  Node* pending_before_ = nullptr;
  // Optimization: text that comes in one piece (the common case) becomes its record at once,
  // uncopied; a second piece moves it into pending_text_, where the pieces gather.
  RefString pending_record_;
  std::u16string pending_text_;
  bool pending_fits_8bit_ = true;
  void (*encoding_listener_)(void*, runtime_base::TextEncoding) = nullptr;
  void* encoding_context_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_DOM_PARSER_DOM_TREE_SINK_H_
