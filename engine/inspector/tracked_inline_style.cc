/*
 * Keeps a stored copy of an element's style attribute, and the source records parsed from it, in
 * step with the element. Readers go through UpdateText first, which parses again only when the
 * attribute differs from the copy.
 */
#include "engine/inspector/tracked_inline_style.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/inspector/tracked_declaration.h"

namespace engine {

TrackedInlineStyle::TrackedInlineStyle(Element* element) : element_(element) {}

void TrackedInlineStyle::UpdateText() {
  Element* element = element_.Get();
  if (element == nullptr) return;
  RefString name;
  MakeRefString(&name, "style");
  // Reading the attribute writes back a style a script changed.
  RefString text = element->GetAttributeByName(name);
  if (text.IsNull()) MakeRefString(&text, "");
  RefString current;
  // Until a text has been stored GetText fails, so even an empty attribute is recorded once; after
  // that, equal text keeps the records and the line table.
  if (GetText(&current) && current == text) return;
  StoreText(text);
  records_ = RecordDeclarationListSource(text, element->document());
}

std::unique_ptr<CascadeDeclaration> TrackedInlineStyle::BuildInlineStyleObject() {
  UpdateText();
  Element* element = element_.Get();
  const RuleSourceRecord* record = records_.empty() ? nullptr : records_.front().get();
  return BuildStyleObject(
      this, TrackedDeclaration(element != nullptr ? element->InlineStyle() : nullptr), record);
}

// Validation precedes the write, so rejected text leaves the attribute as it was. The refresh
// precedes the notice, so a listener finds the new text and records.
bool TrackedInlineStyle::SetText(const RefString& text, BindingErrorState* errors) {
  Element* element = element_.Get();
  if (element == nullptr || !IsValidDeclarationText(element->document(), text)) {
    errors->ThrowDomException(kSyntaxErrorCode, "The declaration text is not valid");
    return false;
  }
  RefString name;
  MakeRefString(&name, "style");
  element->SetAttributeByName(name, text, errors);
  if (errors->HadError()) return false;
  UpdateText();
  OnTextChanged();
  return true;
}

const RuleSourceRecord* TrackedInlineStyle::SourceRecord() {
  UpdateText();
  return records_.empty() ? nullptr : records_.front().get();
}

}  // namespace engine
