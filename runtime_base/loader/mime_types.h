// MIME types by file extension: the small fixed table the network stack serves local files and
// script answers with.
//
//   std::string type;
//   runtime_base::GetMimeTypeFromExtension("png", &type);   // "image/png"
//
// Extensions are given without their dot and compared without ASCII case. Pure; any thread.

#ifndef RUNTIME_BASE_LOADER_MIME_TYPES_H_
#define RUNTIME_BASE_LOADER_MIME_TYPES_H_

#include <string>
#include <string_view>

namespace runtime_base {

// True, with the type in `mime_type`, for a known extension.
bool GetMimeTypeFromExtension(std::string_view extension, std::string* mime_type);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_MIME_TYPES_H_
