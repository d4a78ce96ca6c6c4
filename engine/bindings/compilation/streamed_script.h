// StreamedScript: a script whose text the script engine parsed on the streaming thread while it
// arrived, as compilation sees it: whether that parse may be used, and the compilation from it.
//
//   if (streamed != nullptr && streamed->CanCompileStreamed()) {
//     script = streamed->CompileStreamed(context, full_text, origin);
//   }
//
// A streamed script that cannot be used (its parse was given up, or has not ended) is compiled
// from its full text like any other. Loading (main) thread only.

#ifndef ENGINE_BINDINGS_COMPILATION_STREAMED_SCRIPT_H_
#define ENGINE_BINDINGS_COMPILATION_STREAMED_SCRIPT_H_

#include <v8.h>

namespace engine {

class StreamedScript {
 public:
  // True when the background parse has ended and may be compiled from (once).
  virtual bool CanCompileStreamed() const = 0;
  // Compiles the background parse; `full_source` is the same script's whole text. Empty with the
  // exception pending. Requires CanCompileStreamed().
  virtual v8::MaybeLocal<v8::Script> CompileStreamed(v8::Local<v8::Context> context,
                                                     v8::Local<v8::String> full_source,
                                                     const v8::ScriptOrigin& origin) = 0;

 protected:
  ~StreamedScript() = default;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_COMPILATION_STREAMED_SCRIPT_H_
