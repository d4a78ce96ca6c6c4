/*
 * Defines the static wrapper type record whose address XPathEvaluator returns from
 * GetWrapperTypeRecord.
 */
#include "engine/dom/path_query/xpath_evaluator.h"

namespace engine {

constinit WrapperTypeRecord XPathEvaluator::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "XPathEvaluator", kWrapperClassIdOther << 1};

}  // namespace engine
