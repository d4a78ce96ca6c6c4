// The window's small text and task operations that pages have without the script runtime:
// atob and btoa (base64 between binary strings and their text) and queueMicrotask. Installed on
// the Window interface's template by the window's own bindings; in a page that has the script
// runtime, the runtime's own may stand in their place. Main thread only.
//
//   std::string bytes;
//   bool ok = engine::DecodeBase64ForWindow(u" aGk= ", &bytes);   // bytes == "hi"

#ifndef ENGINE_HTML_WINDOW_WINDOW_TEXT_BINDINGS_H_
#define ENGINE_HTML_WINDOW_WINDOW_TEXT_BINDINGS_H_

#include <v8.h>

#include <string>
#include <string_view>

namespace engine {

class ScriptWorld;

// The forgiving base64 decoding of `text`: ASCII white space is dropped, one or two final '='
// are allowed when they make the length a multiple of four; false for anything else.
bool DecodeBase64ForWindow(std::u16string_view text, std::string* bytes);
// The base64 text of `bytes`, padded with '='.
std::string EncodeBase64ForWindow(std::string_view bytes);

void InstallWindowTextMembers(v8::Isolate* isolate, const ScriptWorld& world,
                              v8::Local<v8::FunctionTemplate> window_template);

}  // namespace engine

#endif  // ENGINE_HTML_WINDOW_WINDOW_TEXT_BINDINGS_H_
