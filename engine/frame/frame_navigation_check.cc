// Whether one frame may navigate or act on another: the accessor's sandbox, the tree relation of
// the two frames, their origins, the opener links and the rule for navigating the top frame
// without the user's activation, with the feature counts and the histogram sample they leave.

#include <string>

#include "base/metrics/histogram.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/user_activation_scope.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

constexpr char kNotADescendantReason[] =
    "A sandboxed frame may navigate only itself and the frames inside it, not a frame above it.";
constexpr char kPopupSandboxReason[] = "A sandboxed frame may not navigate this popup.";
constexpr char kTopNavigationSandboxedReason[] =
    "A sandboxed frame may navigate the top window only when its sandbox has "
    "'allow-top-navigation'.";
constexpr char kTopNavigationNeedsActivationReason[] =
    "The frame's sandbox has 'allow-top-navigation-by-user-activation', so it may navigate the "
    "top window only while the user acts on it, and the user has not.";
constexpr char kCrossOriginReason[] =
    "A frame may navigate only frames of its own origin, its children and the windows it "
    "opened.";
constexpr char kBlockedTopNavigationText[] =
    "A frame of another origin than the top window may navigate it only while the user acts on "
    "the frame.";

base::RefPtr<runtime_base::SecurityOrigin> OriginOf(const Frame* frame) {
  return frame != nullptr ? frame->origin() : nullptr;
}

// Local files form one kind of origin whose members reach each other in a frame chain.
bool IsSpecialOrigin(const runtime_base::SecurityOrigin* origin) {
  // Only the scheme is compared, so two file origins count as one kind even where CanAccess keeps
  // them apart.
  return origin != nullptr && origin->scheme() == "file";
}

// The walk starts at `frame` itself, so a frame passes as its own ancestor; a null `frame` gives
// false.
bool IsAncestorOrSelf(const Frame* ancestor, Frame* frame) {
  for (Frame* up = frame; up != nullptr; up = up->Parent()) {
    if (up == ancestor) return true;
  }
  return false;
}

base::Histogram* TopNavigationHistogram() {
  // Samples run from 0 to 3, so the upper bound 4 keeps each in its own bucket. The static looks
  // the histogram up once.
  static base::Histogram* const histogram = base::LinearBucketHistogram::GetOrCreate(
      kTopNavigationHistogram, 1, 4, 5, base::kReportingFlag);
  return histogram;
}

// T's document URL for an in-process frame, else its origin's serialisation.
std::string OriginTextOf(Frame* frame) {
  if (InProcessFrame* local = InProcessFrame::InProcessOrNull(frame)) {
    if (local->document() != nullptr) return local->document()->url();
  }
  base::RefPtr<runtime_base::SecurityOrigin> origin = OriginOf(frame);
  return origin != nullptr ? origin->ToString() : "null";
}

std::string DocumentUrlOf(Frame* frame) {
  InProcessFrame* local = InProcessFrame::InProcessOrNull(frame);
  return local != nullptr && local->document() != nullptr ? local->document()->url() : "";
}

}  // namespace

// One shared instance handed out by reference: setting `on` through it affects every later
// CanAccess.
TopNavigationBlockingSwitch& TopNavigationBlockingSwitch::Current() {
  static TopNavigationBlockingSwitch on_or_off;
  return on_or_off;
}

bool IsOriginAccessibleInFrameChain(const runtime_base::SecurityOrigin* origin, Frame* frame) {
  // A null `frame` is an ordinary input: CheckNavigationPermission passes a target's opener, which
  // may be missing.
  if (origin == nullptr || frame == nullptr) return false;
  bool special = IsSpecialOrigin(origin);
  for (Frame* up = frame; up != nullptr; up = up->Parent()) {
    base::RefPtr<runtime_base::SecurityOrigin> other = OriginOf(up);
    // A frame without an origin is passed over; a frame above it may still match.
    if (other == nullptr) continue;
    // One match anywhere up the chain is enough. For an accessor at a.example and a target at
    // b.example inside an a.example page, the first step fails and the second succeeds.
    if (origin->CanAccess(*other) || (special && IsSpecialOrigin(other.get()))) return true;
  }
  return false;
}

// A set sandbox bit means the right is withheld. Both frames must be non-null, and `reason` is
// written only when the answer is false.
bool Frame::CheckNavigationPermission(Frame* accessor, Frame* target, std::string* reason) {
  uint32_t flags = accessor->sandbox_flags();
  base::RefPtr<runtime_base::SecurityOrigin> origin = accessor->origin();
  if ((flags & kSandboxNavigation) != 0) {
    // A sandboxed frame navigates only its own descendants (and frames without parent).
    bool descendant = accessor->page() == target->page() && IsAncestorOrSelf(accessor, target);
    if (!descendant && target->Parent() != nullptr) {
      *reason = kNotADescendantReason;
      return false;
    }
    bool is_top = target == accessor->Top();
    if (target->Parent() == nullptr && !is_top && (flags & kSandboxPopups) != 0 &&
        ((flags & kSandboxPropagatesToPopups) != 0 || target->Opener() != accessor)) {
      *reason = kPopupSandboxReason;
      return false;
    }
    if (is_top) {
      // With this bit clear the top window may be navigated whatever its origin, since the return
      // skips the origin check below.
      if ((flags & kSandboxTopNavigation) == 0) return true;
      // Both bits set leaves no way to the top window; with only the first set, a gesture in
      // progress opens it.
      if ((flags & kSandboxTopNavigationByUserActivation) != 0) {
        *reason = kTopNavigationSandboxedReason;
        return false;
      }
      if (UserActivationScope::IsProcessingUserGesture()) return true;
      *reason = kTopNavigationNeedsActivationReason;
      return false;
    }
  }
  // Sandboxed frames whose target passed the tests above without being the top window come here
  // too, so they still need an origin or opener match.
  if (IsOriginAccessibleInFrameChain(origin.get(), target)) return true;
  if (target->Parent() == nullptr) {
    if (target->Opener() == accessor) return true;
    // The opener's own chain counts as well: a popup at b.example opened by an a.example frame may
    // be navigated by another a.example frame.
    if (IsOriginAccessibleInFrameChain(origin.get(), target->Opener())) return true;
  }
  *reason = kCrossOriginReason;
  return false;
}

// Adds to CheckNavigationPermission the rule for the top window, where activation can make up for
// a failed origin check. The feature counts are taken before the decision, so refused attempts are
// counted too.
bool Frame::CanAccess(Frame* accessor, Frame* target) {
  if (accessor == target) return true;
  std::string reason;
  bool allowed = CheckNavigationPermission(accessor, target, &reason);
  uint32_t flags = accessor->sandbox_flags();
  // The in-process test comes first, so a frame that is not in this process counts as not
  // activated.
  bool activated = accessor->IsInProcess() && accessor->has_received_user_activation();
  bool is_top = target == accessor->Top();
  if (flags != 0 && is_top) {
    CountFeatureForFrame(target, kSandboxedTopNavigationFeature);
    if (!activated) CountFeatureForFrame(target, kSandboxedTopNavigationWithoutActivationFeature);
  }
  if ((flags & kSandboxTopNavigation) == 0 && is_top) {
    // Top navigation by a frame that is not sandboxed for it.
    CountFeatureForFrame(target, kTopNavigationFeature);
    if (flags != 0) {
      CountFeatureForFrame(target, kSandboxedFrameTopNavigationFeature);
      if (!activated) {
        CountFeatureForFrame(target, kSandboxedFrameTopNavigationWithoutActivationFeature);
      }
    }
    // Bit 0 is activation and bit 1 the permission answer: an activated frame that failed the
    // check adds 1, one that passed without activation adds 2, and both together add 3.
    TopNavigationHistogram()->Add((activated ? 1 : 0) + (allowed ? 2 : 0));
    if (activated || allowed) return true;
    // Only frames with neither activation nor permission get here. The switch decides between
    // refusing with an error and letting the navigation through with a warning.
    if (TopNavigationBlockingSwitch::Current().on) {
      accessor->ReportNavigationError(target, kBlockedTopNavigationText);
      return false;
    }
    accessor->ReportNavigationWarning(
        "The frame at " + DocumentUrlOf(accessor) + " navigated the top window, of the origin " +
        OriginTextOf(target) +
        ", while the user was not acting on the frame; this is refused when such navigation is "
        "blocked.");
    return true;
  }
  // Reached for targets other than the top window, and for the top window when the sandbox
  // withholds it; here the check's answer stands and activation does not change it.
  if (!allowed && !reason.empty()) accessor->ReportNavigationError(target, reason);
  return allowed;
}

bool Frame::IsCrossOriginToTop() {
  base::RefPtr<runtime_base::SecurityOrigin> origin = OriginOf(this);
  base::RefPtr<runtime_base::SecurityOrigin> top_origin = OriginOf(Top());
  // An unknown origin on either side answers false, so false does not prove that the two origins
  // match.
  if (origin == nullptr || top_origin == nullptr) return false;
  return !origin->CanAccess(*top_origin);
}

void InProcessFrame::ReportNavigationError(Frame* target, const std::string& reason) {
  // Without a window the message is dropped; the refusal itself is already decided by CanAccess.
  if (window_ == nullptr) return;
  window_->AddConsoleError("The frame at " + DocumentUrlOf(this) +
                           " may not navigate the frame of the origin " + OriginTextOf(target) +
                           ". " + reason);
}

// Adds the message straight to the frame's console at warning level, because the navigation it
// describes goes ahead.
void InProcessFrame::ReportNavigationWarning(const std::string& text) {
  FrameMessageConsole* console = window_ != nullptr ? window_->FrameConsole() : nullptr;
  if (console == nullptr) return;
  ConsoleMessage message;
  message.source = kConsoleSourceOther;
  message.level = kConsoleLevelWarning;
  message.text = text;
  console->AddMessage(std::move(message));
}

}  // namespace engine
