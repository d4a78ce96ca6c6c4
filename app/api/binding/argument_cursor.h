// ArgumentCursor: the per-call reader of a script call's arguments.
//
//   void DispatchSomething(const v8::FunctionCallbackInfo<v8::Value>& info) {
//     app::ArgumentCursor cursor(info);
//     std::u16string text;
//     if (!app::ConvertWideStringParameter(&text, &cursor, flags)) return;  // already thrown
//     ...
//   }
//
// Built on the stack of every engine callback of the application bindings; it lives for one call
// and is used only on the engine instance's thread. Every parameter converter reads through it:
// a reader takes the argument at the next index only when the index is below the count (else it
// sets the insufficient flag and fails) and advances the index only on success, so an argument
// error names the argument that failed. A failed conversion throws through ThrowError, which
// leaves exactly one pending script exception.

#ifndef APP_API_BINDING_ARGUMENT_CURSOR_H_
#define APP_API_BINDING_ARGUMENT_CURSOR_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include <v8-function-callback.h>
#include <v8-local-handle.h>
#include <v8-value.h>

namespace app {

// A two-valued choice that scripts give as a boolean: value 0 for true, 1 for false.
struct TwoValuedChoice {
  int32_t value = 0;
};
inline constexpr int32_t kChoiceForTrue = 0;
inline constexpr int32_t kChoiceForFalse = 1;

class ArgumentCursor {
 public:
  explicit ArgumentCursor(const v8::FunctionCallbackInfo<v8::Value>& info)
      : isolate_(info.GetIsolate()), info_(&info) {}

  ArgumentCursor(const ArgumentCursor&) = delete;
  ArgumentCursor& operator=(const ArgumentCursor&) = delete;

  v8::Isolate* isolate() const { return isolate_; }
  const v8::FunctionCallbackInfo<v8::Value>& info() const { return *info_; }
  int32_t next_index() const { return next_index_; }
  bool insufficient() const { return insufficient_; }
  int32_t count() const { return info_->Length(); }

  // True when an argument is left to read.
  bool HasNext() const { return next_index_ < info_->Length(); }
  // The argument at the next index; requires HasNext().
  v8::Local<v8::Value> PeekNext() const { return (*info_)[next_index_]; }
  // Moves past the argument just converted.
  void Advance() { ++next_index_; }
  // Records that a read found no argument left.
  void SetInsufficient() { insufficient_ = true; }

  // Reads the next argument as a two-valued choice: a boolean only, true giving kChoiceForTrue
  // and false kChoiceForFalse. Advances only on success; a failure (no argument left, or one
  // that is no boolean) has thrown the argument error and answers false.
  bool NextNegatedBoolean(int32_t* out);

  // Reads the next argument (or, with `from_holder`, the call's holder after the holder check)
  // as an array of strings, all or nothing (ScriptArrayToStringVector). On failure the matching
  // error has been thrown, `out` is untouched and the answer is false.
  bool NextStringList(std::vector<std::string>* out, bool from_holder = false);

  // Argument i, or undefined when i is negative or not below the count.
  v8::Local<v8::Value> ArgumentAt(int32_t index) const;

  // Throws the argument error of kind A: the fixed too-few-arguments text when the insufficient
  // flag is set, else a text naming the next index and describing the value there. Answers
  // undefined, which callers may hand back to the script.
  v8::Local<v8::Value> ThrowError() const;

  // Throws an error of kind A with `message` (UTF-8). Answers undefined.
  v8::Local<v8::Value> ThrowMessage(std::string_view message) const;

 private:
  v8::Isolate* isolate_;
  const v8::FunctionCallbackInfo<v8::Value>* info_;
  int32_t next_index_ = 0;
  bool insufficient_ = false;
};

}  // namespace app

#endif  // APP_API_BINDING_ARGUMENT_CURSOR_H_
