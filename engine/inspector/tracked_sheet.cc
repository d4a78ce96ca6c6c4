/*
 * Turns a declaration block and the record of its source text into the protocol's style object.
 * The owning sheet supplies the id, the text to slice and a line table, built on first use, that
 * maps offsets to lines and columns. BuildStyleObject gathers the written properties, adds those
 * only the block holds, and reports the shorthands behind the latter with text from
 * ShorthandValue.
 */
#include "engine/inspector/tracked_sheet.h"

#include <atomic>
#include <string>
#include <unordered_set>

#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/tracked_declaration.h"

namespace engine {
namespace {

// Shared by all sheets; the constructor increments before reading, so the first sheet is numbered
// 1.
std::atomic<uint32_t> g_last_sheet_number{0};

// The keyword a folded shorthand text leaves out, and what marks an important shorthand.
constexpr char kLeftOutKeyword[] = "initial";
constexpr char kImportantSuffix[] = " !important";

std::string LowerAscii(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) {
    char16_t c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 32);
    // Non-ASCII names keep their units apart from every ASCII name.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += "\\u" + std::to_string(c) + ";";
    }
  }
  return out;
}

}  // namespace

TrackedSheet::TrackedSheet() : id_(MakeProtocolIdentifier(++g_last_sheet_number)) {}

// Dropping the table matters because its offsets belong to the old text. No notice is sent from
// here; that is left to OnTextChanged, called once the caller's own state is up to date.
void TrackedSheet::StoreText(const RefString& text) {
  text_ = text;
  line_ends_ = nullptr;
}

void TrackedSheet::OnTextChanged() {
  if (listener_ != nullptr) listener_->OnSheetTextChanged(this);
}

// False means no text was ever stored, which is distinct from a stored empty text; `out` is then
// left untouched.
bool TrackedSheet::GetText(RefString* out) const {
  if (!text_) return false;
  *out = *text_;
  return true;
}

// The reference is good only until the next StoreText, which destroys the table.
const LineEndTable& TrackedSheet::LineEnds() {
  if (line_ends_ == nullptr)
    line_ends_ = std::make_unique<LineEndTable>(text_.value_or(RefString()));
  return *line_ends_;
}

std::unique_ptr<CascadeSourceRange> TrackedSheet::BuildSourceRange(SourceOffsetRange range) {
  const LineEndTable& lines = LineEnds();
  auto out = std::make_unique<CascadeSourceRange>();
  uint32_t line = 0, column = 0;
  lines.LineColumnOfOffset(range.start, &line, &column);
  out->start_line = static_cast<int32_t>(line);
  out->start_column = static_cast<int32_t>(column);
  lines.LineColumnOfOffset(range.end, &line, &column);
  out->end_line = static_cast<int32_t>(line);
  out->end_column = static_cast<int32_t>(column);
  return out;
}

// The block's own text for the shorthand wins; only when that is empty are its longhands joined in
// block order. Longhands "1px", "initial" and "red" give "1px red", or "1px red !important" when
// the shorthand is important.
RefString ShorthandValue(const TrackedDeclaration& declaration, const RefString& shorthand) {
  RefString value = declaration.GetPropertyValue(shorthand);
  std::u16string text;
  if (!value.IsEmpty()) {
    for (uint32_t i = 0; i < value.Length(); ++i) text += value[i];
  } else {
    for (uint32_t i = 0; i < declaration.Length(); ++i) {
      RefString name = declaration.Item(i);
      if (!(declaration.GetPropertyShorthand(name) == shorthand)) continue;
      // An implicit longhand was not named by the shorthand, so its value stays out of the text.
      if (declaration.IsPropertyImplicit(name)) continue;
      RefString longhand = declaration.GetPropertyValue(name);
      if (longhand.EqualsCString(kLeftOutKeyword)) continue;
      if (!text.empty()) text += u' ';
      for (uint32_t k = 0; k < longhand.Length(); ++k) text += longhand[k];
    }
  }
  if (!declaration.GetPropertyPriority(shorthand).IsEmpty()) {
    for (const char* c = kImportantSuffix; *c != 0; ++c) text += static_cast<char16_t>(*c);
  }
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

// The record's offsets must refer to the owner's stored text. Without an owner no text, range or
// sheet id is filled in; without a record all properties come from the block.
std::unique_ptr<CascadeDeclaration> BuildStyleObject(TrackedSheet* owner,
                                                     const TrackedDeclaration& declaration,
                                                     const RuleSourceRecord* record) {
  auto style = std::make_unique<CascadeDeclaration>();
  style->properties = std::make_unique<std::vector<std::unique_ptr<CascadeProperty>>>();
  style->shorthand_entries =
      std::make_unique<std::vector<std::unique_ptr<CascadeShorthandEntry>>>();
  RefString text;
  bool has_text = owner != nullptr && owner->GetText(&text);

  // The properties as written, then those only the block holds (with an empty range).
  std::vector<PropertySourceRecord> sources;
  // Filters block entries only: two written `color` declarations both stay, while the block's
  // `color` is then skipped.
  std::unordered_set<std::string> seen;
  if (record != nullptr && record->HasDeclarations()) {
    for (const PropertySourceRecord& source : record->properties) {
      seen.insert(LowerAscii(source.name));
      sources.push_back(source);
    }
  }
  for (uint32_t i = 0; i < declaration.Length(); ++i) {
    RefString name = declaration.Item(i);
    if (!seen.insert(LowerAscii(name)).second) continue;
    PropertySourceRecord source;
    source.name = name;
    source.value = declaration.GetPropertyValue(name);
    if (source.value.IsEmpty()) continue;
    source.important = !declaration.GetPropertyPriority(name).IsEmpty();
    sources.push_back(source);
  }

  // Shorthands already reported. If the source says `margin: 1px` and the block holds four
  // longhands, those four each lead to `margin`, but one entry is made.
  std::unordered_set<std::string> shorthands;
  for (const PropertySourceRecord& source : sources) {
    auto property = std::make_unique<CascadeProperty>();
    property->name = source.name;
    property->value = source.value;
    if (source.important) property->important = true;
    if (!source.parsed_ok) property->parsed = false;
    // A non-empty range marks a property found in the source text; only the others ask the block
    // whether they are implicit and which shorthand set them.
    if (source.range.start != source.range.end) {
      if (has_text) property->text = SliceText(text, source.range.start, source.range.end);
      if (owner != nullptr) property->range = owner->BuildSourceRange(source.range);
      if (!source.disabled) property->implicit = false;
      property->disabled = source.disabled;
    } else if (!source.disabled) {
      if (declaration.IsPropertyImplicit(source.name)) property->implicit = true;
      RefString shorthand = declaration.GetPropertyShorthand(source.name);
      if (!shorthand.IsEmpty() && shorthands.insert(LowerAscii(shorthand)).second) {
        auto entry = std::make_unique<CascadeShorthandEntry>();
        entry->name = shorthand;
        entry->value = ShorthandValue(declaration, shorthand);
        if (!declaration.GetPropertyPriority(shorthand).IsEmpty()) entry->important = true;
        style->shorthand_entries->push_back(std::move(entry));
      }
    }
    style->properties->push_back(std::move(property));
  }

  // Body offsets mean something only within the owner's text, so both are required; a style
  // without a record therefore carries no sheet id either.
  if (record != nullptr && owner != nullptr) {
    if (!owner->id().IsEmpty()) style->sheet_id = owner->id();
    style->range = owner->BuildSourceRange(record->body);
    if (has_text) style->text = SliceText(text, record->body.start, record->body.end);
  }
  return style;
}

}  // namespace engine
