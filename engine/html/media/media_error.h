// MediaError: what went wrong with a media element's resource, as script reads it from the
// element's error: a code (2 network, 3 decode, 4 source not supported; 1, aborted by the user,
// is never made by the element) and a message.
//
//   element->set_error(engine::MediaError::Create(engine::MediaError::kSourceNotSupported, text));
//
// Collected and wrapped for script; immutable. Main thread only.

#ifndef ENGINE_HTML_MEDIA_MEDIA_ERROR_H_
#define ENGINE_HTML_MEDIA_MEDIA_ERROR_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class MediaError final : public WrappableObject {
 public:
  static constexpr int32_t kAborted = 1;
  static constexpr int32_t kNetwork = 2;
  static constexpr int32_t kDecode = 3;
  static constexpr int32_t kSourceNotSupported = 4;

  static const WrapperTypeRecord kWrapperTypeRecord;
  static MediaError* Create(int32_t code, const RefString& message);
  MediaError(int32_t code, const RefString& message) : code_(code), message_(message) {}
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer*) const override {}

  int32_t code() const { return code_; }
  const RefString& message() const { return message_; }

 private:
  int32_t code_;
  RefString message_;
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_MEDIA_ERROR_H_
