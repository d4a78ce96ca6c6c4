// The node-tree agent's edits: renaming, text values, deletion, attributes, markup, copies and
// moves, the edit history's steps, focus and file inputs. Every change of the tree goes through the
// agent's NodeEditor, so each is a step of the edit history that undoEdit takes back.

#include <string>
#include <utility>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/documents/markup_serializer.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/forms/file_input_behavior.h"
#include "engine/html/forms/input_element.h"
#include "engine/inspector/edit_history.h"
#include "engine/inspector/markup_patcher.h"
#include "engine/inspector/node_editor.h"
#include "engine/inspector/node_tree_agent.h"

namespace engine {
namespace {

// The text of an attribute list is read as the start tag of one element of this name.
constexpr char kAttributesPrefix[] = "<span ";
constexpr char kAttributesSuffix[] = "></span>";

// The parser's content policy for markup a tool gives: no script runs from it.
constexpr int32_t kToolMarkupContentPolicy = 1;

bool IsSpaceUnit(char16_t unit) {
  return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r' || unit == '\f';
}

bool IsBlank(const RefString& text) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    if (!IsSpaceUnit(text[i])) return false;
  }
  return true;
}

RefString AsciiLower(const RefString& text) {
  std::u16string units;
  units.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) {
    char16_t unit = text[i];
    units.push_back(unit >= 'A' && unit <= 'Z' ? static_cast<char16_t>(unit + 32) : unit);
  }
  return MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
}

RefString Concatenated(const char* prefix, const RefString& text, const char* suffix) {
  std::u16string units;
  for (const char* c = prefix; *c != '\0'; ++c) units.push_back(static_cast<char16_t>(*c));
  for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
  for (const char* c = suffix; *c != '\0'; ++c) units.push_back(static_cast<char16_t>(*c));
  return MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
}

ParentNode* ParentOf(Node* node) { return node->parentNode(); }

}  // namespace

ResponseStatus NodeTreeAgent::EditingState() {
  // Edits need the editor, its history and the inspected document, which exist only while the
  // domain is enabled.
  if (!IsEnabled()) return ResponseStatus::ServerError(kDomainNotEnabledMessage);
  if (!inspected_document_) return ResponseStatus::ServerError(kNoDocumentMessage);
  EnsureEditor();
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::RenameElement(int32_t node_id, const RefString& name,
                                            int32_t* out_node_id) {
  ResponseStatus status = EditingState();
  if (!status.IsSuccess()) return status;
  Element* old_element = nullptr;
  status = ElementForId(node_id, &old_element);
  if (!status.IsSuccess()) return status;
  ParentNode* parent = ParentOf(old_element);
  if (parent == nullptr) return ResponseStatus::ServerError(kNoParentMessage);
  NonThrowingErrorState errors;
  Element* renamed = old_element->document()->CreateElement(name, &errors);
  if (errors.HadError() || renamed == nullptr) return StatusFromErrorState(errors);
  renamed->CopyAttributeStoreFrom(old_element);
  // Read before the moves below unbind the old element.
  const bool children_were_sent = sent_children_.count(node_id) != 0;
  while (Node* child = old_element->firstChild()) {
    if (!editor_->InsertBefore(renamed, child, nullptr, &status)) return status;
  }
  if (!editor_->InsertBefore(parent, renamed, old_element->nextSibling(), &status)) return status;
  if (!editor_->RemoveChild(parent, old_element, &status)) return status;
  *out_node_id = PushNodePathToTool(renamed);
  if (children_were_sent && *out_node_id != 0) SendChildrenOf(*out_node_id, 1, false);
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::SetTextValue(int32_t node_id, const RefString& value) {
  ResponseStatus status = EditingState();
  if (!status.IsSuccess()) return status;
  Node* node = nullptr;
  status = EditableNodeForId(node_id, &node);
  if (!status.IsSuccess()) return status;
  if (node->nodeType() != Node::kTextNode) {
    return ResponseStatus::ServerError(kNotATextNodeMessage);
  }
  editor_->SetNodeValue(node, value, &status);
  return status;
}

ResponseStatus NodeTreeAgent::DeleteNode(int32_t node_id) {
  ResponseStatus status = EditingState();
  if (!status.IsSuccess()) return status;
  Node* node = nullptr;
  status = EditableNodeForId(node_id, &node);
  if (!status.IsSuccess()) return status;
  ParentNode* parent = ParentOf(node);
  if (parent == nullptr) return ResponseStatus::ServerError(kNoParentMessage);
  editor_->RemoveChild(parent, node, &status);
  return status;
}

ResponseStatus NodeTreeAgent::SetAttribute(int32_t node_id, const RefString& name,
                                           const RefString& value) {
  ResponseStatus status = EditingState();
  if (!status.IsSuccess()) return status;
  Element* element = nullptr;
  status = EditableElementForId(node_id, &element);
  if (!status.IsSuccess()) return status;
  editor_->SetAttribute(element, name, value, &status);
  return status;
}

ResponseStatus NodeTreeAgent::DeleteAttribute(int32_t node_id, const RefString& name) {
  ResponseStatus status = EditingState();
  if (!status.IsSuccess()) return status;
  Element* element = nullptr;
  status = EditableElementForId(node_id, &element);
  if (!status.IsSuccess()) return status;
  editor_->RemoveAttribute(element, name, &status);
  return status;
}

ResponseStatus NodeTreeAgent::ReplaceAttributesFromText(int32_t node_id, const RefString& text,
                                                        std::optional<RefString> name) {
  ResponseStatus status = EditingState();
  if (!status.IsSuccess()) return status;
  Element* element = nullptr;
  status = EditableElementForId(node_id, &element);
  if (!status.IsSuccess()) return status;
  Document* document = element->document();
  const bool fold_case = document->IsHtmlDocument() && element->IsHtmlElement();
  // The text is read as the attributes of one element's start tag, by the markup parser (this
  // engine reads no other markup): without case folding the names come as the parser gives them.
  DocumentFragment* fragment = document->CreateDocumentFragment();
  Element* context = fold_case ? document->Body() : nullptr;
  if (fold_case || !text.IsEmpty()) {
    MarkupDocumentParser* parser =
        MarkupDocumentParser::CreateForFragment(fragment, context, kToolMarkupContentPolicy);
    parser->Append(Concatenated(kAttributesPrefix, text, kAttributesSuffix));
    parser->Finish();
    parser->Detach();
  }
  Node* first = fragment->firstChild();
  if (first == nullptr || !first->IsElementNode()) {
    return ResponseStatus::ServerError(kNotAttributesTextMessage);
  }
  Element* parsed = static_cast<Element*>(first);
  const bool named = name.has_value();
  const RefString adjusted = !named ? RefString() : fold_case ? AsciiLower(*name) : *name;
  // A copy: setting attributes may run code that changes the parsed element's store.
  std::vector<std::pair<RefString, RefString>> attributes;
  for (const AttributeEntry& entry : parsed->AttributeEntries()) {
    RefString qualified = entry.name->ToString();
    attributes.emplace_back(fold_case ? AsciiLower(qualified) : qualified, entry.value);
  }
  if (attributes.empty() && named) {
    editor_->RemoveAttribute(element, adjusted, &status);
    return status;
  }
  bool matched = false;
  for (const auto& [attribute_name, value] : attributes) {
    if (named && attribute_name == adjusted) matched = true;
    if (!editor_->SetAttribute(element, attribute_name, value, &status)) return status;
  }
  if (!matched && named && !IsBlank(*name)) {
    editor_->RemoveAttribute(element, adjusted, &status);
    return status;
  }
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::GetMarkup(int32_t node_id, RefString* out_markup) {
  Node* node = nullptr;
  ResponseStatus status = NodeForId(node_id, &node);
  if (!status.IsSuccess()) return status;
  Document* document = node->IsDocumentNode() ? static_cast<Document*>(node) : node->document();
  if (document != nullptr && document->IsHtmlDocument()) {
    *out_markup = CreateMarkup(*node, MarkupScope::kIncludeNode);
  } else {
    std::u16string xml = CreateXmlMarkupText(*node, MarkupScope::kIncludeNode,
                                             /*require_well_formed=*/false, nullptr);
    *out_markup = MakeRefString16(xml.data(), static_cast<uint32_t>(xml.size()));
  }
  return status;
}

ResponseStatus NodeTreeAgent::ReplaceWithMarkup(int32_t node_id, const RefString& markup) {
  ResponseStatus status = EditingState();
  if (!status.IsSuccess()) return status;
  if (node_id == 0) {
    // The whole document, patched as a series of undoable steps; the patcher's failure is the
    // answer.
    MarkupPatcher patcher(editor_.Get(), inspected_document_.Get());
    NonThrowingErrorState errors;
    patcher.PatchDocumentFromMarkup(markup, &errors);
    if (!errors.HadError()) edit_history_->InsertUndoMark();
    return StatusFromErrorState(errors);
  }
  Node* node = nullptr;
  status = EditableNodeForId(node_id, &node);
  if (!status.IsSuccess()) return status;
  Document* document = node->IsDocumentNode() ? static_cast<Document*>(node) : node->document();
  if (document == nullptr ||
      (document->class_flags() & (kDocumentClassHtml | kDocumentClassXml)) == 0) {
    return ResponseStatus::ServerError(kNotMarkupDocumentMessage);
  }
  const bool children_were_sent = sent_children_.count(node_id) != 0;
  Node* new_node = nullptr;
  if (!editor_->SetOuterMarkup(node, markup, &new_node, &status)) return status;
  // One undo takes back one command.
  edit_history_->InsertUndoMark();
  if (new_node != nullptr) {
    int32_t new_id = PushNodePathToTool(new_node);
    if (children_were_sent && new_id != 0) SendChildrenOf(new_id, 1, false);
  }
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::CopyNodeInto(int32_t node_id, int32_t target_node_id,
                                           std::optional<int32_t> insert_before_node_id,
                                           int32_t* out_node_id) {
  ResponseStatus status = EditingState();
  if (!status.IsSuccess()) return status;
  Node* node = nullptr;
  status = EditableNodeForId(node_id, &node);
  if (!status.IsSuccess()) return status;
  Element* target = nullptr;
  status = EditableElementForId(target_node_id, &target);
  if (!status.IsSuccess()) return status;
  Node* anchor = nullptr;
  if (insert_before_node_id.value_or(0) != 0) {
    status = EditableChildForId(*insert_before_node_id, target, &anchor);
    if (!status.IsSuccess()) return status;
  }
  Node* clone = node->Clone(/*deep=*/true);
  if (clone == nullptr) return ResponseStatus::ServerError(kCloneFailedMessage);
  if (!editor_->InsertBefore(target, clone, anchor, &status)) return status;
  *out_node_id = PushNodePathToTool(clone);
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::MoveNodeInto(int32_t node_id, int32_t target_node_id,
                                           std::optional<int32_t> insert_before_node_id,
                                           int32_t* out_node_id) {
  ResponseStatus status = EditingState();
  if (!status.IsSuccess()) return status;
  Node* node = nullptr;
  status = EditableNodeForId(node_id, &node);
  if (!status.IsSuccess()) return status;
  Element* target = nullptr;
  status = EditableElementForId(target_node_id, &target);
  if (!status.IsSuccess()) return status;
  for (Node* ancestor = target; ancestor != nullptr; ancestor = ancestor->parentNode()) {
    if (ancestor == node) return ResponseStatus::ServerError(kMoveIntoItselfMessage);
    if (ancestor->IsShadowRoot()) break;
  }
  Node* anchor = nullptr;
  if (insert_before_node_id.value_or(0) != 0) {
    status = EditableChildForId(*insert_before_node_id, target, &anchor);
    if (!status.IsSuccess()) return status;
  }
  if (!editor_->InsertBefore(target, node, anchor, &status)) return status;
  *out_node_id = PushNodePathToTool(node);
  return ResponseStatus::Success();
}

ResponseStatus NodeTreeAgent::UndoEdit() {
  ResponseStatus status = EditingState();
  if (!status.IsSuccess()) return status;
  NonThrowingErrorState errors;
  edit_history_->Undo(&errors);
  return StatusFromErrorState(errors);
}

ResponseStatus NodeTreeAgent::RedoEdit() {
  ResponseStatus status = EditingState();
  if (!status.IsSuccess()) return status;
  NonThrowingErrorState errors;
  edit_history_->Redo(&errors);
  return StatusFromErrorState(errors);
}

ResponseStatus NodeTreeAgent::MarkEditCheckpoint() {
  ResponseStatus status = EditingState();
  if (!status.IsSuccess()) return status;
  edit_history_->MarkCheckpoint();
  return status;
}

ResponseStatus NodeTreeAgent::FocusElement(int32_t node_id) {
  Element* element = nullptr;
  ResponseStatus status = ElementForId(node_id, &element);
  if (!status.IsSuccess()) return status;
  Document* document = element->document();
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
  // The update may have run code that took the element out or made it unfocusable.
  if (!element->CanReceiveFocus()) return ResponseStatus::ServerError(kNotFocusableMessage);
  FocusRequest request;
  request.selection_behavior = 1;
  element->Focus(request);
  return status;
}

ResponseStatus NodeTreeAgent::SetFileInputPaths(int32_t node_id,
                                                std::unique_ptr<std::vector<RefString>> files) {
  Node* node = nullptr;
  ResponseStatus status = NodeForId(node_id, &node);
  if (!status.IsSuccess()) return status;
  if (!node->IsElementNode() ||
      !static_cast<Element*>(node)->HasHtmlTagName(InternedString("input"))) {
    return ResponseStatus::ServerError(kNotAFileInputMessage);
  }
  InputElement* input = static_cast<InputElement*>(node);
  InputBehavior* behavior = input->behavior();
  if (behavior == nullptr || behavior->TypeName() != InternedString("file")) {
    return ResponseStatus::ServerError(kNotAFileInputMessage);
  }
  std::vector<std::u16string> paths;
  if (files != nullptr) {
    for (const RefString& file : *files) {
      std::u16string path;
      for (uint32_t i = 0; i < file.Length(); ++i) path.push_back(file[i]);
      paths.push_back(std::move(path));
    }
  }
  static_cast<FileInputBehavior*>(behavior)->SetFilesFromPathList(paths);
  return status;
}

}  // namespace engine
