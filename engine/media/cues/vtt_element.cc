/*
 * Turns WebVTT cue text into a DOM fragment and provides the element class that its tags become.
 * The parser makes one forward pass: plain characters and decoded references gather in a buffer,
 * and a tag first flushes that buffer into the open node, then opens or closes an element or adds
 * a timestamp node. Bad markup does not stop the pass; it is dropped or kept as text. The elements
 * carry a past flag and can be cloned or mapped to ordinary HTML elements. The timestamp reader
 * accepts a whole string or nothing, and the tag reader relies on it.
 */
#include "engine/media/cues/vtt_element.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_allocation.h"

namespace engine {
namespace {

// The flags of a generic element.
constexpr uint32_t kVttElementFlags = 0xE100C;

// Indexed directly by the kind, so the table must keep the order of the Kind enum: kNone is 0 and
// gives "span", kLanguage is 3 and gives "lang". There is no bounds check.
QualifiedName* TagOf(VttElement::Kind kind) {
  static QualifiedName* const tags[] = {
      AttributeName("span"), AttributeName("c"),  AttributeName("i"),
      AttributeName("lang"), AttributeName("b"),  AttributeName("u"),
      AttributeName("ruby"), AttributeName("rt"), AttributeName("v"),
  };
  return tags[kind];
}

bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }

// Reads at least `min_digits` digits from `*at`; false without them.
bool ReadDigits(const RefString& text, uint32_t* at, uint32_t min_digits, int64_t* value) {
  // On failure the cursor may already have moved while the value is untouched, so callers give up
  // at once. At most ten digits are taken, which fits easily in 64 bits.
  uint32_t start = *at;
  int64_t number = 0;
  while (*at < text.Length() && IsDigit(text[*at])) {
    // More digits than any timestamp part holds is no timestamp.
    if (*at - start >= 10) return false;
    number = number * 10 + (text[*at] - '0');
    ++*at;
  }
  if (*at - start < min_digits) return false;
  *value = number;
  return true;
}

RefString Units(const std::u16string& units) {
  return MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
}

bool IsTagSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The character a reference stands for, 0 when it is none of the six.
char16_t ReferenceCharacter(const std::u16string& name) {
  static constexpr struct {
    const char16_t* name;
    char16_t character;
  } kReferences[] = {{u"amp", u'&'},      {u"lt", u'<'},       {u"gt", u'>'},
                     {u"lrm", u'\u200e'}, {u"rlm", u'\u200f'}, {u"nbsp", u'\u00a0'}};
  for (const auto& reference : kReferences) {
    if (name == reference.name) return reference.character;
  }
  return 0;
}

// The kind of a start tag's name, kNone for names that are no WebVTT element.
VttElement::Kind KindOfTagName(const std::u16string& name) {
  static constexpr struct {
    const char16_t* name;
    VttElement::Kind kind;
  } kTags[] = {{u"c", VttElement::kClass},       {u"i", VttElement::kItalic},
               {u"lang", VttElement::kLanguage}, {u"b", VttElement::kBold},
               {u"u", VttElement::kUnderline},   {u"ruby", VttElement::kRuby},
               {u"rt", VttElement::kRubyText},   {u"v", VttElement::kVoice}};
  for (const auto& tag : kTags) {
    if (name == tag.name) return tag.kind;
  }
  return VttElement::kNone;
}

// One cursor over the cue text, building the fragment as it reads.
class CueTextReader {
 public:
  CueTextReader(Document& document, const RefString& text)
      : document_(document), text_(text), fragment_(document.CreateDocumentFragment()) {
    current_ = fragment_;
  }

  DocumentFragment* Read() {
    // Each branch moves the cursor by at least one unit, which is what ends the loop.
    while (at_ < text_.Length()) {
      char16_t c = text_[at_];
      if (c == '<') {
        // The text read so far belongs to the node open before the tag: in "a<b>c" the "a" goes
        // into the fragment and the "c" into the b element.
        FlushText();
        ReadTag();
      } else if (c == '&') {
        ReadReference();
      } else {
        pending_.push_back(c);
        ++at_;
      }
    }
    FlushText();
    return fragment_;
  }

 private:
  void FlushText() {
    if (pending_.empty()) return;
    Append(document_.CreateTextNode(Units(pending_)));
    pending_.clear();
  }

  void Append(Node* node) {
    // A node that could not be created is skipped, and an error from the insertion is not passed
    // on, so parsing carries on.
    if (node == nullptr) return;
    NonThrowingErrorState errors;
    current_->AppendChild(node, &errors);
  }

  void ReadReference() {
    // Looks at no more than five units after the ampersand, enough for "nbsp" and its semicolon.
    // For "&amp;" at 0 the scan stops at 4 with the name "amp", and the cursor moves to 5.
    uint32_t end = at_ + 1;
    std::u16string name;
    while (end < text_.Length() && end - at_ <= 5 && text_[end] != ';')
      name.push_back(text_[end++]);
    char16_t character = end < text_.Length() && text_[end] == ';' ? ReferenceCharacter(name) : 0;
    if (character == 0) {
      // Not a reference: the ampersand is text.
      pending_.push_back('&');
      // Only the ampersand is consumed, so what follows is read again as usual: in "&<b>" the tag
      // still opens.
      ++at_;
      return;
    }
    pending_.push_back(character);
    at_ = end + 1;
  }

  void ReadTag() {
    ++at_;  // '<'
    // A tag without its closing bracket runs to the end of the text and is still interpreted. In
    // "a < b" the tag is " b", whose name is empty, so it is dropped and just "a " remains.
    std::u16string tag;
    while (at_ < text_.Length() && text_[at_] != '>') tag.push_back(text_[at_++]);
    if (at_ < text_.Length()) ++at_;  // '>'
    if (tag.empty()) return;
    if (tag[0] == '/') {
      EndTag(tag.substr(1));
    } else if (tag[0] >= '0' && tag[0] <= '9') {
      double seconds = 0;
      RefString stamp = Units(tag);
      // The seconds only prove that the stamp is well formed; the node keeps the original text.
      if (ReadVttTimestamp(stamp, &seconds)) {
        NonThrowingErrorState errors;
        Append(document_.CreateProcessingInstruction(InternedString(kVttTimestampNodeName).string(),
                                                     stamp, &errors));
      }
    } else {
      StartTag(tag);
    }
  }

  void StartTag(const std::u16string& tag) {
    // Splits the tag into name, dotted classes and annotation. For "v.loud..big Ann Lee" the name
    // is "v", the classes become "loud big" because a run of dots yields one space, and the
    // annotation is "Ann Lee", which goes into title.
    size_t name_end = 0;
    while (name_end < tag.size() && tag[name_end] != '.' && !IsTagSpace(tag[name_end])) ++name_end;
    VttElement::Kind kind = KindOfTagName(tag.substr(0, name_end));
    if (kind == VttElement::kNone) return;
    // Ruby text belongs inside ruby.
    auto* open = dynamic_cast<VttElement*>(current_);
    // Only the innermost open element counts, so in "<ruby><b><rt>" the rt tag is dropped because
    // b is open.
    if (kind == VttElement::kRubyText && (open == nullptr || open->kind() != VttElement::kRuby)) {
      return;
    }
    size_t classes_end = name_end;
    while (classes_end < tag.size() && !IsTagSpace(tag[classes_end])) ++classes_end;
    std::u16string classes;
    for (size_t i = name_end; i < classes_end; ++i) {
      char16_t c = tag[i];
      if (c == '.') {
        if (!classes.empty() && classes.back() != ' ') classes.push_back(' ');
      } else {
        classes.push_back(c);
      }
    }
    while (!classes.empty() && classes.back() == ' ') classes.pop_back();
    std::u16string annotation;
    size_t from = classes_end;
    while (from < tag.size() && IsTagSpace(tag[from])) ++from;
    annotation = tag.substr(from);
    while (!annotation.empty() && IsTagSpace(annotation.back())) annotation.pop_back();

    VttElement* element = VttElement::Create(document_, kind);
    if (!classes.empty()) element->SetAttribute(AttributeName("class"), Units(classes));
    if (kind == VttElement::kVoice)
      element->SetAttribute(AttributeName("title"), Units(annotation));
    if (kind == VttElement::kLanguage) {
      element->SetAttribute(AttributeName("lang"), Units(annotation));
    }
    Append(element);
    current_ = element;
  }

  void EndTag(const std::u16string& name) {
    // An end tag closes only the innermost element, and its name must match exactly. In
    // "<b><i>x</b>y" the end of b is ignored, so "y" still lands inside i.
    VttElement::Kind kind = KindOfTagName(name);
    auto* open = dynamic_cast<VttElement*>(current_);
    if (open == nullptr || kind == VttElement::kNone) return;
    if (open->kind() == kind) {
      current_ = open->parentNode();
      return;
    }
    // The end of ruby also ends ruby text left open inside it.
    if (kind == VttElement::kRuby && open->kind() == VttElement::kRubyText) {
      // Climbs two levels, so in "<ruby>x<rt>y</ruby>z" the "z" lands beside the ruby element and
      // not in it.
      ParentNode* ruby = open->parentNode();
      current_ = ruby != nullptr ? ruby->parentNode() : fragment_;
      if (current_ == nullptr) current_ = fragment_;
    }
  }

  Document& document_;
  // Held by reference, so the string must outlive the reader; ParseVttCueText creates and runs the
  // reader within one expression.
  const RefString& text_;
  DocumentFragment* fragment_;
  // The innermost open node, or the fragment when no element is open; new nodes are appended here.
  ParentNode* current_;
  uint32_t at_ = 0;
  // Characters since the last flush. References are added here too, so "a&amp;b" becomes a single
  // text node.
  std::u16string pending_;
};

}  // namespace

DocumentFragment* ParseVttCueText(Document& document, const RefString& text) {
  return CueTextReader(document, text).Read();
}

VttElement* VttElement::Create(Document& document, Kind kind) {
  return MakeNode<VttElement>(TagOf(kind), &document, kind);
}

VttElement::VttElement(QualifiedName* tag, Document* document, Kind kind)
    : Element(tag, document, kVttElementFlags), kind_(kind) {}

void VttElement::SetIsPast(bool past) {
  if (past == is_past_) return;
  is_past_ = past;
  MarkForStyleRecalc(kNodeLocalStyleChange, "cue text passed its time");
}

Element* VttElement::CreateBareClone() {
  VttElement* clone = MakeNode<VttElement>(TagQName(), document(), kind_);
  // The constructor starts with the flag off, so it is copied by hand to keep a clone of passed
  // text marked as passed.
  clone->is_past_ = is_past_;
  return clone;
}

Element* VttElement::CreateEquivalentHtmlElement(Document& document) {
  const char* tag = "span";
  switch (kind_) {
    case kItalic:
      tag = "i";
      break;
    case kBold:
      tag = "b";
      break;
    case kUnderline:
      tag = "u";
      break;
    case kRuby:
      tag = "ruby";
      break;
    case kRubyText:
      tag = "rt";
      break;
    case kNone:
    case kClass:
    case kLanguage:
    case kVoice:
      break;
  }
  // Only the element and three attributes are made here; children are left to the caller.
  Element* element = document.CreateElement(InternedString(tag).string(), nullptr);
  if (element == nullptr) return nullptr;
  for (const char* name : {"class", "title", "lang"}) {
    RefString value = GetAttributeByQualifiedName(AttributeName(name));
    if (!value.IsNull()) element->SetAttribute(AttributeName(name), value);
  }
  return element;
}

bool ReadVttTimestamp(const RefString& text, double* seconds) {
  uint32_t at = 0;
  int64_t first = 0;
  if (!ReadDigits(text, &at, 2, &first)) return false;
  if (at >= text.Length() || text[at] != ':') return false;
  ++at;
  int64_t second = 0;
  // One colon precedes this position, so second_start - 1 is the digit count of the first field.
  // The two-part form uses it to refuse "100:05.000", where the count is 3.
  uint32_t second_start = at;
  // ReadDigits sets only a lower bound, so the distance moved is compared to demand exactly two
  // digits.
  if (!ReadDigits(text, &at, 2, &second) || at - second_start != 2) return false;
  int64_t hours = 0;
  int64_t minutes = first;
  int64_t whole_seconds = second;
  if (at < text.Length() && text[at] == ':') {
    // Three parts: the first was the hours.
    ++at;
    uint32_t third_start = at;
    if (!ReadDigits(text, &at, 2, &whole_seconds) || at - third_start != 2) return false;
    hours = first;
    minutes = second;
  } else if (second_start - 1 != 2) {
    // Minutes without hours have exactly two digits.
    return false;
  }
  if (at >= text.Length() || text[at] != '.') return false;
  ++at;
  uint32_t fraction_start = at;
  int64_t fraction = 0;
  if (!ReadDigits(text, &at, 3, &fraction) || at - fraction_start != 3) return false;
  // The ranges are checked only now because the first field may turn out to be hours, which may
  // exceed 59. For example, "01:02:03.500" gives 3600 + 120 + 3.5 = 3723.5.
  if (at != text.Length() || minutes > 59 || whole_seconds > 59) return false;
  *seconds = static_cast<double>(hours) * 3600 + static_cast<double>(minutes) * 60 +
             static_cast<double>(whole_seconds) + static_cast<double>(fraction) / 1000;
  return true;
}

}  // namespace engine
