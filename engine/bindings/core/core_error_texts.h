// The texts of the errors the bindings' core gives to script. They belong with the engine's other
// script-facing texts (engine/bindings/conversions/script_error_texts.h, which includes this
// header) but sit here because the core is below the conversions.

#ifndef ENGINE_BINDINGS_CORE_CORE_ERROR_TEXTS_H_
#define ENGINE_BINDINGS_CORE_CORE_ERROR_TEXTS_H_

namespace engine {

// An interface object called as a constructor when scripts may not construct the interface.
inline constexpr char kNoScriptConstructor[] = "Script cannot construct objects of this interface.";

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_CORE_ERROR_TEXTS_H_
