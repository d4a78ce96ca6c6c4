// TransformMatrix: the engine's 4 x 4 transformation matrix record, made from the six-number
// two-dimensional form (a, b, c, d, e, f).
//
//   engine::TransformMatrix* m = engine::TransformMatrix::CreateAffine(a, b, c, d, e, f);
//   double tx = m->m41;                 // row 4 holds the translation
//   engine::TransformMatrix::Destroy(m);
//   engine::TransformMatrix* identity = engine::CreateIdentityMatrix();
//
// Sixteen doubles in row order m11..m44 and nothing else, from the partitioned allocator. A
// record belongs to whoever made it; any thread.

#ifndef ENGINE_HEAP_TRANSFORM_MATRIX_H_
#define ENGINE_HEAP_TRANSFORM_MATRIX_H_

namespace engine {

struct TransformMatrix {
  double m11, m12, m13, m14;
  double m21, m22, m23, m24;
  double m31, m32, m33, m34;
  double m41, m42, m43, m44;

  // Rows (a, b, 0, 0), (c, d, 0, 0), (0, 0, 1, 0), (e, f, 0, 1); null when the record cannot be
  // allocated. Each value is read once.
  static TransformMatrix* CreateAffine(const double& a, const double& b, const double& c,
                                       const double& d, const double& e, const double& f);
  static void Destroy(TransformMatrix* matrix);
};
static_assert(sizeof(TransformMatrix) == 16 * sizeof(double), "sixteen doubles and no more");

// A new identity record (1 at m11, m22, m33 and m44, 0 elsewhere); null when it cannot be
// allocated. Freed with TransformMatrix::Destroy.
TransformMatrix* CreateIdentityMatrix();

}  // namespace engine

#endif  // ENGINE_HEAP_TRANSFORM_MATRIX_H_
