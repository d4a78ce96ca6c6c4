// MatrixRecord: a 4x4 transform matrix as sixteen doubles in row-major order (m11 m12 m13 m14
// m21 ... m44), the storage that matrix components and script matrix objects share.
//
//   MatrixRecord* identity = CreateIdentityMatrix();   // null when memory is short
//   identity->at(4, 1) = 10;                           // m41: translate x
//   DestroyMatrixRecord(identity);
//
// Records come from the general allocator and have one owner, which destroys the record with
// DestroyMatrixRecord. Plain data; any thread.

#ifndef ENGINE_CSS_CSSOM_MATRIX_RECORD_H_
#define ENGINE_CSS_CSSOM_MATRIX_RECORD_H_

#include <stdint.h>

namespace engine {

struct MatrixRecord {
  double entries[16];

  // The entry at (row, column), both 1..4.
  double& at(int32_t row, int32_t column) { return entries[(row - 1) * 4 + (column - 1)]; }
  double at(int32_t row, int32_t column) const { return entries[(row - 1) * 4 + (column - 1)]; }
};

// A new identity matrix (1 on the diagonal, 0 elsewhere), or null when the allocation fails.
MatrixRecord* CreateIdentityMatrix();
// Frees a record made here; null is allowed.
void DestroyMatrixRecord(MatrixRecord* record);

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_MATRIX_RECORD_H_
