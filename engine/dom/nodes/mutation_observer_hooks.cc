// The node's members that ask the observers folder (see mutation_observer_hooks.h).

#include "engine/dom/nodes/mutation_observer_hooks.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_extra_data.h"

namespace engine {
namespace {

// The defaults do nothing but can be called, so the node functions below need no null test.
// Constant initialisation puts them in place before any dynamic initialiser runs, so they cannot
// overwrite hooks set by one.
constinit MutationObserverHooks g_hooks = {.add_observed_types = [](const Node&, Document*) {},
                                           .node_will_detach = [](Node&) {}};

// The number of live MutationNoticesWithheld scopes.
int g_withheld_depth = 0;

}  // namespace

const MutationObserverHooks& GetMutationObserverHooks() { return g_hooks; }

// The whole record is replaced, so both functions must be given: a member left null would be
// called as it is.
void SetMutationObserverHooks(const MutationObserverHooks& hooks) { g_hooks = hooks; }

MutationNoticesWithheld::MutationNoticesWithheld() { ++g_withheld_depth; }

MutationNoticesWithheld::~MutationNoticesWithheld() { --g_withheld_depth; }

bool MutationNoticesWithheld::Active() { return g_withheld_depth > 0; }

void Node::AddObservedMutationTypesTo(Document* document) const {
  NodeExtraData* extra = ExtraData();
  if (extra == nullptr || extra->mutation_observer_data() == nullptr) return;
  g_hooks.add_observed_types(*this, document);
}

void Node::NotifyMutationObserversNodeWillDetach() {
  Document* document = this->document();
  // A zero byte means that no observer type is watched in this document, which spares most
  // removals the hook call.
  if (document == nullptr || document->mutation_observer_types() == 0) return;
  g_hooks.node_will_detach(*this);
}

}  // namespace engine
