#include "engine/html/media/time_range_list.h"

#include <math.h>

#include <algorithm>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/html/range_error_message.h"

namespace engine {
namespace {

constexpr int32_t kIndexSizeError = 1;

bool CheckIndex(const TimeRangeList& list, uint32_t index, BindingErrorState* errors) {
  if (index < list.length()) return true;
  if (errors != nullptr) {
    errors->ThrowDomException(
        kIndexSizeError,
        BuildRangeErrorMessage("index", index, 0, kBoundIncluded,
                               static_cast<double>(list.length()), kBoundExcluded));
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

}  // namespace

const WrapperTypeRecord TimeRangeList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &TimeRangesTemplate, nullptr, nullptr, nullptr, "TimeRanges",
    kWrapperClassIdOther << 1};

TimeRangeList::TimeRangeList(const std::vector<MediaTimeRange>& ranges) {
  for (const MediaTimeRange& range : ranges) Add(range.start, range.end);
}

double TimeRangeList::Start(uint32_t index, BindingErrorState* errors) const {
  return CheckIndex(*this, index, errors) ? ranges_[index].start : 0;
}

double TimeRangeList::End(uint32_t index, BindingErrorState* errors) const {
  return CheckIndex(*this, index, errors) ? ranges_[index].end : 0;
}

void TimeRangeList::Add(double start, double end) {
  // NaN fails both comparisons, so it adds nothing either.
  if (!(start <= end)) return;
  MediaTimeRange added{start, end};
  std::vector<MediaTimeRange> merged;
  merged.reserve(ranges_.size() + 1);
  bool placed = false;
  for (const MediaTimeRange& range : ranges_) {
    if (range.end < added.start) {
      merged.push_back(range);
    } else if (added.end < range.start) {
      if (!placed) merged.push_back(added);
      placed = true;
      merged.push_back(range);
    } else {
      // Overlapping or touching: one range covers both.
      added.start = std::min(added.start, range.start);
      added.end = std::max(added.end, range.end);
    }
  }
  if (!placed) merged.push_back(added);
  ranges_ = std::move(merged);
}

bool TimeRangeList::Contain(double time) const {
  for (const MediaTimeRange& range : ranges_) {
    if (time >= range.start && time <= range.end) return true;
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
    const double distance = fabs(candidate - time);
    if (distance < best_distance ||
        (distance == best_distance && fabs(candidate - current) < fabs(best - current))) {
      best = candidate;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace engine
