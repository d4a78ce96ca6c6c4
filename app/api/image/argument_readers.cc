#include "app/api/image/argument_readers.h"

#include <vector>

#include "app/api/image/image_loading.h"

namespace app {

bool ReadOptionalImageArgument(v8::Local<v8::Context> context, v8::Local<v8::Value> value,
                               runtime_base::ImageValue* out) {
  return ScriptValueToIconImage(context->GetIsolate(), value, out);
}

bool ReadCertificateFromText(std::string_view text,
                             base::RefPtr<runtime_base::X509Certificate>* holder) {
  std::vector<base::RefPtr<runtime_base::X509Certificate>> list =
      runtime_base::X509Certificate::CreateListFromText(text, runtime_base::kCertificateFormatPem);
  if (list.empty()) return false;
  *holder = std::move(list.front());
  return true;
}

}  // namespace app
