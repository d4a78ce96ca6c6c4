// Processing instructions, and the style sheets that style-sheet instructions load.

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/dom/hooks/instruction_sheet_hooks.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/string_accumulator.h"

namespace engine {
namespace {

// The setter stores this bare pointer and nothing here frees it, so the table must stay alive
// while it is installed. While it is null no CSS fetch starts and no node registers as a
// candidate.
const InstructionSheetHooks* g_instruction_sheet_hooks = nullptr;

bool IsPseudoAttributeSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsAsciiDigit(char16_t c) { return c >= '0' && c <= '9'; }

int HexDigit(char16_t c) {
  if (IsAsciiDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendCodePoint(StringAccumulator* out, uint32_t c) {
  if (c < 0x10000) {
    out->AppendUnit16(static_cast<char16_t>(c));
    return;
  }
  // From 0x10000 up a surrogate pair is needed. For 0x1F600 the subtraction leaves 0xF600: its
  // upper bits, 0x3D, give 0xD83D and its low ten bits, 0x200, give 0xDE00. The value must not
  // exceed 0x10FFFF, which DecodeReference checks before calling.
  c -= 0x10000;
  out->AppendUnit16(static_cast<char16_t>(0xD800 + (c >> 10)));
  out->AppendUnit16(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

// Decodes the reference at text[*at] ('&'), appending what it stands for; false when it is not a
// predefined or numeric character reference closed by ';'.
bool DecodeReference(const RefString& text, uint32_t end, uint32_t* at, StringAccumulator* out) {
  // The search goes to the end of the text, not to the closing quote. An unclosed "&amp" may
  // therefore pair with a later ';', but the name then contains the quote, matches nothing and is
  // refused.
  uint32_t semicolon = *at + 1;
  while (semicolon < end && text[semicolon] != ';') ++semicolon;
  // This exit leaves the position untouched. Later failures return with it already past the ';',
  // so a caller has to stop on false rather than retry.
  if (semicolon >= end) return false;
  std::u16string name;
  for (uint32_t i = *at + 1; i < semicolon; ++i) name.push_back(text[i]);
  *at = semicolon + 1;
  static const struct {
    const char16_t* name;
    char16_t value;
  } kPredefined[] = {{u"amp", '&'}, {u"lt", '<'}, {u"gt", '>'}, {u"quot", '"'}, {u"apos", '\''}};
  for (const auto& entry : kPredefined) {
    if (name == entry.name) {
      out->AppendUnit16(entry.value);
      return true;
    }
  }
  // Empty references such as "&;" and "&#;" end here, as do names outside the table, such as
  // "&nbsp;".
  if (name.size() < 2 || name[0] != '#') return false;
  bool hex = name[1] == 'x';
  size_t first = hex ? 2 : 1;
  // "&#x;" has no digits and fails. The limit of eight digits, leading zeros included, keeps the
  // sum below within 32 bits: both FFFFFFFF in hex and 99999999 in decimal fit.
  if (first >= name.size() || name.size() - first > 8) return false;
  uint32_t value = 0;
  for (size_t i = first; i < name.size(); ++i) {
    int digit = hex ? HexDigit(name[i]) : (IsAsciiDigit(name[i]) ? name[i] - '0' : -1);
    if (digit < 0) return false;
    // For "&#x41;" this goes from 4 to 4 * 16 + 1 = 65, the letter A.
    value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
  }
  // Zero, surrogate halves and numbers beyond the Unicode range are not characters, so the whole
  // reference is refused.
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  AppendCodePoint(out, value);
  return true;
}

bool NameIs(const RefString& name, const char* text) { return name.EqualsCString(text); }

}  // namespace

void SetInstructionSheetHooks(const InstructionSheetHooks* hooks) {
  g_instruction_sheet_hooks = hooks;
}

const InstructionSheetHooks* GetInstructionSheetHooks() { return g_instruction_sheet_hooks; }

// Pairs are kept in text order, duplicates included, and blank text succeeds with an empty list.
// After a failure the list may still hold the pairs read before the bad one, so use it only when
// the result is true.
bool ParsePseudoAttributes(const RefString& text,
                           std::vector<std::pair<RefString, RefString>>* out) {
  out->clear();
  const uint32_t end = text.Length();
  uint32_t at = 0;
  while (true) {
    while (at < end && IsPseudoAttributeSpace(text[at])) ++at;
    if (at >= end) return true;
    // The name runs to '=' or a space.
    uint32_t name_start = at;
    while (at < end && text[at] != '=' && !IsPseudoAttributeSpace(text[at])) ++at;
    if (at == name_start) return false;
    StringAccumulator name;
    for (uint32_t i = name_start; i < at; ++i) name.AppendUnit16(text[i]);
    while (at < end && IsPseudoAttributeSpace(text[at])) ++at;
    if (at >= end || text[at] != '=') return false;
    ++at;
    while (at < end && IsPseudoAttributeSpace(text[at])) ++at;
    if (at >= end || (text[at] != '"' && text[at] != '\'')) return false;
    // The value ends at the same kind of quote that opened it, so title="it's" is read whole.
    char16_t quote = text[at++];
    StringAccumulator value;
    while (true) {
      if (at >= end) return false;
      char16_t c = text[at];
      if (c == quote) break;
      if (c == '<') return false;
      // Decoded characters go straight into the value and skip the tests above: &quot; does not
      // end it, and &lt; is accepted where a bare '<' is not. DecodeReference has already moved
      // the position, hence the continue.
      if (c == '&') {
        if (!DecodeReference(text, end, &at, &value)) return false;
        continue;
      }
      value.AppendUnit16(c);
      ++at;
    }
    ++at;
    // Pseudo-attributes are separated by whitespace.
    if (at < end && !IsPseudoAttributeSpace(text[at])) return false;
    RefString name_text;
    RefString value_text;
    name.ToString(&name_text);
    value.ToString(&value_text);
    out->emplace_back(std::move(name_text), std::move(value_text));
  }
}

ProcessingInstruction* ProcessingInstruction::Create(Document* document, const RefString& target,
                                                     const RefString& data) {
  return MakeNode<ProcessingInstruction>(document, target, data);
}

// The copy takes the target and data but no sheet or load state. It starts its own load when it is
// inserted.
Node* ProcessingInstruction::Clone(bool) { return Create(document(), target_, data()); }

void ProcessingInstruction::Trace(GcTracer* tracer) const {
  tracer->TraceMember(sheet_);
  CharacterData::Trace(tracer);
}

// Besides its result this sets is_css_, is_xsl_, alternate_, title_ and media_, which
// StartSheetLoad and OnCssSheetFetched read, so it must run before a load. Failing the target,
// frame or parent test, or the parse, leaves those fields as they were.
bool ProcessingInstruction::ParseStyleSheetRequest(RefString* href, RefString* charset) {
  Document* document = this->document();
  if (!target_.EqualsCString(kStyleSheetTarget) || document == nullptr ||
      document->frame() == nullptr || parentNode() != document) {
    return false;
  }
  std::vector<std::pair<RefString, RefString>> attributes;
  if (!ParsePseudoAttributes(data(), &attributes)) return false;
  // The first of several equal names wins. A missing name gives a null string.
  auto find = [&](const char* name) {
    for (const auto& [key, value] : attributes) {
      if (NameIs(key, name)) return value;
    }
    return RefString();
  };
  RefString type = find("type");
  // An instruction without a type, or with an empty one, is taken as CSS.
  is_css_ = type.IsNull() || type.IsEmpty() || type.EqualsCString("text/css");
  is_xsl_ = false;
  for (const char* xml_type : {"text/xml", "text/xsl", "application/xml", "application/xhtml+xml",
                               "application/rss+xml", "application/atom+xml"}) {
    if (type.EqualsCString(xml_type)) is_xsl_ = true;
  }
  if (!is_css_ && !is_xsl_) return false;
  *href = find("href");
  *charset = find("charset");
  alternate_ = find("alternate").EqualsCString("yes");
  title_ = find("title");
  media_ = find("media");
  // An alternate sheet is requested only if it has a title: alternate="yes" alone gives false,
  // while alternate="no" needs none.
  return !alternate_ || (!title_.IsNull() && !title_.IsEmpty());
}

void ProcessingInstruction::StartSheetLoad(const RefString& href, const RefString& charset) {
  Document* document = this->document();
  if (document == nullptr) return;
  // A reference into the document itself: only an XSL sheet could use it, built at once.
  if (href.Length() > 1 && href[0] == '#') {
    // "#s1" is stored as "s1". A lone "#" fails the length test and is resolved like other URLs.
    StringAccumulator rest;
    for (uint32_t i = 1; i < href.Length(); ++i) rest.AppendUnit16(href[i]);
    rest.ToString(&local_reference_);
    // Without XSL transformation no sheet is made for it.
    loading_ = false;
    return;
  }
  // A new load replaces the one under way.
  if (sheet_ != nullptr) {
    // A sheet that was already made stays in place while its replacement is fetched. One that was
    // still loading is dropped, which frees the field for the new load.
    sheet_->ReleaseFetch();
    if (!sheet_->HasSheet()) sheet_ = nullptr;
  }
  runtime_base::ParsedUrl url = document->ResolveUrl(href);
  if (is_xsl_) {
    // XSL sheets are fetched only for a transformation, which is not available.
    if (!kXslTransformationAvailable) return;
  }
  const InstructionSheetHooks* hooks = GetInstructionSheetHooks();
  if (!is_css_ || hooks == nullptr || !url.is_valid()) return;
  RefString used_charset = charset;
  // The document's encoding is the fallback when the instruction names no charset.
  if (used_charset.IsNull() || used_charset.IsEmpty()) {
    MakeRefString(&used_charset, document->encoding_data().encoding.name());
  }
  // Counted before the fetch starts: a finished resource reports at once.
  loading_ = true;
  // This flag records that one pending count is held, so that EndPendingSheet gives it back once.
  // The hook receives blocking_kind_ by address, and the same field is passed back on removal.
  pending_ = true;
  hooks->add_pending_sheet(*document, &blocking_kind_);
  InstructionSheetLoad* load = hooks->start_css_fetch(this, url, used_charset);
  // No fetch is under way, so the count taken just above is returned here.
  if (load == nullptr) {
    loading_ = false;
    EndPendingSheet();
    return;
  }
  // If an older finished sheet is still held, the field is left alone and OnCssSheetFetched makes
  // the swap. The second test covers a fetch that finished inside the call and has already stored
  // itself.
  if (sheet_ == nullptr || sheet_ == load) {
    sheet_ = load;
    HeapWriteBarrier(this, sheet_);
  }
}

void ProcessingInstruction::OnCssSheetFetched(const RefString& /*href*/,
                                              const runtime_base::ParsedUrl& base_url,
                                              const RefString& charset,
                                              InstructionSheetLoad* resource) {
  // A result that arrives after the node has left the tree is ignored.
  if (!IsConnected() || resource == nullptr) return;
  // The fetch that finished is this node's sheet from now on.
  if (sheet_ != resource) {
    if (sheet_ != nullptr) sheet_->DetachSheet();
    sheet_ = resource;
    HeapWriteBarrier(this, sheet_);
  }
  Document* document = this->document();
  const InstructionSheetHooks* hooks = GetInstructionSheetHooks();
  // A titled sheet that is not an alternate offers its title as the preferred one, before the
  // sheet is created.
  if (!alternate_ && !title_.IsNull() && !title_.IsEmpty() && document != nullptr &&
      hooks != nullptr) {
    hooks->offer_preferred_title(*document, title_);
  }
  sheet_->CreateSheet(base_url, charset, title_, media_, alternate_);
  ParseFetchedText();
}

void ProcessingInstruction::OnXslSheetFetched(const RefString& href,
                                              const runtime_base::ParsedUrl& /*base_url*/,
                                              const RefString& text) {
  Document* document = this->document();
  if (!IsConnected() || document == nullptr) return;
  // The document's load waits while the sheet is taken in.
  document->IncrementLoadEventDelayCount();
  // The text is only stored; no sheet is built from it here.
  xsl_href_ = href;
  xsl_text_ = text;
  loading_ = false;
  document->DecrementLoadEventDelayCount();
}

void ProcessingInstruction::ParseFetchedText() {
  if (sheet_ == nullptr) return;
  // The order matters: OnSheetLoadFinished returns false while loading_ is set, so the flag must
  // drop before the parse below reports completion, or the pending count would remain.
  sheet_->ReleaseFetch();
  loading_ = false;
  // The contents hear that loading completed, which ends the pending count through
  // OnSheetLoadFinished once what the sheet imports has arrived.
  sheet_->ParseFetchedText();
}

// False means the node's own fetch or something its sheet loads is still outstanding. True is also
// returned when no count was held.
bool ProcessingInstruction::OnSheetLoadFinished() {
  if (loading_ || (sheet_ != nullptr && sheet_->SheetIsLoading())) return false;
  EndPendingSheet();
  return true;
}

void ProcessingInstruction::EndPendingSheet() {
  // Several paths end a load, and this test lets each call in without removing the count twice.
  // The flag is cleared before the hook runs, so a nested call returns here too.
  if (!pending_) return;
  pending_ = false;
  const InstructionSheetHooks* hooks = GetInstructionSheetHooks();
  Document* document = this->document();
  if (hooks != nullptr && document != nullptr) {
    hooks->remove_pending_sheet(*document, this, blocking_kind_);
  }
  blocking_kind_ = 0;
}

void ProcessingInstruction::ClearSheet() {
  // A load under way stops counting as pending.
  EndPendingSheet();
  if (sheet_ != nullptr) {
    sheet_->ReleaseFetch();
    sheet_->DetachSheet();
    sheet_ = nullptr;
  }
  loading_ = false;
}

void ProcessingInstruction::DataChanged() {
  // The old sheet goes first, even if the new data turns out to request none or cannot be parsed.
  ClearSheet();
  if (!IsConnected()) return;
  RefString href;
  RefString charset;
  if (ParseStyleSheetRequest(&href, &charset)) StartSheetLoad(href, charset);
}

int32_t ProcessingInstruction::InsertedInto(ParentNode* insertion_point) {
  OnInsertedIntoTree(insertion_point);
  if (!insertion_point->IsConnected()) return 0;
  RefString href;
  RefString charset;
  bool load = ParseStyleSheetRequest(&href, &charset);
  const InstructionSheetHooks* hooks = GetInstructionSheetHooks();
  // Registration depends on the target alone, so an instruction that loads nothing is still a
  // candidate. The flag lets RemovedFrom undo exactly what was done here.
  if (hooks != nullptr && target_.EqualsCString(kStyleSheetTarget)) {
    hooks->add_candidate(this);
    registered_candidate_ = true;
  }
  if (load) StartSheetLoad(href, charset);
  return 0;
}

void ProcessingInstruction::RemovedFrom(ParentNode* insertion_point) {
  OnRemovedFromTree(insertion_point);
  // The insertion point is asked, not this node, which has already left the tree. Its scope is
  // likewise the one passed for unregistering.
  if (!insertion_point->IsConnected()) return;
  const InstructionSheetHooks* hooks = GetInstructionSheetHooks();
  if (hooks != nullptr && registered_candidate_) {
    hooks->remove_candidate(this, insertion_point->scope());
    registered_candidate_ = false;
  }
  ClearSheet();
}

}  // namespace engine
