// The clipboard module: plain functions that read and write the clipboard in every format it
// carries: UTF-16 text (with the 8-bit text as a fallback on reading), rich text, markup with its
// fragment, bookmarks, images, the bytes of any named format (as text or as a runtime buffer),
// several items at once, the list of formats, a format test and clearing.
//
//   app::RegisterClipboardModule();                      // at start-up
//   // in script:
//   const clipboard = process._linkedBinding('clipboard');
//   clipboard.writeText('copied');
//   clipboard.readText('selection');                    // the selection clipboard
//   clipboard.write({text: 'https://example.test/', bookmark: 'Example'});
//
// Every function takes an optional last argument naming the clipboard: exactly "selection" is the
// selection clipboard, anything else (or nothing) the standard one. Each writing call makes one
// writer, so everything it writes reaches the clipboard together. The module keeps no state.
// Engine-thread only.

#ifndef APP_API_MODULES_CLIPBOARD_MODULE_H_
#define APP_API_MODULES_CLIPBOARD_MODULE_H_

#include <stdint.h>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

namespace app {

class ArgumentCursor;

// The name of the selection clipboard as scripts give it.
inline constexpr char kSelectionClipboardName[] = "selection";

// Registers the module with the script runtime; once, at start-up.
void RegisterClipboardModule();

// The module's initializer: sets the functions on `exports`.
void InstallClipboardModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                            v8::Local<v8::Context> context);

// Reads the optional clipboard-type argument: 1 for exactly the selection's name (the argument is
// consumed), 0 otherwise; a non-string is left unread.
int32_t ReadClipboardTypeArgument(ArgumentCursor* cursor);

}  // namespace app

#endif  // APP_API_MODULES_CLIPBOARD_MODULE_H_
