/*
 * Allocates matrix records from the partitioned allocator, fills them in row order and frees them
 * there.
 */
#include "engine/heap/transform_matrix.h"

#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

TransformMatrix* TransformMatrix::CreateAffine(const double& a, const double& b, const double& c,
                                               const double& d, const double& e, const double& f) {
  auto* matrix = static_cast<TransformMatrix*>(
      runtime_base::PartitionedAllocator::Allocate(sizeof(TransformMatrix), "TransformMatrix"));
  // Checked before the sixteen values are written; e and f land in m41 and m42.
  if (matrix == nullptr) return nullptr;
  *matrix = TransformMatrix{a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, e, f, 0, 1};
  return matrix;
}

// Only a and d need to be 1, since CreateAffine sets m33 and m44 itself.
TransformMatrix* CreateIdentityMatrix() { return TransformMatrix::CreateAffine(1, 0, 0, 1, 0, 0); }

void TransformMatrix::Destroy(TransformMatrix* matrix) {
  runtime_base::PartitionedAllocator::Free(matrix);
}

}  // namespace engine
