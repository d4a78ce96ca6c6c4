// The inspection front end's own files, served to its internal page by path, each with a MIME
// type chosen by the file-name extension.
//
//   std::string_view bytes;
//   app::ServeFrontEndResource("./tools/../index.html", &bytes);  // the page itself
//   app::GetFrontEndMimeType("Tools.JS");                         // "text/javascript"
//
// Paths are resolved as URL paths first (escapes and dot segments), so every spelling of a
// file finds the same resource. The files are built in and small: a page whose script speaks
// the front end's messages (front_end_channel.h), lists the inspectable targets and
// relays protocol messages between the host and the page's inspection agent. Any thread.

#ifndef APP_SERVICES_INSPECTION_FRONT_END_RESOURCES_H_
#define APP_SERVICES_INSPECTION_FRONT_END_RESOURCES_H_

#include <functional>
#include <string>
#include <string_view>

#include "app/services/inspection/front_end_pages.h"

namespace app {

// The request prefix of the front end's files (its pages are served from kFrontEndHost,
// front_end_pages.h).
inline constexpr char kFrontEndRequestPrefix[] = "inspect/";

// The path as a URL path below the front end's base address, without the leading slash.
std::string NormalizeFrontEndPath(std::string_view path);
// The type of the first extension (letter case ignored) the normalised path ends with; the
// first row's type ("text/html") for any other path.
std::string GetFrontEndMimeType(std::string_view path);
// Sets `bytes` to the built-in file at the normalised path; false (and empty bytes) without one.
bool ServeFrontEndResource(std::string_view path, std::string_view* bytes);

// A request of the front end's page: the path must start with the request prefix (letter case
// ignored), else the callback runs at once with no data (false). The bytes stay valid for the
// process's life.
using FrontEndDataCallback = std::function<void(bool has_data, std::string_view bytes)>;
void StartFrontEndDataRequest(std::string_view path, const FrontEndDataCallback& done);

}  // namespace app

#endif  // APP_SERVICES_INSPECTION_FRONT_END_RESOURCES_H_
