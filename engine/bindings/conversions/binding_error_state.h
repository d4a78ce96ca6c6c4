// BindingErrorState: the error record an engine operation reports into instead of throwing, and
// the builders of the bindings' standard messages.
//
//   engine::BindingErrorState errors(isolate, engine::kSetterContext, "Widget", "width");
//   widget->SetWidth(value, &errors);
//   if (errors.HadError()) return;      // thrown into the script engine when `errors` dies
//
// Codes: 0 none, 1 to 36 DOM exception codes (15 the security error), 23 an exception value that
// already exists (a rethrow), 1000 to 1004 the native error kinds (1000 error, 1001 type error,
// 1002 range error, 1003 syntax error, 1004 reference error). The context kind selects the lead-in
// that AddContextToMessage puts before messages (kind 10: none). Each recording replaces the
// previous one; destruction throws the last exception value unless execution is terminating.
// SilentBindingErrorState records code and message only and never throws; NonThrowingErrorState
// runs without an engine instance. A BindingErrorState made without an engine instance (the
// record-only form) records codes and messages with their lead-in, makes no exception value and
// throws nothing, so that engine operations can be checked without the script engine:
//
//   engine::BindingErrorState errors(engine::kOperationContext, "Node", "appendChild");
//   parent->AppendChild(child, &errors);
//   EXPECT_EQ(errors.code(), engine::kHierarchyRequestErrorCode); An error state lives on one
//   thread's stack; names are static
// texts.

#ifndef ENGINE_BINDINGS_CONVERSIONS_BINDING_ERROR_STATE_H_
#define ENGINE_BINDINGS_CONVERSIONS_BINDING_ERROR_STATE_H_

#include <stdint.h>
#include <v8.h>

#include "engine/heap/ref_string.h"

namespace engine {

class PromiseHandle;
class ScriptContextState;

inline constexpr int32_t kNoError = 0;
// DOM exception codes the node tree reports (positions in the DOM exception table).
inline constexpr int32_t kIndexSizeErrorCode = 1;
inline constexpr int32_t kHierarchyRequestErrorCode = 2;
inline constexpr int32_t kWrongDocumentErrorCode = 3;
inline constexpr int32_t kInvalidCharacterErrorCode = 4;
inline constexpr int32_t kNoModificationAllowedErrorCode = 5;
inline constexpr int32_t kNotFoundErrorCode = 6;
inline constexpr int32_t kNotSupportedErrorCode = 7;
inline constexpr int32_t kInUseAttributeErrorCode = 8;
inline constexpr int32_t kInvalidStateErrorCode = 9;
inline constexpr int32_t kSyntaxErrorCode = 10;
inline constexpr int32_t kNamespaceErrorCode = 12;
inline constexpr int32_t kSecurityErrorCode = 15;
inline constexpr int32_t kRethrowCode = 23;
inline constexpr int32_t kPlainErrorCode = 1000;
inline constexpr int32_t kTypeErrorCode = 1001;
inline constexpr int32_t kSecondNativeErrorCode = 1002;
inline constexpr int32_t kThirdNativeErrorCode = 1003;
inline constexpr int32_t kFourthNativeErrorCode = 1004;

// Context kinds.
inline constexpr int32_t kConstructorContext = 0;
inline constexpr int32_t kOperationContext = 1;
inline constexpr int32_t kFurtherMemberContext = 2;
inline constexpr int32_t kGetterContext = 3;
inline constexpr int32_t kSetterContext = 4;
inline constexpr int32_t kNamedEnumerationContext = 5;
inline constexpr int32_t kFurtherContext = 6;
inline constexpr int32_t kIndexedGetterContext = 7;
inline constexpr int32_t kIndexedSetterContext = 8;
inline constexpr int32_t kFurtherInterfaceContext = 9;
inline constexpr int32_t kNoContext = 10;

// Owns one global engine handle.
class ScriptHandleSlot {
 public:
  virtual ~ScriptHandleSlot() = default;
  // Replaces the handle; an empty value only clears it.
  void Set(v8::Isolate* isolate, v8::Local<v8::Value> value);
  void Clear() { handle_.Reset(); }
  bool IsEmpty() const { return handle_.IsEmpty(); }
  v8::Local<v8::Value> Get(v8::Isolate* isolate) const { return handle_.Get(isolate); }

 private:
  v8::Global<v8::Value> handle_;
};

class BindingErrorState {
 public:
  BindingErrorState(v8::Isolate* isolate, int32_t context_kind, const char* interface_name,
                    const char* member_name)
      : context_kind_(context_kind),
        member_name_(member_name),
        interface_name_(interface_name),
        isolate_(isolate) {}
  // The record-only form (see above).
  explicit BindingErrorState(int32_t context_kind = kNoContext,
                             const char* interface_name = nullptr,
                             const char* member_name = nullptr)
      : BindingErrorState(nullptr, context_kind, interface_name, member_name) {}
  virtual ~BindingErrorState();
  BindingErrorState(const BindingErrorState&) = delete;
  BindingErrorState& operator=(const BindingErrorState&) = delete;

  virtual void ThrowDomException(int32_t code, const RefString& message);
  virtual void ThrowSecondNativeError(const RefString& message);
  virtual void ThrowSecurityError(const RefString& message, const RefString& unsanitized);
  virtual void ThrowTypeError(const RefString& message);
  virtual void RethrowValue(v8::Local<v8::Value> value);

  void ThrowDomException(int32_t code, const char* message);
  void ThrowSecondNativeError(const char* message);
  void ThrowSecurityError(const char* message, const char* unsanitized);
  void ThrowTypeError(const char* message);

  // Stores code (never 0: a fatal trap), message and value (an empty value clears the old one).
  void SetError(int32_t code, const RefString& message, v8::Local<v8::Value> value);
  void SetErrorCode(int32_t code, const RefString& message);
  void Clear();
  // A new promise of `state`'s context, rejected with the recorded exception value (undefined
  // when none is recorded); the state is then cleared as by Clear, so nothing is thrown. An empty
  // handle (and cleared) when the context is gone or the promise cannot be made. Callers include
  // the promise handle's header (engine/bindings/callbacks/promise_handle.h).
  PromiseHandle RejectPromise(ScriptContextState* state);
  // The message with the lead-in of the context kind.
  RefString AddContextToMessage(const RefString& message) const;

  int32_t code() const { return code_; }
  bool HadError() const { return code_ != kNoError; }
  const RefString& message() const { return message_; }
  bool HasException() const { return !exception_.IsEmpty(); }
  v8::Local<v8::Value> exception() const { return exception_.Get(isolate_); }
  v8::Isolate* isolate() const { return isolate_; }
  bool IsRecordOnly() const { return isolate_ == nullptr; }
  int32_t context_kind() const { return context_kind_; }
  const char* interface_name() const { return interface_name_; }
  const char* member_name() const { return member_name_; }

 protected:
  // Records with a value made from the prefixed message (none while execution terminates).
  void RecordWithValue(int32_t code, const RefString& stored, v8::Local<v8::Value> value);

  int32_t code_ = kNoError;
  int32_t context_kind_;
  RefString message_;
  const char* member_name_;
  const char* interface_name_;
  ScriptHandleSlot exception_;
  v8::Isolate* isolate_;
};

class SilentBindingErrorState : public BindingErrorState {
 public:
  explicit SilentBindingErrorState(v8::Isolate* isolate)
      : BindingErrorState(isolate, kNoContext, nullptr, nullptr) {}
  ~SilentBindingErrorState() override;

  using BindingErrorState::ThrowDomException;
  using BindingErrorState::ThrowSecondNativeError;
  using BindingErrorState::ThrowSecurityError;
  using BindingErrorState::ThrowTypeError;
  void ThrowDomException(int32_t code, const RefString& message) override;
  void ThrowSecondNativeError(const RefString& message) override;
  void ThrowSecurityError(const RefString& message, const RefString& unsanitized) override;
  void ThrowTypeError(const RefString& message) override;
  void RethrowValue(v8::Local<v8::Value> value) override;
};

class NonThrowingErrorState : public SilentBindingErrorState {
 public:
  NonThrowingErrorState() : SilentBindingErrorState(nullptr) {}
  // Diagnostics only.
  const char* text = "";
  int32_t number = 0;
};

// Message builders.
RefString BuildContextMessage(int32_t kind, const char* interface_name, const char* member_name,
                              const RefString& message);
RefString BuildArgumentCountMessage(uint32_t expected, uint32_t given);
RefString BuildOrdinalText(int32_t n);
RefString BuildNamedCountMessage(const char* name, uint32_t n);
RefString BuildOrdinalValueMessage(int32_t n, const RefString& text);
RefString BuildOrdinalOrFixedMessage(int32_t n);
RefString FormatDoubleForMessage(double x);
RefString FormatFloatForMessage(float x);
RefString BuildNonFiniteMessage(double x, const char* type_name);
RefString BuildIndexBoundMessage(uint64_t given, uint64_t bound);

// The opening steps of an interface's own constructor: false when there is nothing more to do,
// because the engine instantiates a wrapper (the receiver is returned) or the call was made
// without `new` (a type error is recorded in `errors`).
bool BeginScriptConstructor(const v8::FunctionCallbackInfo<v8::Value>& info,
                            BindingErrorState& errors);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CONVERSIONS_BINDING_ERROR_STATE_H_
