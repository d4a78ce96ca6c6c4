// Readers that turn a script value into a native value for the API modules: an optional image
// argument and a certificate given as PEM text.
//
//   runtime_base::ImageValue icon;
//   if (!app::ReadOptionalImageArgument(context, value, &icon)) return ThrowTypeError(...);
//   base::RefPtr<runtime_base::X509Certificate> certificate;
//   if (!app::ReadCertificateFromText(pem_text, &certificate)) ...   // holder unchanged
//
// The image reader runs on the engine thread inside a handle scope; the certificate reader on any
// thread. Neither throws.

#ifndef APP_API_IMAGE_ARGUMENT_READERS_H_
#define APP_API_IMAGE_ARGUMENT_READERS_H_

#include <string_view>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "base/memory/ref_counted_object.h"
#include "runtime_base/loader/x509_certificate.h"
#include "runtime_base/media/image_value.h"

namespace app {

// Null gives the empty image and true. Anything else is converted as an image argument: a string
// is a file path that must load a non-empty image, an image object gives its image. On failure
// (undefined included) false, with `out` untouched.
bool ReadOptionalImageArgument(v8::Local<v8::Context> context, v8::Local<v8::Value> value,
                               runtime_base::ImageValue* out);

// Parses PEM text; when it holds at least one certificate the first replaces `*holder` (the
// previous one released) and the answer is true. Otherwise false, with `*holder` unchanged.
bool ReadCertificateFromText(std::string_view text,
                             base::RefPtr<runtime_base::X509Certificate>* holder);

}  // namespace app

#endif  // APP_API_IMAGE_ARGUMENT_READERS_H_
