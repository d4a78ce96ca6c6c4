/*
 * Allocates identity matrices with malloc and releases them with free.
 */
#include "engine/css/cssom/matrix_record.h"

#include <stdlib.h>

namespace engine {

MatrixRecord* CreateIdentityMatrix() {
  auto* record = static_cast<MatrixRecord*>(malloc(sizeof(MatrixRecord)));
  if (record == nullptr) return nullptr;
  // Indices 0, 5, 10 and 15 form the diagonal.
  for (int32_t i = 0; i < 16; ++i) record->entries[i] = i % 5 == 0 ? 1.0 : 0.0;
  return record;
}

void DestroyMatrixRecord(MatrixRecord* record) { free(record); }

}  // namespace engine
