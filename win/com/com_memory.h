// The task allocator of our Windows layer: memory that one side allocates and the other frees,
// as calls that return text to their caller (known folders, for one) use it.
//
//   char16_t* path = nullptr;
//   if (win::Succeeded(win::SHGetKnownFolderPath(id, 0, 0, &path))) Use(path);
//   win::CoTaskMemFree(path);   // null is fine
//
// Blocks come from the C heap; any thread may allocate or free.

#ifndef WIN_COM_COM_MEMORY_H_
#define WIN_COM_COM_MEMORY_H_

#include <cstddef>

namespace win {

// Null when the memory cannot be had.
void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* block);

}  // namespace win

#endif  // WIN_COM_COM_MEMORY_H_
