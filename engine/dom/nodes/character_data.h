// CharacterData and its kinds: the leaf nodes that hold text (Text, CdataSection) or a comment.
//
//   engine::Text* text = engine::Text::Create(document, data);   // null data: the empty string
//   text->data();
//
// The data is never the null string. Text nodes carry kNodeIsText (and kNodeCreatedByEditing
// when editing made them); comments carry neither. The DOM Standard's data operations (substring,
// append, insert, delete, replace, set) count in UTF-16 units; an offset past the length is an
// IndexSizeError (code 1) and changes nothing, a count past the end is cut to it. Every change
// runs one update path: the layout text, the synchronous tree observers, the tree version, the
// live ranges, then the parent's children-changed and the legacy mutation events. Text nodes add
// the operations across adjacent text siblings (split, whole text, replace whole text, merge).
// Nodes live in the node arena of their thread; main thread only.

#ifndef ENGINE_DOM_NODES_CHARACTER_DATA_H_
#define ENGINE_DOM_NODES_CHARACTER_DATA_H_

#include <utility>
#include <vector>

#include "engine/dom/nodes/node.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

class InstructionSheetLoad;

// Where a data change comes from: script and API operations (which tell everyone), or the
// parser's quiet append (which tells no synchronous observer and fires no legacy event).
enum class MutationSource : int32_t { kQuiet = 0, kScript = 1 };

class CharacterData : public Node {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  const RefString& data() const { return data_; }
  uint32_t length() const { return data_.Length(); }

  // The data operations of the DOM Standard.
  // The data from `offset`, at most `count` units; null with code 1 when offset > length.
  RefString SubstringData(uint32_t offset, uint32_t count, BindingErrorState* errors) const;
  void AppendData(const RefString& data);
  // The parser's append: no synchronous observers, no live ranges, no legacy events.
  void AppendDataQuietly(const RefString& data);
  void InsertData(uint32_t offset, const RefString& data, BindingErrorState* errors);
  void DeleteData(uint32_t offset, uint32_t count, BindingErrorState* errors);
  void ReplaceData(uint32_t offset, uint32_t count, const RefString& data,
                   BindingErrorState* errors);
  // Replaces the whole data (null: the empty string) through the update path.
  void SetData(const RefString& data);
  // The count the operations use: `count` cut to the end; false with code 1 when offset > length.
  [[nodiscard]] static bool ValidateOffsetAndCount(uint32_t offset, uint32_t count, uint32_t length,
                                                   uint32_t* effective_count,
                                                   BindingErrorState* errors);
  // Replaces the data by its interned record (no notification).
  void AtomizeData();

  RefString nodeValue() const override { return data_; }
  void SetNodeValue(const RefString& value) override { SetData(value); }
  bool IsCharacterDataNode() const override { return true; }

 protected:
  CharacterData(Document* document, const RefString& data, uint32_t flags);

  // What the live ranges are told of a change: a removal, then an insertion, at one offset.
  struct RangeChange {
    uint32_t offset = 0;
    uint32_t removed = 0;
    uint32_t inserted = 0;
    bool tell_removal = false;
    bool tell_insertion = false;
  };
  // The single update path of every change: store, layout text, synchronous observers (script
  // changes), tree version, live ranges, then DidModifyData.
  void SetDataAndUpdate(const RefString& new_data, uint32_t offset, uint32_t old_length,
                        uint32_t new_length, MutationSource source, const RangeChange& ranges);
  // Mutation records, the parent's children-changed and the legacy events of a change.
  void DidModifyData(const RefString& old_data, MutationSource source);
  // Replaces the data without any notification (construction, merging).
  void StoreData(const RefString& data);
  // Told at the end of every change through the update path.
  virtual void DidChangeData() {}

 private:
  RefString data_;
};

// Whether `text` is null or holds only markup whitespace (space, tab, LF, FF, CR).
bool IsNullOrWhitespaceOnly(const RefString& text);

class Text : public CharacterData {
 public:
  static constexpr const char* kNodeClassName = "Text";
  static WrapperTypeRecord kWrapperTypeRecord;
  // A text node of `document` (null: no scope); null data gives the empty string.
  static Text* Create(Document* document, const RefString& data);
  // A text node made by editing (kNodeCreatedByEditing set).
  static Text* CreateEditingText(Document* document, const RefString& data);
  Text(Document* document, const RefString& data, uint32_t flags = kTextConstructionFlags)
      : CharacterData(document, data, flags) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  RefString nodeName() const override;
  NodeType nodeType() const override { return kTextNode; }
  Node* Clone(bool deep) override;
  // The style recalculation's step for text: a text node with a box takes the text style made
  // from its parent's style; the style marks are cleared.
  void RecalculateTextStyle(int32_t change);
  // Attachment makes the text's layout node when its layout parent takes one.
  void AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) override;

  // A new node of the same class and document holding `data`.
  virtual Text* CloneWithData(const RefString& data);
  // The DOM Standard's splitText: the data from `offset` moves to a new node inserted after this
  // one (unattached without a parent); null with code 1 when offset > length.
  Text* SplitText(uint32_t offset, BindingErrorState* errors);
  // The data of the run of adjacent text and CDATA siblings around this node, in order.
  RefString WholeText() const;
  // Removes the rest of the run and sets this node's data to `content`; with empty content this
  // node goes too and the result is null.
  Text* ReplaceWholeText(const RefString& content);
  // Normalisation's step: empty data removes this node; otherwise following text siblings (not
  // CDATA) are appended and removed. Returns the next node to visit in post order.
  Node* MergeFollowingTextSiblings();
  // The layout text follows a data change at (offset, replaced length).
  void UpdateLayoutNodeText(uint32_t offset, uint32_t length);
};

class CdataSection final : public Text {
 public:
  static constexpr const char* kNodeClassName = "CDATASection";
  static CdataSection* Create(Document* document, const RefString& data);
  CdataSection(Document* document, const RefString& data) : Text(document, data) {}
  RefString nodeName() const override;
  NodeType nodeType() const override { return kCdataSectionNode; }
  Node* Clone(bool deep) override;
  Text* CloneWithData(const RefString& data) override;
};

class Comment final : public CharacterData {
 public:
  static constexpr const char* kNodeClassName = "Comment";
  static WrapperTypeRecord kWrapperTypeRecord;
  static Comment* Create(Document* document, const RefString& data);
  Comment(Document* document, const RefString& data)
      : CharacterData(document, data, kLeafConstructionFlags) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  RefString nodeName() const override;
  NodeType nodeType() const override { return kCommentNode; }
  Node* Clone(bool deep) override;
};

// A leaf with three texts: the DOM Standard's DocumentType.
class DocumentType final : public Node {
 public:
  static constexpr const char* kNodeClassName = "DocumentType";
  static WrapperTypeRecord kWrapperTypeRecord;
  DocumentType(Document* document, const RefString& name, const RefString& public_id,
               const RefString& system_id);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const RefString& name() const { return name_; }
  const RefString& public_id() const { return public_id_; }
  const RefString& system_id() const { return system_id_; }
  RefString nodeName() const override { return name_; }
  NodeType nodeType() const override { return kDocumentTypeNode; }
  Node* Clone(bool deep) override;
  // A doctype placed under its document becomes the document's doctype, and stops being it
  // when taken out.
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;

 private:
  RefString name_;
  RefString public_id_;
  RefString system_id_;
};

// A leaf of a target and data: the DOM Standard's ProcessingInstruction. A style-sheet
// instruction ("xml-stylesheet") that is a child of a document with a frame reads its data as
// pseudo-attributes and loads the CSS sheet they name, which then applies to the document as a
// link element's sheet does; the fetch and the sheet object are the style layer's
// (engine/dom/hooks/instruction_sheet_hooks.h). XSL sheets are recognised but, as there is no
// XSL transformation here, never fetched. States: no sheet; loading (fetched, counted as a
// pending sheet); loaded (parsed, no longer pending). A change of data or a removal from the
// document returns the node to no sheet, ending a pending count on the way.
class ProcessingInstruction final : public CharacterData {
 public:
  static constexpr const char* kNodeClassName = "ProcessingInstruction";
  // The target of instructions that name style sheets.
  static constexpr char kStyleSheetTarget[] = "xml-stylesheet";
  // Whether XSL transformation is available: it is not, so XSL sheets are never loaded.
  static constexpr bool kXslTransformationAvailable = false;

  static ProcessingInstruction* Create(Document* document, const RefString& target,
                                       const RefString& data);
  ProcessingInstruction(Document* document, const RefString& target, const RefString& data)
      : CharacterData(document, data, kLeafConstructionFlags), target_(target) {}
  const RefString& target() const { return target_; }
  const RefString& Target() const { return target_; }
  RefString nodeName() const override { return target_; }
  NodeType nodeType() const override { return kProcessingInstructionNode; }
  Node* Clone(bool deep) override;
  void Trace(GcTracer* tracer) const override;

  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;

  // Parses the data as pseudo-attributes when this is a style-sheet instruction that is a child
  // of a document with a frame: sets the kind, title, media and alternate fields and gives the
  // href and charset. False for anything that is not to be loaded (another target or place, a
  // malformed data text, a type neither CSS nor XSL, an alternate sheet without a title).
  [[nodiscard]] bool ParseStyleSheetRequest(RefString* href, RefString* charset);
  // Starts loading the sheet `href` names (a reference into the document itself loads nothing).
  void StartSheetLoad(const RefString& href, const RefString& charset);
  // The fetch of a CSS sheet completed: the sheet is made and its text parsed.
  void OnCssSheetFetched(const RefString& href, const runtime_base::ParsedUrl& base_url,
                         const RefString& charset, InstructionSheetLoad* resource);
  // The fetch of an XSL sheet completed: its text is recorded (no transformation runs), holding
  // back the document's load event while it is taken.
  void OnXslSheetFetched(const RefString& href, const runtime_base::ParsedUrl& base_url,
                         const RefString& text);
  // Parses the fetched text into the sheet and ends the load.
  void ParseFetchedText();
  // The sheet finished loading (with what it imports): the pending count ends. False while it
  // still loads.
  bool OnSheetLoadFinished();
  // The data changed: the sheet goes and the data is read again.
  void DataChanged();

  bool is_css() const { return is_css_; }
  bool is_xsl() const { return is_xsl_; }
  bool alternate() const { return alternate_; }
  bool loading() const { return loading_; }
  bool pending() const { return pending_; }
  const RefString& title() const { return title_; }
  const RefString& media() const { return media_; }
  const RefString& local_reference() const { return local_reference_; }
  // The loaded (or loading) sheet, or null.
  InstructionSheetLoad* sheet() const { return sheet_; }
  // The recorded XSL sheet's URL and text (null while there is none).
  const RefString& xsl_sheet_text() const { return xsl_text_; }

 protected:
  void DidChangeData() override { DataChanged(); }

 private:
  // Ends a pending load's count and drops the sheet.
  void ClearSheet();
  // Ends the pending-sheet count of the load, when one is counted.
  void EndPendingSheet();

  RefString target_;
  RefString local_reference_;
  RefString title_;
  RefString media_;
  // The fetch and then the sheet; null for none.
  InstructionSheetLoad* sheet_ = nullptr;
  RefString xsl_href_;
  RefString xsl_text_;
  uint8_t blocking_kind_ = 0;
  // A pending sheet is counted for the load.
  bool pending_ = false;
  bool loading_ = false;
  bool alternate_ = false;
  bool is_css_ = false;
  bool is_xsl_ = false;
  bool registered_candidate_ = false;
};

// The name-to-value pairs of a pseudo-attribute text (name="value" or name='value', separated by
// whitespace, values with the predefined and numeric character references decoded); false when
// the text is not of that form.
[[nodiscard]] bool ParsePseudoAttributes(const RefString& text,
                                         std::vector<std::pair<RefString, RefString>>* out);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_CHARACTER_DATA_H_
