/*
 * Keeps a media element's controls token list and its attribute in step, and answers which
 * restrictions the list holds. A new value enters through SetValue, is stored in the list, and is
 * then written to the attribute by ReflectValue. That write comes back through the element while
 * reflecting_ is set, which is how the controls are told only once.
 */
#include "engine/html/media/media_controls_token_list.h"

#include "engine/dom/names/dom_names.h"
#include "engine/html/media/media_controls.h"
#include "engine/html/media/media_element.h"

namespace engine {
namespace {

// The supported tokens, made once and compared by identity.
struct ControlsKeywords {
  InternedString no_download{InternedString("nodownload")};
  InternedString no_fullscreen{InternedString("nofullscreen")};
  InternedString no_remote_playback{InternedString("noremoteplayback")};
};

const ControlsKeywords& Keywords() {
  // Made at the first call and never destroyed, so references to the keywords stay valid until the
  // process ends.
  static const ControlsKeywords* const keywords = new ControlsKeywords;
  return *keywords;
}

}  // namespace

QualifiedName* ControlsListAttributeName() {
  static QualifiedName* const name = AttributeName("controlslist");
  return name;
}

void MediaControlsTokenList::Trace(GcTracer* tracer) const { tracer->TraceMember(owner_); }

bool MediaControlsTokenList::IsSupportedToken(const RefString& token) {
  if (token.IsNull()) return false;
  const ControlsKeywords& keywords = Keywords();
  for (const InternedString* keyword :
       {&keywords.no_download, &keywords.no_fullscreen, &keywords.no_remote_playback}) {
    // Interning the token makes the identity comparison possible; the text must match exactly, so
    // "NoDownload" is not supported.
    if (InternedString(token) == *keyword) return true;
  }
  return false;
}

bool MediaControlsTokenList::ValidateTokenValue(const RefString& token, BindingErrorState*) {
  return IsSupportedToken(token);
}

void MediaControlsTokenList::SetValue(const RefString& value) {
  // The list must take the value first, because ReflectValue reads it back through Value().
  DidUpdateValue(value);
  ReflectValue();
}

void MediaControlsTokenList::ReflectValue() {
  // 1. and 2. An attribute that already has the list's text is left alone.
  const RefString attribute = owner_->GetAttributeByQualifiedName(ControlsListAttributeName());
  const RefString value = Value();
  if (attribute.IsNull() == value.IsNull() && attribute == value) return;
  // 3.
  reflecting_ = true;
  // This reaches MediaElement::OnAttributeChanged, which updates the list again but, seeing
  // reflecting_, leaves the controls to the call below.
  owner_->SetAttribute(ControlsListAttributeName(), value);
  reflecting_ = false;
  if (MediaControls* controls = owner_->controls()) controls->OnControlsListChanged();
}

bool MediaControlsTokenList::HasFirstRestriction() const {
  return Contains(Keywords().no_download);
}

bool MediaControlsTokenList::HasSecondRestriction() const {
  return Contains(Keywords().no_fullscreen);
}

bool MediaControlsTokenList::HasThirdRestriction() const {
  return Contains(Keywords().no_remote_playback);
}

}  // namespace engine
