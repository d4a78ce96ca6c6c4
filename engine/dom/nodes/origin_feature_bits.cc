/*
 * Records a feature use in the document's own bits, ignoring a null document.
 */
#include "engine/dom/nodes/origin_feature_bits.h"

#include "engine/dom/nodes/document.h"

namespace engine {

void OriginFeatureBits::Count(Document* document, int bit) {
  if (document != nullptr) document->origin_feature_bits().Set(bit);
}

}  // namespace engine
