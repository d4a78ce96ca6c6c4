// The media element's text tracks: the in-band tracks its player reports and those of its track
// element children, the pending tracks the ready state waits for, automatic selection, the
// caption preferences, the cue refresher and the container of the displayed cues.

#include <algorithm>

#include "base/callback/code_location.h"
#include "base/time/time_values.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/html/media/media_element.h"
#include "engine/html/media/text_track_list_hooks.h"

namespace engine {
namespace {

const TextTrackListHooks* g_text_track_hooks = nullptr;

bool IsTextTrackContainer(const Node* node) {
  const auto* element = dynamic_cast<const Element*>(node);
  return element != nullptr && element->ShadowPartName().EqualsCString(kCueOverlayPartName);
}

}  // namespace

void SetTextTrackListHooks(const TextTrackListHooks* hooks) { g_text_track_hooks = hooks; }

const TextTrackListHooks* GetTextTrackListHooks() { return g_text_track_hooks; }

TextTrackList* MediaElement::TextTracks() {
  if (text_tracks_ == nullptr && g_text_track_hooks != nullptr) {
    text_tracks_ = g_text_track_hooks->create_list(this);
  }
  return text_tracks_;
}

CueSchedule* MediaElement::CueRefresher() {
  if (cue_refresher_ == nullptr && g_text_track_hooks != nullptr) {
    cue_refresher_ = g_text_track_hooks->create_refresher(this);
  }
  return cue_refresher_;
}

TextTrack* MediaElement::AddInbandTextTrack(PlayerTextTrack& source) {
  const TextTrackListHooks* hooks = g_text_track_hooks;
  if (hooks == nullptr) return nullptr;
  TextTrack* track = hooks->create_inband(source);
  // The resource carries its cues: the track needs no loading.
  hooks->set_readiness(track, 2);
  ScheduleTextTrackSelection();
  hooks->append(TextTracks(), track);
  return track;
}

void MediaElement::RemoveInbandTextTrack(const PlayerTextTrack& source) {
  const TextTrackListHooks* hooks = g_text_track_hooks;
  if (hooks == nullptr || text_tracks_ == nullptr) return;
  for (uint32_t i = 0; i < hooks->length(text_tracks_); ++i) {
    TextTrack* track = hooks->item(text_tracks_, i);
    if (hooks->player_track_of(track) == &source) {
      hooks->remove(text_tracks_, track);
      ForgetPendingTextTrack(track);
      return;
    }
  }
}

void MediaElement::OnTrackElementAdded(MediaTrackElement* track_element) {
  const TextTrackListHooks* hooks = g_text_track_hooks;
  if (hooks == nullptr || track_element == nullptr) return;
  if (TextTrack* track = track_element->EnsureTrack()) hooks->append(TextTracks(), track);
  // While the parser is still adding children, the end of parsing starts the selection.
  if (Node::HasFlag(kNodeChildrenFinishedParsing)) ScheduleTextTrackSelection();
}

void MediaElement::OnTrackElementRemoved(MediaTrackElement* track_element) {
  const TextTrackListHooks* hooks = g_text_track_hooks;
  if (hooks == nullptr || track_element == nullptr) return;
  TextTrack* track = track_element->EnsureTrack();
  if (track == nullptr) return;
  hooks->clear_configured(track);
  if (text_tracks_ != nullptr) hooks->remove(text_tracks_, track);
  ForgetPendingTextTrack(track);
}

void MediaElement::ForgetPendingTextTrack(TextTrack* track) {
  // The pending tracks are not traced: a track that left the list must leave them too.
  MediaTextTrackReadiness* readiness = g_text_track_hooks->readiness_of(track);
  pending_text_tracks_.erase(
      std::remove(pending_text_tracks_.begin(), pending_text_tracks_.end(), readiness),
      pending_text_tracks_.end());
}

void MediaElement::ScheduleTextTrackSelection() {
  pending_actions_ |= kTextTrackSelectionAction;
  if (!load_timer_.IsActive()) load_timer_.StartOneShot(base::Duration(), KILN_FROM_HERE);
}

void MediaElement::RunAutomaticTextTrackSelection() {
  const TextTrackListHooks* hooks = g_text_track_hooks;
  if (hooks == nullptr || text_tracks_ == nullptr || !Bit(kTextTrackSelectionAllowedFlag)) return;
  TrackSelectionPreferences preferences;
  preferences.collect_showing = Bit(kCaptionChangeFlag) ? 1 : 0;
  preferences.fallback = Bit(kTextTrackShowingFlag) ? 1 : 0;
  preferences.kind_preference = GetMediaElementSettings().text_track_kind_preference;
  hooks->run_automatic_selection(preferences, text_tracks_);
}

void MediaElement::OnCaptionPreferencesChanged() {
  const TextTrackListHooks* hooks = g_text_track_hooks;
  if (hooks == nullptr || text_tracks_ == nullptr) return;
  ResetCaptionTrackConfiguration();
  SetBit(kCaptionChangeFlag, true);
  SetBit(kTextTrackShowingFlag, false);
  RunAutomaticTextTrackSelection();
  SetBit(kCaptionChangeFlag, false);
  bool showing = false;
  for (uint32_t i = 0; i < hooks->length(text_tracks_); ++i) {
    showing |= hooks->state_of(hooks->item(text_tracks_, i)).showing;
  }
  SetBit(kTextTrackShowingFlag, showing);
  UpdateCueOverlay(EnsureTextTrackContainer());
}

void MediaElement::ResetCaptionTrackConfiguration() {
  const TextTrackListHooks* hooks = g_text_track_hooks;
  if (hooks == nullptr || text_tracks_ == nullptr) return;
  for (uint32_t i = 0; i < hooks->length(text_tracks_); ++i) {
    TextTrack* track = hooks->item(text_tracks_, i);
    if (hooks->state_of(track).subtitles_or_captions) hooks->clear_configured(track);
  }
}

void MediaElement::OnTextTrackModeChanged() {
  const TextTrackListHooks* hooks = g_text_track_hooks;
  // Applying changed caption preferences changes many modes; it settles the display once.
  if (hooks == nullptr || Bit(kCaptionChangeFlag)) return;
  bool showing = false;
  if (text_tracks_ != nullptr) {
    for (uint32_t i = 0; i < hooks->length(text_tracks_); ++i) {
      showing |= hooks->state_of(hooks->item(text_tracks_, i)).showing;
    }
  }
  SetBit(kTextTrackShowingFlag, showing);
  if (!showing && controls_ == nullptr) return;
  if (CueSchedule* refresher = CueRefresher()) {
    hooks->refresh_at(refresher, CurrentPlaybackPosition());
  }
  UpdateCueOverlay(EnsureTextTrackContainer());
}

bool MediaElement::HasClosedCaptions() const {
  const TextTrackListHooks* hooks = g_text_track_hooks;
  if (hooks == nullptr || text_tracks_ == nullptr) return false;
  for (uint32_t i = 0; i < hooks->length(text_tracks_); ++i) {
    const TextTrackState state = hooks->state_of(hooks->item(text_tracks_, i));
    if (state.readiness != 3 && state.subtitles_or_captions) return true;
  }
  return false;
}

Element* MediaElement::ExistingTextTrackContainer() const {
  ShadowRoot* root = FirstShadowRoot();
  Node* first = root != nullptr ? root->firstChild() : nullptr;
  if (IsTextTrackContainer(first)) return static_cast<Element*>(first);
  if (first != nullptr && controls_ != nullptr && controls_->RootElement() == first &&
      IsTextTrackContainer(first->nextSibling())) {
    return static_cast<Element*>(first->nextSibling());
  }
  return nullptr;
}

Element* MediaElement::EnsureTextTrackContainer() {
  if (Element* container = ExistingTextTrackContainer()) return container;
  Document* document = this->document();
  // A document that is not active takes no new nodes into the element's shadow tree.
  if (document == nullptr || !document->IsActive()) return nullptr;
  ShadowRoot* root = EnsureBuiltInShadowRoot();
  if (root == nullptr) return nullptr;
  // The container goes first, or right after the media controls when they are there.
  Node* first = root->firstChild();
  if (first != nullptr && controls_ != nullptr && controls_->RootElement() == first) {
    first = first->nextSibling();
  }
  if (g_text_track_hooks == nullptr || g_text_track_hooks->create_overlay_container == nullptr) {
    return nullptr;
  }
  Element* container = g_text_track_hooks->create_overlay_container(*this);
  if (container == nullptr) return nullptr;
  BindingErrorState errors;
  // A failed insertion leaves the container out of the tree; it is still returned.
  root->InsertBefore(container, first, &errors);
  return container;
}

void MediaElement::UpdateCueOverlay(Element* container) {
  if (g_text_track_hooks != nullptr && g_text_track_hooks->refresh_display != nullptr) {
    g_text_track_hooks->refresh_display(container, this, 0);
  }
}

Element* MediaElement::CueOverlayContainerOf() {
  // Made on demand only while a track shows: until then there is nothing to display, and cue
  // refreshes (which may run while the document tears down) leave the shadow tree alone.
  if (Bit(kTextTrackShowingFlag)) return EnsureTextTrackContainer();
  return ExistingTextTrackContainer();
}

bool MediaElement::IsAudioElement() const {
  return HasHtmlTagName(InternedString("audio"));
}

void MediaElement::RefreshCuesAt(double time) {
  if (cue_refresher_ != nullptr && g_text_track_hooks != nullptr) {
    g_text_track_hooks->refresh_at(cue_refresher_, time);
  }
}

void MediaElementRegistry::NotifyCaptionPreferencesChanged(Document* document) {
  for (MediaElement* element : ElementsOf(document)) element->OnCaptionPreferencesChanged();
}

}  // namespace engine
