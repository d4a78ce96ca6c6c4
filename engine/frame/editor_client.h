// EditorClient: what the embedding application decides about a page's editing that the engine
// cannot: whether a page's script may copy or cut, and whether it may paste. The engine offers
// its own answer (from the page's settings and the process's clipboard permission) as the
// default; the client may keep or overrule it.
//
//   class KioskEditorClient : public engine::EditorClient {
//     bool MayScriptPaste(engine::InProcessFrame&, bool) override { return false; }
//   };
//   page.set_editor_client(&kiosk_client);   // null: the default client answers
//
// The embedder keeps an installed client alive while its page lives. Main thread only.

#ifndef ENGINE_FRAME_EDITOR_CLIENT_H_
#define ENGINE_FRAME_EDITOR_CLIENT_H_

namespace engine {

class InProcessFrame;

class EditorClient {
 public:
  virtual ~EditorClient() = default;
  // Whether script of `frame` may copy (cut) the selection; `default_answer` is the engine's.
  virtual bool MayScriptCopyOrCut(InProcessFrame& frame, bool default_answer) {
    (void)frame;
    return default_answer;
  }
  // Whether script of `frame` may paste the clipboard into its document.
  virtual bool MayScriptPaste(InProcessFrame& frame, bool default_answer) {
    (void)frame;
    return default_answer;
  }
};

}  // namespace engine

#endif  // ENGINE_FRAME_EDITOR_CLIENT_H_
