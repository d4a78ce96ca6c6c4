// MediaControlsTokenList: media.controlsList, the live token list over a media element's
// controlslist attribute that its built-in controls consult. It supports exactly three tokens:
// "nodownload", "nofullscreen" and "noremoteplayback" (what controlsList.supports() answers), and
// answers for each whether the list holds it.
//
//   MediaControlsTokenList* list = media->ControlsList();
//   list->Add({text("nodownload")}, &errors);   // controlslist="nodownload"; controls told once
//   list->HasFirstRestriction();                // true
//
// A script's change of the list is written to the attribute and told to the element's controls
// (nothing is written or told when the attribute already has the list's value); the element hands
// every change of the attribute back to the list. Made by its element's constructor and collected
// with it; main thread only.

#ifndef ENGINE_HTML_MEDIA_MEDIA_CONTROLS_TOKEN_LIST_H_
#define ENGINE_HTML_MEDIA_MEDIA_CONTROLS_TOKEN_LIST_H_

#include "engine/dom/collections/dom_token_list.h"

namespace engine {

class MediaElement;
class QualifiedName;

// The attribute the list reflects.
QualifiedName* ControlsListAttributeName();

class MediaControlsTokenList final : public DomTokenList {
 public:
  explicit MediaControlsTokenList(MediaElement* owner) : owner_(owner) {}
  void Trace(GcTracer* tracer) const override;

  // One of the three supported tokens.
  static bool IsSupportedToken(const RefString& token);
  bool ValidateTokenValue(const RefString& token, BindingErrorState* errors) override;

  // A script's new value: the list takes it, then reflects it into the attribute.
  void SetValue(const RefString& value) override;
  // Writes the list's value to the attribute and tells the controls, unless the attribute
  // already holds that text.
  void ReflectValue();
  // While ReflectValue writes the attribute (the element then only updates the list).
  bool reflecting() const { return reflecting_; }

  // Whether the list holds "nodownload", "nofullscreen" or "noremoteplayback".
  bool HasFirstRestriction() const;
  bool HasSecondRestriction() const;
  bool HasThirdRestriction() const;

 private:
  MediaElement* owner_;
  bool reflecting_ = false;
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_MEDIA_CONTROLS_TOKEN_LIST_H_
