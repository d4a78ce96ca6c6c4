// DomException: the engine object behind every DOM exception that reaches script (codes 1 to 36),
// with its script interface (name, message and legacy code, and the constructor pages call:
// `new DOMException(message = "", name = "Error")`, whose legacy code is the table's code for the
// name, 0 for other names) and its table of names, default messages and legacy codes.
//
//   engine::DomException* e = engine::CreateErrorFromCode(22, engine::RefString(), {});
//   e->name();          // "DataCloneError"
//   e->legacy_code();   // 25
//
// Objects live on the calling thread's collected heap. Codes outside 1 to 36 are a broken
// invariant (a fatal trap).

#ifndef ENGINE_BINDINGS_CONVERSIONS_DOM_EXCEPTION_H_
#define ENGINE_BINDINGS_CONVERSIONS_DOM_EXCEPTION_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

inline constexpr int32_t kDomExceptionCodeCount = 36;

class DomException final : public WrappableObject {
 public:
  DomException(uint16_t legacy_code, const RefString& name, const RefString& message,
               const RefString& unsanitized_message)
      : legacy_code_(legacy_code),
        name_(name),
        message_(message),
        unsanitized_message_(unsanitized_message) {}

  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  uint16_t legacy_code() const { return legacy_code_; }
  const RefString& name() const { return name_; }
  const RefString& message() const { return message_; }
  const RefString& unsanitized_message() const { return unsanitized_message_; }

  // Name, a separator and the message (what scripts may read).
  RefString ToConsoleText() const;
  // Name, a separator, then the unsanitized message when it is not empty, else the message.
  RefString ToConsoleTextUnsanitized() const;

 private:
  uint16_t legacy_code_;
  RefString name_;
  RefString message_;
  RefString unsanitized_message_;
};

// A new DOM exception of `code` (1 to 36); a null message takes the code's default message.
DomException* CreateErrorFromCode(int32_t code, const RefString& message,
                                  const RefString& unsanitized_message);

// The table's texts for `code`; a fixed fallback outside 1 to 36.
const char* DomExceptionName(int32_t code);
const char* DomExceptionDefaultMessage(int32_t code);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONVERSIONS_DOM_EXCEPTION_H_
