/*
 * Holds the one installed lookup through which a document's page driver is found; with none
 * installed, every document gets null.
 */
#include "engine/animation/timelines/page_animation_driver.h"

namespace engine {
namespace {

PageAnimationDriverLookup g_driver_lookup = nullptr;

}  // namespace

void SetPageAnimationDriverLookup(PageAnimationDriverLookup lookup) { g_driver_lookup = lookup; }

PageAnimationDriver* PageAnimationDriverOf(const Document& document) {
  return g_driver_lookup != nullptr ? g_driver_lookup(document) : nullptr;
}

}  // namespace engine
