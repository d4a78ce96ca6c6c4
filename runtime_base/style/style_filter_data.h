// FilterOperationList: the filter or backdrop filter of a computed style, one operation per
// function in the order given.
//
//   StyleGroupRef<FilterOperationList> filters = StyleGroupRef<FilterOperationList>::Create();
//   FilterOperationList::MutableAccess(&filters)->operations.push_back(
//       FilterOperation::Amount(FilterOperation::kGrayscale, 0.5));
//
// Amounts are plain factors (50% is 0.5), hue rotations are in degrees and blur radii and shadow
// lengths in zoomed pixels. A style without a filter holds no list (a null reference). Shared
// between styles like the other groups.

#ifndef RUNTIME_BASE_STYLE_STYLE_FILTER_DATA_H_
#define RUNTIME_BASE_STYLE_STYLE_FILTER_DATA_H_

#include <string>
#include <vector>

#include "runtime_base/style/style_data_group.h"
#include "runtime_base/style/style_shadow_data.h"

namespace runtime_base {

// A url() filter: the URL as written and completed, and the element it resolves to against the
// element's document once the style's cascade is done (the id it names, and whether that is in the
// document itself rather than another resource). A list holding a reference is ignored whole when
// painted, since no document here holds filter elements to name.
struct ReferenceFilterOperation {
  std::string url;           // as written
  std::string absolute_url;  // completed against the sheet's base
  std::string element_id;    // the fragment naming the filter element; empty when there is none
  bool local = false;        // the element is looked for in the element's own document
  bool resolved = false;     // the element was resolved against a document

  bool operator==(const ReferenceFilterOperation& other) const = default;
};

struct FilterOperation {
  enum Kind : int32_t {
    kReference = 0,  // url(): a filter element of a document
    kGrayscale = 1,
    kSepia = 2,
    kSaturate = 3,
    kHueRotate = 4,
    kInvert = 5,
    kOpacity = 6,
    kBrightness = 7,
    kContrast = 8,
    kBlur = 9,
    kDropShadow = 10,
    kNone = 12,  // a function that is no filter: converts to no operation
  };
  Kind kind = kGrayscale;
  double amount = 0;                   // the amounts, the hue rotation in degrees, the blur radius
  ReferenceFilterOperation reference;  // kReference
  ShadowRecord shadow;                 // kDropShadow

  static FilterOperation Amount(Kind kind, double amount) {
    FilterOperation operation;
    operation.kind = kind;
    operation.amount = amount;
    return operation;
  }
  bool operator==(const FilterOperation& other) const = default;
};

// The amount of a filter function written without its argument: 1 for every amount function
// (the amount that leaves the picture as it is for saturate, opacity, brightness and contrast,
// the full effect for the others), 0 for hue-rotate and for the kinds that take no amount. The
// style engine and animations both read their defaults from here, so a function without its
// argument means the same in a style sheet and in a keyframe.
inline double DefaultFilterAmount(int32_t kind) {
  switch (kind) {
    case FilterOperation::kGrayscale:
    case FilterOperation::kSepia:
    case FilterOperation::kSaturate:
    case FilterOperation::kInvert:
    case FilterOperation::kOpacity:
    case FilterOperation::kBrightness:
    case FilterOperation::kContrast:
      return 1;
    default:
      return 0;
  }
}

class FilterOperationList : public StyleDataGroup<FilterOperationList> {
 public:
  std::vector<FilterOperation> operations;

  // The list of `ref` ready for writing: a new empty list stored into `ref` when it holds none,
  // else the list itself when `ref` is its only holder, else a copy of it stored into `ref`.
  static FilterOperationList* MutableList(StyleGroupRef<FilterOperationList>* ref) {
    if (!*ref) *ref = StyleGroupRef<FilterOperationList>::Create();
    return MutableAccess(ref);
  }

  bool operator==(const FilterOperationList& other) const = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_FILTER_DATA_H_
