// CharacterData and its kinds: the leaf nodes that hold text (Text, CdataSection) or a comment.
//
//   engine::Text* text = engine::Text::Create(document, data);   // null data: the empty string
//   text->data();
//
// The data is never the null string. Text nodes carry kNodeIsText (and kNodeCreatedByEditing
// when editing made them); comments carry neither. Operations on the data (substring, append,
// insert, delete, replace) come with the character-data operations. Nodes live in the node arena
// of their thread; main thread only.

#ifndef ENGINE_DOM_CHARACTER_DATA_H_
#define ENGINE_DOM_CHARACTER_DATA_H_

#include "engine/dom/node.h"

namespace engine {

class CharacterData : public Node {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  const RefString& data() const { return data_; }
  // Replaces the data (null: the empty string).
  void SetData(const RefString& data);
  uint32_t length() const { return data_.Length(); }

  RefString nodeValue() const override { return data_; }
  void SetNodeValue(const RefString& value) override { SetData(value); }
  bool IsCharacterDataNode() const override { return true; }

 protected:
  CharacterData(Document* document, const RefString& data, uint32_t flags);

 private:
  RefString data_;
};

class Text : public CharacterData {
 public:
  static constexpr const char* kNodeClassName = "Text";
  static const WrapperTypeRecord kWrapperTypeRecord;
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
};

class CdataSection final : public Text {
 public:
  static constexpr const char* kNodeClassName = "CDATASection";
  static CdataSection* Create(Document* document, const RefString& data);
  CdataSection(Document* document, const RefString& data) : Text(document, data) {}
  RefString nodeName() const override;
  NodeType nodeType() const override { return kCdataSectionNode; }
  Node* Clone(bool deep) override;
};

class Comment final : public CharacterData {
 public:
  static constexpr const char* kNodeClassName = "Comment";
  static const WrapperTypeRecord kWrapperTypeRecord;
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
  static const WrapperTypeRecord kWrapperTypeRecord;
  DocumentType(Document* document, const RefString& name, const RefString& public_id,
               const RefString& system_id);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const RefString& name() const { return name_; }
  const RefString& public_id() const { return public_id_; }
  const RefString& system_id() const { return system_id_; }
  RefString nodeName() const override { return name_; }
  NodeType nodeType() const override { return kDocumentTypeNode; }
  Node* Clone(bool deep) override;

 private:
  RefString name_;
  RefString public_id_;
  RefString system_id_;
};

// A leaf of a target and data: the DOM Standard's ProcessingInstruction.
class ProcessingInstruction final : public CharacterData {
 public:
  static constexpr const char* kNodeClassName = "ProcessingInstruction";
  ProcessingInstruction(Document* document, const RefString& target, const RefString& data)
      : CharacterData(document, data, kLeafConstructionFlags), target_(target) {}
  const RefString& target() const { return target_; }
  RefString nodeName() const override { return target_; }
  NodeType nodeType() const override { return kProcessingInstructionNode; }
  Node* Clone(bool deep) override;

 private:
  RefString target_;
};

}  // namespace engine

#endif  // ENGINE_DOM_CHARACTER_DATA_H_
