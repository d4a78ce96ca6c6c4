// The script side of blobs: the Blob interface template and the hooks through which
// URL.createObjectURL and URL.revokeObjectURL reach blobs. The frame layer's start-up installs
// the hooks once; the template belongs to the engine instance's thread.

#ifndef ENGINE_HTML_FILEAPI_BLOB_BINDINGS_H_
#define ENGINE_HTML_FILEAPI_BLOB_BINDINGS_H_

#include <v8.h>

namespace engine {

class ScriptWorld;

v8::Local<v8::FunctionTemplate> BlobInterfaceTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world);
void InstallBlobObjectUrlHooks();

}  // namespace engine

#endif  // ENGINE_HTML_FILEAPI_BLOB_BINDINGS_H_
