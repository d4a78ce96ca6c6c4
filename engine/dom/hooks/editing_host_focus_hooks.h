// EditingHostFocusHooks: what an element tells the editing layer when it became the focused
// element and is an editing host: the frame's selection moves into it (a caret at its start,
// unless the selection already lies in it) and is revealed. Declared here, below the editing
// layer, and installed by it at start-up.
//
//   engine::SetEditingHostFocusHooks(&hooks);                     // at start-up
//   if (auto* hooks = engine::GetEditingHostFocusHooks()) hooks->DidFocusEditingHost(*host);
//
// Without installed hooks the focused host is only scrolled into view like any element. Main
// thread only; whoever installs the hooks keeps them alive while installed.

#ifndef ENGINE_DOM_HOOKS_EDITING_HOST_FOCUS_HOOKS_H_
#define ENGINE_DOM_HOOKS_EDITING_HOST_FOCUS_HOOKS_H_

namespace engine {

class Element;

class EditingHostFocusHooks {
 public:
  virtual ~EditingHostFocusHooks() = default;
  // `host`, an editing host, is its document's focused element now.
  virtual void DidFocusEditingHost(Element& host) = 0;
};

// Installs the hooks (null: none) and returns the ones they replace.
EditingHostFocusHooks* SetEditingHostFocusHooks(EditingHostFocusHooks* hooks);
EditingHostFocusHooks* GetEditingHostFocusHooks();

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_EDITING_HOST_FOCUS_HOOKS_H_
