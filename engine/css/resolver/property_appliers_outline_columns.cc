// Outlines and columns.

#include "engine/css/resolver/property_applier_groups.h"

namespace engine {
namespace style_appliers {

// Turns outline, text-decoration colour and multi-column declarations into fields of the style's
// extra group. The value appliers copy the style's current record, change that copy from the
// declared value, and hand it to SetOutline or SetColumnField. These setters store just the field
// that the property id selects, so the rest of the copy is ignored, and they ask for mutable data
// only when something differs. A value that cannot be read returns before the setter, which leaves
// the earlier value in place. Colours are stored separately for regular and visited links, as the
// state's link mode asks.
void SetOutline(StyleResolutionState& state, int32_t id, const runtime_base::OutlineRecord& from,
                bool from_parent_visited, const StyleColor* visited) {
  (void)from_parent_visited;
  ComputedStyle& style = S(state);
  runtime_base::OutlineRecord record = style.extra().outline;
  switch (id) {
    case kPropertyOutlineColor:
      if (state.apply_to_regular()) {
        record.color = from.color;
        record.edge.word = (record.edge.word & ~1u) | (from.edge.word & 1u);
      }
      if (state.apply_to_visited() && visited != nullptr &&
          !(style.extra().visited_colors[runtime_base::kVisitedOutlineColor] == *visited)) {
        style.MutableExtra()->visited_colors[runtime_base::kVisitedOutlineColor] = *visited;
      }
      break;
    case kPropertyOutlineOffset:
      record.offset = from.offset;
      break;
    case kPropertyOutlineStyle:
      record.edge.SetLineStyle(from.edge.LineStyle());
      record.edge.word = (record.edge.word & ~kOutlineAutoBit) | (from.edge.word & kOutlineAutoBit);
      break;
    default:
      record.edge.SetWidthUnits(from.edge.WidthUnits());
      break;
  }
  if (!(record == style.extra().outline)) style.MutableExtra()->outline = record;
}

// The whole word is assigned before the width is set. In the other order the assignment would
// replace every bit of the word, including any that the setter keeps there. The width is 3 * 64 =
// 192 units.
runtime_base::OutlineRecord InitialOutline() {
  runtime_base::OutlineRecord record;
  record.edge.word = 1;  // the current colour, no style
  record.edge.SetWidthUnits(3 * 64);
  return record;
}

// The two link modes are tested independently, so one call can write the regular colour, the
// visited one, or both. Each is compared first, so that an unchanged colour does not ask for a
// mutable extra group.
void SetDecorationColor(StyleResolutionState& state, StyleColor color) {
  ComputedStyle& style = S(state);
  if (state.apply_to_regular() && !(style.extra().text_decoration_color == color)) {
    style.MutableExtra()->text_decoration_color = color;
  }
  if (state.apply_to_visited() &&
      !(style.extra().visited_colors[runtime_base::kVisitedDecorationColor] == color)) {
    style.MutableExtra()->visited_colors[runtime_base::kVisitedDecorationColor] = color;
  }
}

void ApplyOutlineValue(StyleResolutionState& state, int32_t id, const StyleValue* value);

// Copies the field of `id` from `from` into the style's column record.
void SetColumnField(StyleResolutionState& state, int32_t id, const runtime_base::ColumnData& from) {
  ComputedStyle& style = S(state);
  // Bound before any write and not bound again after mutable_columns() runs. Each later comparison
  // in a case therefore has to concern a field that the earlier writes of that case left alone;
  // keep to this when adding fields.
  const runtime_base::ColumnData& current = *style.extra().columns;
  // Goes through both levels, the extra group and then the column record inside it. Call it only
  // once a difference is found.
  auto mutable_columns = [&]() {
    return runtime_base::ColumnData::MutableAccess(&style.MutableExtra()->columns);
  };
  // Moves one flag and keeps the others, since the flags of several column properties share one
  // word.
  auto copy_flag = [&](uint32_t flag) {
    if ((current.flags & flag) != (from.flags & flag)) {
      runtime_base::ColumnData* columns = mutable_columns();
      columns->flags = (columns->flags & ~flag) | (from.flags & flag);
    }
  };
  switch (id) {
    case kPropertyColumnCount:
      copy_flag(kColumnCountAuto);
      if (current.count != from.count) mutable_columns()->count = from.count;
      return;
    case kPropertyColumnFill:
      copy_flag(kColumnFillAuto);
      return;
    case kPropertyColumnSpan:
      copy_flag(kColumnSpanAll);
      return;
    // Both gap properties write the same fields, so whichever is applied last wins. A gap is the
    // normal flag, a pixel length and a percentage, and all three must move together.
    case kPropertyColumnGap:
    case kPropertyGridColumnGap:
      copy_flag(kColumnGapNormal);
      if (current.gap != from.gap) mutable_columns()->gap = from.gap;
      if (current.gap_percent != from.gap_percent) {
        mutable_columns()->gap_percent = from.gap_percent;
      }
      return;
    case kPropertyColumnRuleColor:
      // The colour and bit 0 of the rule's word, which marks the current colour, form one value: a
      // change in either writes both.
      if (state.apply_to_regular() && (current.rule_color != from.rule_color ||
                                       (current.rule.word & 1) != (from.rule.word & 1))) {
        runtime_base::ColumnData* columns = mutable_columns();
        columns->rule_color = from.rule_color;
        columns->rule.word = (columns->rule.word & ~1u) | (from.rule.word & 1u);
      }
      if (state.apply_to_visited() && !(current.visited_rule_color == from.visited_rule_color)) {
        mutable_columns()->visited_rule_color = from.visited_rule_color;
      }
      return;
    case kPropertyColumnRuleStyle:
      if (current.rule.LineStyle() != from.rule.LineStyle()) {
        mutable_columns()->rule.SetLineStyle(from.rule.LineStyle());
      }
      return;
    case kPropertyColumnRuleWidth:
      if (current.rule.WidthUnits() != from.rule.WidthUnits()) {
        mutable_columns()->rule.SetWidthUnits(from.rule.WidthUnits());
      }
      return;
    // Column width, and any id not named above.
    default:
      copy_flag(kColumnWidthAuto);
      if (current.width != from.width) mutable_columns()->width = from.width;
      return;
  }
}

// The fill-auto and span-all flags are left out on purpose: with them clear, the fill is balance
// and the span is none.
runtime_base::ColumnData InitialColumns() {
  runtime_base::ColumnData columns;
  columns.flags = kColumnWidthAuto | kColumnCountAuto | kColumnGapNormal;
  columns.rule.word = 1;
  columns.rule.SetWidthUnits(3 * 64);
  return columns;
}

void ApplyColumnValue(StyleResolutionState& state, int32_t id, const StyleValue* value);

void ApplyOutlineValue(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  runtime_base::OutlineRecord record = S(state).extra().outline;
  int32_t keyword = KeywordOf(value);
  switch (id) {
    case kPropertyOutlineColor: {
      uint32_t color = 0;
      bool current = false;
      // The current colour is kept as a mark in bit 0 and not as a fixed colour, so 0 is passed
      // here instead of the style's colour.
      if (!ResolveColor(value, 0, &color, &current)) return;
      record.color = color;
      record.edge.word = (record.edge.word & ~1u) | (current ? 1u : 0u);
      // Built whatever the link mode is; SetOutline decides which of the two colours is stored.
      StyleColor visited = current ? StyleColor::CurrentColor() : StyleColor::FromArgb(color);
      SetOutline(state, id, record, false, &visited);
      return;
    }
    case kPropertyOutlineOffset: {
      const NumericStyleValue* numeric = NumericOf(value);
      float pixels = 0;
      if (numeric == nullptr || !ToPixels(state, *numeric, &pixels)) return;
      record.offset = pixels;
      break;
    }
    case kPropertyOutlineStyle:
      return ApplyValueAutoLineStyle(state, value);
    default: {
      float pixels = 0;
      if (keyword == kKeywordThin) {
        // The keyword widths scale with the zoom: at zoom 2, thin gives 2 pixels and thick gives
        // 10.
        pixels = state.conversion_data().zoom;
      } else if (keyword == kKeywordMedium) {
        pixels = kMediumBorderWidth * state.conversion_data().zoom;
      } else if (keyword == kKeywordThick) {
        pixels = 5 * state.conversion_data().zoom;
      } else {
        const NumericStyleValue* numeric = NumericOf(value);
        if (numeric == nullptr || !ToPixels(state, *numeric, &pixels)) return;
      }
      record.edge.SetWidthUnits(BorderWidthUnits(pixels));
      break;
    }
  }
  SetOutline(state, id, record, false, nullptr);
}

// outline-style: a line style that may also be auto. The line style is the keyword's place after
// none (none 0 .. double 9); auto stores the dotted style (6) beside its flag.
void ApplyInitialAutoLineStyle(StyleResolutionState& state) {
  // Only the line style and the auto bit are taken from the initial record; its width and colour
  // mark are not used.
  SetOutline(state, kPropertyOutlineStyle, InitialOutline(), false, nullptr);
}

void ApplyInheritAutoLineStyle(StyleResolutionState& state) {
  // The parent style is read without a test, so this may be called only when there is one.
  SetOutline(state, kPropertyOutlineStyle, state.parent_style()->extra().outline, true, nullptr);
}

void ApplyValueAutoLineStyle(StyleResolutionState& state, const StyleValue* value) {
  const int32_t keyword = KeywordOf(value);
  // The range test relies on the line style keywords having consecutive ids from none to double;
  // auto is tested apart from them.
  if (keyword != kKeywordAuto && (keyword < kKeywordNone || keyword > kKeywordDouble)) return;
  runtime_base::OutlineRecord record = S(state).extra().outline;
  if (keyword == kKeywordAuto) {
    record.edge.SetLineStyle(6);
    record.edge.word |= kOutlineAutoBit;
  } else {
    record.edge.SetLineStyle(static_cast<uint32_t>(keyword - kKeywordNone));
    // The record began as a copy of the style's own, so an auto bit from an earlier declaration
    // must be cleared here.
    record.edge.word &= ~kOutlineAutoBit;
  }
  SetOutline(state, kPropertyOutlineStyle, record, false, nullptr);
}

void ApplyColumnValue(StyleResolutionState& state, int32_t id, const StyleValue* value) {
  runtime_base::ColumnData columns = *S(state).extra().columns;
  int32_t keyword = KeywordOf(value);
  const NumericStyleValue* numeric = NumericOf(value);
  switch (id) {
    case kPropertyColumnCount:
      if (keyword == kKeywordAuto) {
        columns.flags |= kColumnCountAuto;
        columns.count = 0;
      } else if (numeric != nullptr) {
        columns.flags &= ~kColumnCountAuto;
        // The count is stored in 16 bits and is at least 1: 0 becomes 1, and 70000 becomes 65535.
        columns.count = static_cast<uint16_t>(std::clamp(numeric->IntValueClamped(), 1, 65535));
      } else {
        return;
      }
      break;
    case kPropertyColumnFill:
      if (keyword == kKeywordAuto) {
        columns.flags |= kColumnFillAuto;
      } else if (keyword == kKeywordBalance) {
        columns.flags &= ~kColumnFillAuto;
      } else {
        return;
      }
      break;
    case kPropertyColumnSpan:
      if (keyword == kKeywordAll) {
        columns.flags |= kColumnSpanAll;
      } else if (keyword == kKeywordNone) {
        columns.flags &= ~kColumnSpanAll;
      } else {
        return;
      }
      break;
    case kPropertyColumnGap:
    case kPropertyGridColumnGap: {
      float pixels = 0;
      if (keyword == kKeywordNormal) {
        columns.flags |= kColumnGapNormal;
        columns.gap = 0;
        // -1 means that no percentage is set, because 0 is a valid percentage.
        columns.gap_percent = -1;
      } else if (numeric != nullptr && numeric->UnitType() == kUnitPercentage) {
        // Resolved by the layout against the container's content width.
        columns.flags &= ~kColumnGapNormal;
        columns.gap = 0;
        // The percentage is stored as written, so 25% is kept as 25, and a negative one becomes 0.
        columns.gap_percent = std::max(0.0f, static_cast<float>(numeric->DoubleValue()));
      } else if (numeric != nullptr && ToPixels(state, *numeric, &pixels)) {
        columns.flags &= ~kColumnGapNormal;
        columns.gap = pixels;
        // Drops a percentage left by an earlier declaration, which would otherwise stay beside the
        // new length.
        columns.gap_percent = -1;
      } else {
        return;
      }
      break;
    }
    case kPropertyColumnRuleColor: {
      uint32_t color = 0;
      bool current = false;
      if (!ResolveColor(value, 0, &color, &current)) return;
      columns.rule_color = color;
      columns.rule.word = (columns.rule.word & ~1u) | (current ? 1u : 0u);
      columns.visited_rule_color =
          current ? StyleColor::CurrentColor() : StyleColor::FromArgb(color);
      break;
    }
    case kPropertyColumnRuleStyle:
      if (keyword < kKeywordNone || keyword > kKeywordDouble) return;
      columns.rule.SetLineStyle(keyword == kKeywordNone ? 0 : static_cast<uint32_t>(keyword - 3));
      break;
    case kPropertyColumnRuleWidth: {
      float pixels = 0;
      if (keyword == kKeywordThin) {
        pixels = state.conversion_data().zoom;
      } else if (keyword == kKeywordMedium) {
        pixels = kMediumBorderWidth * state.conversion_data().zoom;
      } else if (keyword == kKeywordThick) {
        pixels = 5 * state.conversion_data().zoom;
      } else if (numeric == nullptr || !ToPixels(state, *numeric, &pixels)) {
        return;
      }
      columns.rule.SetWidthUnits(BorderWidthUnits(pixels));
      break;
    }
    default: {
      float pixels = 0;
      if (keyword == kKeywordAuto) {
        columns.flags |= kColumnWidthAuto;
        // The width is reset with the flag, so no earlier length stays behind auto.
        columns.width = 0;
      } else if (numeric != nullptr && ToPixels(state, *numeric, &pixels)) {
        columns.flags &= ~kColumnWidthAuto;
        columns.width = pixels;
      } else {
        return;
      }
      break;
    }
  }
  // The only store in this method: each accepted value breaks out of the switch to reach it.
  SetColumnField(state, id, columns);
}

}  // namespace style_appliers
}  // namespace engine
