// The script side of blobs: the Blob interface template and the hooks through which
// URL.createObjectURL and URL.revokeObjectURL reach blobs. The frame layer's start-up installs
// the hooks once; the template belongs to the engine instance's thread.

#ifndef ENGINE_HTML_FILEAPI_BLOB_BINDINGS_H_
#define ENGINE_HTML_FILEAPI_BLOB_BINDINGS_H_

#include <v8.h>

#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class ScriptWorld;
struct BlobPart;

// A constructor's parts: array buffers and views as their bytes, blobs as themselves, anything
// else as its string; undefined gives none. The bytes are only borrowed: they are copied when the
// blob is made, before any script can change them. False after a throw into `errors`.
bool ReadBlobParts(v8::Isolate* isolate, v8::Local<v8::Value> argument, BindingErrorState& errors,
                   std::vector<BlobPart>* parts);
// A member of a property bag as a string (left null when absent or undefined); false on a throw.
bool ReadBagString(v8::Isolate* isolate, v8::Local<v8::Object> bag, const char* name,
                   BindingErrorState& errors, RefString* out);

v8::Local<v8::FunctionTemplate> BlobInterfaceTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world);
void InstallBlobObjectUrlHooks();
// Registers the writers and readers of blobs ('b') and files ('f') in cloned script values.
void InstallBlobSerialization();

}  // namespace engine

#endif  // ENGINE_HTML_FILEAPI_BLOB_BINDINGS_H_
