// MIME types by file extension: the small fixed table the network stack serves local files and
// script answers with.
//
//   std::string type;
//   runtime_base::GetMimeTypeFromExtension("png", &type);   // "image/png"
//   runtime_base::GetExtensionsForMimeType("image/jpeg");   // {"jpeg", "jpg"}
//
// Extensions are given without their dot and compared without ASCII case. Pure; any thread.

#ifndef RUNTIME_BASE_LOADER_MIME_TYPES_H_
#define RUNTIME_BASE_LOADER_MIME_TYPES_H_

#include <string>
#include <string_view>
#include <vector>

namespace runtime_base {

// True, with the type in `mime_type`, for a known extension.
bool GetMimeTypeFromExtension(std::string_view extension, std::string* mime_type);

// The known extensions of a type, in table order: an exact type ("image/png"), or a family with
// "*" as its subtype ("image/*"). Types compare without ASCII case; none for an unknown type.
std::vector<std::string> GetExtensionsForMimeType(std::string_view mime_type);

// The type of an image or font file by the signature its bytes start with ("" for none known).
std::string SniffMimeType(std::string_view bytes);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_MIME_TYPES_H_
