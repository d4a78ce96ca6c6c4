// ScriptEmbedderHost: a script-exposed object through which a page's script talks to the
// embedder that gave it: it sends text messages (sendMessageToEmbedder) and asks for a custom
// context menu whose items the script describes (showContextMenuAtPoint). The embedder answers by
// having script evaluated in the page's main world: when one of the custom items is chosen and
// when the menu closes. ScriptContextMenuProvider is the menu while it is shown.
//
//   engine::ScriptEmbedderHost* host = engine::ScriptEmbedderHost::Create(frame, &client);
//   host->ExposeOnWindow(context, "embedderHost");     // script:
//   embedderHost.sendMessageToEmbedder
//   // the client's menu: the user chose the item of script id 3 (action 5003)
//   provider->ContextMenuItemSelected(item);            // runs kContextMenuSelectedPrefix "3" ...
//
// The host does not own its client, which must outlive it or be let go by Disconnect. Messages
// reach the client with every UTF-16 code unit of 0xD800 or above escaped as "\uXXXX" (upper-case
// hex), so no lone surrogate reaches it. Collected; main thread only.

#ifndef ENGINE_FRAME_INPUT_SCRIPT_EMBEDDER_HOST_H_
#define ENGINE_FRAME_INPUT_SCRIPT_EMBEDDER_HOST_H_

#include <stdint.h>
#include <v8.h>

#include "engine/bindings/conversions/context_menu_items.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class InProcessFrame;
class ScriptContextMenuProvider;

// The script the embedder's answers run: a chosen item runs the prefix, the item's script id in
// decimal and the suffix; a closed menu runs the cleared text.
inline constexpr char kContextMenuSelectedPrefix[] = "embedderHostEvents.contextMenuItemSelected(";
inline constexpr char kContextMenuSelectedSuffix[] = ")";
inline constexpr char kContextMenuClearedScript[] = "embedderHostEvents.contextMenuCleared()";

// What a shown context menu answers to the embedder's menu code.
class ContextMenuProvider {
 public:
  virtual ~ContextMenuProvider() = default;
  // Appends a copy of every item to `items`.
  virtual void PopulateContextMenu(BufferVector<ContextMenuItem>* items) const = 0;
  virtual void ContextMenuItemSelected(const ContextMenuItem& item) = 0;
  virtual void ContextMenuCleared() = 0;
};

// The embedder's side.
class ScriptEmbedderClient {
 public:
  virtual ~ScriptEmbedderClient() = default;
  virtual void SendMessageToEmbedder(const RefString& message) = 0;
  // Shows `provider`'s items for `frame` at (x, y) in the frame's zoomed pixels.
  virtual void ShowContextMenu(InProcessFrame* frame, float x, float y,
                               ContextMenuProvider* provider) = 0;
};

class ScriptEmbedderHost final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static ScriptEmbedderHost* Create(InProcessFrame* frame, ScriptEmbedderClient* client);
  ScriptEmbedderHost(InProcessFrame* frame, ScriptEmbedderClient* client);
  void Trace(GcTracer* tracer) const override;

  // Makes `items` the current menu and asks the client to show it at (x, y) times the frame's
  // zoom factor. Nothing without a client or frame.
  void ShowContextMenuAtPoint(float x, float y, const BufferVector<ContextMenuItem>& items);
  // The escaped text to the client; nothing without one.
  void SendMessageToEmbedder(const RefString& message);
  // Runs `script` in the frame's main world inside a user gesture, result dropped: nothing while
  // embedder scripts are suppressed, without a frame, or before the main world has a context.
  void EvaluateScript(const RefString& script);
  // Forgets the client, the frame and the current menu (which forgets the host).
  void Disconnect();
  // Defines the host's wrapper as `name` on the global of `context` (entered by the caller).
  bool ExposeOnWindow(v8::Local<v8::Context> context, const char* name);

  ScriptContextMenuProvider* current_menu() const { return current_menu_; }
  void ClearCurrentMenu() { current_menu_ = nullptr; }
  InProcessFrame* frame() const { return frame_; }

 private:
  ScriptEmbedderClient* client_;
  InProcessFrame* frame_;
  ScriptContextMenuProvider* current_menu_ = nullptr;
};

class ScriptContextMenuProvider final : public ContextMenuProvider {
 public:
  static ScriptContextMenuProvider* Create(ScriptEmbedderHost* host,
                                           const BufferVector<ContextMenuItem>& items);
  ScriptContextMenuProvider(ScriptEmbedderHost* host, const BufferVector<ContextMenuItem>& items);
  void Trace(GcTracer* tracer) const;

  void PopulateContextMenu(BufferVector<ContextMenuItem>* items) const override;
  // Runs the selection script for the item's script id (its action number less 5000), when the
  // menu still has its host.
  void ContextMenuItemSelected(const ContextMenuItem& item) override;
  // Runs the cleared script and lets the host go, when it still has it; the items go either way.
  void ContextMenuCleared() override;
  // The host disconnected.
  void ForgetHost() { host_ = nullptr; }

  ScriptEmbedderHost* host() const { return host_; }
  const BufferVector<ContextMenuItem>& items() const { return items_; }

 private:
  ScriptEmbedderHost* host_;
  BufferVector<ContextMenuItem> items_;
};

// `text` unchanged when no code unit is 0xD800 or above; otherwise a copy with each such unit
// written as "\uXXXX" (kept 8-bit while every unit fits).
RefString EscapeHighCodeUnits(const RefString& text);

// Suppresses (or allows again) every embedder script evaluation in the process.
void SetEmbedderScriptsSuppressed(bool suppressed);
bool EmbedderScriptsSuppressed();

}  // namespace engine

#endif  // ENGINE_FRAME_INPUT_SCRIPT_EMBEDDER_HOST_H_
