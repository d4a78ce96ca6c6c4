#include "engine/media/cues/vtt_element.h"

#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"

namespace engine {
namespace {

// The flags of a generic element.
constexpr uint32_t kVttElementFlags = 0xE100C;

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

}  // namespace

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
  clone->is_past_ = is_past_;
  return clone;
}

bool ReadVttTimestamp(const RefString& text, double* seconds) {
  uint32_t at = 0;
  int64_t first = 0;
  if (!ReadDigits(text, &at, 2, &first)) return false;
  if (at >= text.Length() || text[at] != ':') return false;
  ++at;
  int64_t second = 0;
  uint32_t second_start = at;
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
  if (at != text.Length() || minutes > 59 || whole_seconds > 59) return false;
  *seconds = static_cast<double>(hours) * 3600 + static_cast<double>(minutes) * 60 +
             static_cast<double>(whole_seconds) + static_cast<double>(fraction) / 1000;
  return true;
}

}  // namespace engine
