// The size options of a page view shown inside another page (mode kPageViewSubview).
//
// What stands in for the page engine's automatic sizing until the engine's page reports its own
// preferred size: a view asked to size itself keeps its present size held within the two sizes.

#include <algorithm>

#include "app/api/page/page_view_object.h"

namespace app {
namespace {

// The smaller of each component of `size` and of the non-zero components of `reference`.
GeometrySize AtMost(GeometrySize size, GeometrySize reference) {
  if (reference.width > 0) size.width = std::min(size.width, reference.width);
  if (reference.height > 0) size.height = std::min(size.height, reference.height);
  return size;
}

// The larger of each component of `size` and of `reference`.
GeometrySize AtLeast(GeometrySize size, GeometrySize reference) {
  return {std::max(size.width, reference.width), std::max(size.height, reference.height)};
}

bool WhollySet(GeometrySize size) { return size.width != 0 && size.height != 0; }

std::optional<GeometrySize> ReadSize(const ScriptDictionary& options, std::string_view key) {
  v8::Local<v8::Value> value;
  GeometrySize size;
  if (!options.GetValue(key, &value) || !ScriptObjectToSize(options.isolate(), value, &size)) {
    return std::nullopt;
  }
  return size;
}

}  // namespace

PageViewObject::SizeOptions PageViewObject::ReadSizeOptions(const ScriptDictionary& options) {
  SizeOptions read;
  v8::Local<v8::Value> value;
  if (options.GetValue(kAutoSizeOption, &value) && value->IsBoolean()) {
    read.auto_size = value->IsTrue();
  }
  read.min_size = ReadSize(options, kMinSizeOption);
  read.max_size = ReadSize(options, kMaxSizeOption);
  read.normal_size = ReadSize(options, kNormalSizeOption);
  return read;
}

GeometrySize PageViewObject::ApplySizeOptionsTo(SubviewSizing* sizing, const SizeOptions& options,
                                                GeometrySize view_size) {
  const bool auto_requested = options.auto_size.value_or(sizing->auto_size);
  const GeometrySize min_size = options.min_size.value_or(sizing->min_size);
  const GeometrySize max_size = options.max_size.value_or(sizing->max_size);
  if (options.normal_size) sizing->normal_size = *options.normal_size;
  sizing->min_size = AtMost(min_size, max_size);
  sizing->max_size = AtLeast(max_size, min_size);

  const bool sizes_itself =
      auto_requested && WhollySet(sizing->min_size) && WhollySet(sizing->max_size);
  GeometrySize size;
  if (sizes_itself) {
    sizing->normal_size = {};
    const GeometrySize own = WhollySet(sizing->current_size) ? sizing->current_size : view_size;
    size = AtLeast(AtMost(own, sizing->max_size), sizing->min_size);
  } else {
    GeometrySize& normal = sizing->normal_size;
    if ((normal.width == 0) != (normal.height == 0)) {
      if (normal.width == 0) normal.width = std::max(view_size.width, 0);
      if (normal.height == 0) normal.height = std::max(view_size.height, 0);
    }
    if (WhollySet(normal)) {
      size = normal;
    } else if (WhollySet(sizing->current_size)) {
      size = sizing->current_size;
    } else {
      size = view_size;
    }
  }
  sizing->current_size = size;
  sizing->auto_size = sizes_itself;
  return size;
}

void PageViewObject::ApplySizeOptions(const ScriptDictionary& options) {
  if (mode_ != kPageViewSubview || contents_ == nullptr) return;
  runtime_base::SizedPageView* view = contents_->view();
  const GeometrySize size = ApplySizeOptionsTo(&subview_sizing_, ReadSizeOptions(options),
                                               {view->width(), view->height()});
  view->Resize(size.width, size.height);
}

}  // namespace app
