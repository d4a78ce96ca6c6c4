#include "engine/html/media/time_range_list.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <utility>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

constexpr int32_t kIndexSizeError = 1;

bool CheckIndex(const TimeRangeList& list, uint32_t index, BindingErrorState* errors) {
  if (index < list.length()) return true;
  if (errors != nullptr) {
    errors->ThrowDomException(kIndexSizeError,
                              IndexExceedsBoundMessage("index", index, list.length()).c_str());
  }
  return false;
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

TimeRangeList* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<TimeRangeList*>(NativeOfWrapper(info.Holder()));
}

void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(Holder(info)->length());
}

// start(index) and end(index): a missing index is a type error, a wrong one error 1.
template <bool kStart>
void BoundMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "TimeRanges", kStart ? "start" : "end");
  if (info.Length() < 1) {
    errors.ThrowTypeError(ArgumentCountMessage(1, info.Length()).c_str());
    return;
  }
  const uint32_t index = ConvertToUnsigned32(isolate, info[0], kWrapConversion, errors);
  if (errors.HadError()) return;
  const TimeRangeList* list = Holder(info);
  const double value = kStart ? list->Start(index, &errors) : list->End(index, &errors);
  if (errors.HadError()) return;
  info.GetReturnValue().Set(value);
}

const MemberEntry kAccessors[] = {
    {"length", &LengthGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kMethods[] = {
    {"start", &BoundMethod<true>, 1, kMethod},
    {"end", &BoundMethod<false>, 1, kMethod},
};

void InstallTimeRanges(v8::Isolate* isolate, const ScriptWorld& world,
                       v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "TimeRanges", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

v8::Local<v8::FunctionTemplate> TimeRangesTemplate(v8::Isolate* isolate,
                                                   const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &TimeRangeList::kWrapperTypeRecord,
                                       &InstallTimeRanges);
}

// A number as the index message writes it: whole numbers up to 2^53 as integers, others with a
// fixed precision.
std::string BoundNumber(double value) {
  char text[40];
  if (value == floor(value) && fabs(value) <= 9007199254740992.0) {
    snprintf(text, sizeof(text), "%.0f", value);
  } else {
    snprintf(text, sizeof(text), "%.6g", value);
  }
  return text;
}

// The range predicates of Add, for a range r = [s, e] and the range being added a = [a, b].
bool Overlaps(const MediaTimeRange& added, const MediaTimeRange& range) {
  return (added.start <= range.start && range.start < added.end) ||
         (added.start <= range.end && range.end < added.end) ||
         (range.start <= added.start && added.start < range.end);
}

bool Touches(const MediaTimeRange& added, const MediaTimeRange& range) {
  return range.start == added.end || range.end == added.start;
}

bool LiesBefore(const MediaTimeRange& added, const MediaTimeRange& range) {
  return added.end <= range.start;
}

}  // namespace

std::string IndexExceedsBoundMessage(const char* name, double index, double bound) {
  return std::string("The ") + name + " given (" + BoundNumber(index) + ") is " +
         (index == bound ? "equal to" : "greater than") + " the number of entries (" +
         BoundNumber(bound) + "); it must be smaller.";
}

const WrapperTypeRecord TimeRangeList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &TimeRangesTemplate, nullptr, nullptr, nullptr, "TimeRanges",
    kWrapperClassIdOther << 1};

TimeRangeList* TimeRangeList::Create() { return MakeGarbageCollected<TimeRangeList>(); }

TimeRangeList* TimeRangeList::CreateWithRange(double start, double end) {
  TimeRangeList* list = Create();
  list->Add(start, end);
  return list;
}

TimeRangeList* TimeRangeList::CreateFromPairs(const std::vector<MediaTimeRange>& pairs) {
  return MakeGarbageCollected<TimeRangeList>(pairs);
}

TimeRangeList::TimeRangeList(const std::vector<MediaTimeRange>& pairs) {
  for (const MediaTimeRange& pair : pairs) Add(pair.start, pair.end);
}

TimeRangeList* TimeRangeList::Copy() const { return CreateFromPairs(ranges_); }

double TimeRangeList::Start(uint32_t index, BindingErrorState* errors) const {
  return CheckIndex(*this, index, errors) ? ranges_[index].start : 0;
}

double TimeRangeList::End(uint32_t index, BindingErrorState* errors) const {
  return CheckIndex(*this, index, errors) ? ranges_[index].end : 0;
}

void TimeRangeList::Add(double start, double end) {
  // NaN fails the comparison, so it adds nothing either.
  if (!(start <= end)) return;
  MediaTimeRange added{start, end};
  size_t i = 0;
  while (i < ranges_.size()) {
    const MediaTimeRange& range = ranges_[i];
    // 1. An overlapping or touching range joins the added one and leaves its place.
    if (Overlaps(added, range) || Touches(added, range)) {
      added.start = std::min(added.start, range.start);
      added.end = std::max(added.end, range.end);
      ranges_.erase(ranges_.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    // 2. The place is found once the added range lies between the previous range and this one.
    if (i == 0 ? LiesBefore(added, range)
               : ranges_[i - 1].end <= added.start && LiesBefore(added, range)) {
      break;
    }
    ++i;
  }
  // 3.
  ranges_.insert(ranges_.begin() + static_cast<ptrdiff_t>(i), added);
}

void TimeRangeList::Invert() {
  std::vector<MediaTimeRange> gaps;
  if (ranges_.empty()) {
    gaps.push_back({-INFINITY, INFINITY});
  } else {
    if (ranges_.front().start != -INFINITY) gaps.push_back({-INFINITY, ranges_.front().start});
    // Note: gaps are appended, not added: adding would merge the two gaps that meet at a point
    // range, and the point would be lost when the list is inverted back.
    for (size_t j = 1; j < ranges_.size(); ++j) {
      gaps.push_back({ranges_[j - 1].end, ranges_[j].start});
    }
    if (ranges_.back().end != INFINITY) gaps.push_back({ranges_.back().end, INFINITY});
  }
  ranges_.swap(gaps);
}

void TimeRangeList::UnionWith(const TimeRangeList& other) {
  TimeRangeList united(ranges_);
  for (const MediaTimeRange& range : other.ranges_) united.Add(range.start, range.end);
  ranges_.swap(united.ranges_);
}

void TimeRangeList::IntersectWith(const TimeRangeList& other) {
  if (&other == this) return;
  // Both lists are sorted and disjoint: one walk over them pairs every two ranges that share a
  // time. Note: this gives what inverting both, uniting and inverting back gives, except where
  // two ranges share a single point: closed ranges keep that point ([0, 10] and [5, 5] give
  // [5, 5]), which the complements cannot express once touching gaps merge.
  std::vector<MediaTimeRange> shared;
  size_t i = 0;
  size_t j = 0;
  while (i < ranges_.size() && j < other.ranges_.size()) {
    const MediaTimeRange& mine = ranges_[i];
    const MediaTimeRange& theirs = other.ranges_[j];
    const double start = std::max(mine.start, theirs.start);
    const double end = std::min(mine.end, theirs.end);
    if (start <= end) shared.push_back({start, end});
    // The range that ends first meets nothing further.
    if (mine.end < theirs.end) {
      ++i;
    } else {
      ++j;
    }
  }
  ranges_.swap(shared);
}

bool TimeRangeList::Contains(double time) const {
  for (const MediaTimeRange& range : ranges_) {
    if (range.start <= time && time <= range.end) return true;
  }
  return false;
}

double TimeRangeList::Nearest(double time, double current) const {
  if (ranges_.empty()) return 0;
  double best = 0;
  double best_distance = INFINITY;
  for (const MediaTimeRange& range : ranges_) {
    if (time >= range.start && time <= range.end) return time;
    const double candidate = time < range.start ? range.start : range.end;
    const double distance = time < range.start ? range.start - time : time - range.end;
    if (distance < best_distance ||
        (distance == best_distance && fabs(candidate - current) < fabs(best - current))) {
      best = candidate;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace engine
