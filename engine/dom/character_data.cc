/*
 * Implements the text-holding leaf nodes and the document type. Each Create goes through MakeNode,
 * and the character-data kinds then reach SetData in the base constructor, where null turns into
 * the empty string. Clone builds a fresh node of the same kind in the same document and ignores
 * its deep argument, since leaves have no children to copy.
 */
#include "engine/dom/character_data.h"

#include "engine/dom/document.h"
#include "engine/dom/node_allocation.h"

namespace engine {
namespace {

RefString FixedText(const char* text) {
  // The node names are few and asked often: one interned record each.
  return InternedString(text).string();
}

}  // namespace

CharacterData::CharacterData(Document* document, const RefString& data, uint32_t flags)
    : Node(ScopeOf(document), flags) {
  SetData(data);
}

void CharacterData::SetData(const RefString& data) {
  // Keeps data_ non-null, which data(), length() and nodeValue() pass on without a check.
  if (data.IsNull()) {
    MakeRefString(&data_, "");
  } else {
    data_ = data;
  }
}

Text* Text::Create(Document* document, const RefString& data) {
  return MakeNode<Text>(document, data);
}

Text* Text::CreateEditingText(Document* document, const RefString& data) {
  return MakeNode<Text>(document, data, kEditingTextConstructionFlags);
}

RefString Text::nodeName() const { return FixedText("#text"); }

// Goes through Create, so a copy has the plain text flags even when this node was made by editing.
Node* Text::Clone(bool) { return Create(document(), data()); }

CdataSection* CdataSection::Create(Document* document, const RefString& data) {
  return MakeNode<CdataSection>(document, data);
}

RefString CdataSection::nodeName() const { return FixedText("#cdata-section"); }

// Needed beside Text::Clone, which would turn the section into a plain text node.
Node* CdataSection::Clone(bool) { return Create(document(), data()); }

Comment* Comment::Create(Document* document, const RefString& data) {
  return MakeNode<Comment>(document, data);
}

RefString Comment::nodeName() const { return FixedText("#comment"); }

Node* Comment::Clone(bool) { return Create(document(), data()); }

DocumentType::DocumentType(Document* document, const RefString& name, const RefString& public_id,
                           const RefString& system_id)
    : Node(ScopeOf(document), kLeafConstructionFlags),
      name_(name),
      public_id_(public_id),
      system_id_(system_id) {}

Node* DocumentType::Clone(bool) {
  return MakeNode<DocumentType>(document(), name_, public_id_, system_id_);
}

Node* ProcessingInstruction::Clone(bool) {
  return MakeNode<ProcessingInstruction>(document(), target_, data());
}

}  // namespace engine
