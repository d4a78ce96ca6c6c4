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
// element's document (the id it names, and whether that is in the document itself rather than
// another resource). A list holding a reference is ignored whole when painted, since no document
// here holds filter elements to name.
struct ReferenceFilterOperation {
  std::string url;           // as written
  std::string absolute_url;  // completed against the sheet's base
  std::string element_id;    // the fragment naming the filter element; empty when there is none
  bool local = false;        // the element is looked for in the element's own document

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
  ShadowSpec shadow;                   // kDropShadow

  static FilterOperation Amount(Kind kind, double amount) {
    FilterOperation operation;
    operation.kind = kind;
    operation.amount = amount;
    return operation;
  }
  bool operator==(const FilterOperation& other) const = default;
};

class FilterOperationList : public StyleDataGroup<FilterOperationList> {
 public:
  std::vector<FilterOperation> operations;

  bool operator==(const FilterOperationList& other) const = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_FILTER_DATA_H_
