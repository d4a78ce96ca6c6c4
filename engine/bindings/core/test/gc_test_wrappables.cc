/*
 * Gives the test nodes their finalization counters, tracing and wrapper record, so that tests can
 * observe what a collection kept or destroyed. The counters and the hook are static and carry over
 * between tests unless reset.
 */
#include "engine/bindings/core/test/gc_test_wrappables.h"

#include "engine/bindings/core/interface_template.h"

namespace engine {
namespace {

void InstallActiveNode(v8::Isolate* isolate, const ScriptWorld&,
                       v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "ActiveNode", {}, 2);
}

v8::Local<v8::FunctionTemplate> ActiveNodeTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &GcTestActiveNode::kWrapperTypeRecord,
                                       &InstallActiveNode);
}

}  // namespace

int GcTestNode::finalized = 0;
std::function<void()> GcTestNode::on_finalize;

GcTestNode::~GcTestNode() {
  // Counted before the hook runs, so a hook that reads the counter already sees this node
  // included.
  ++finalized;
  if (on_finalize) on_finalize();
}

// A plain pointer keeps nothing alive by itself; the next node survives through this one only
// because it is traced here.
void GcTestNode::Trace(GcTracer* tracer) const {
  tracer->TraceMember(next);
  held.Trace(tracer);
}

int GcTestActiveNode::finalized = 0;

const WrapperTypeRecord GcTestActiveNode::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &ActiveNodeTemplate,
    nullptr,
    nullptr,
    nullptr,
    "ActiveNode",
    (kWrapperClassIdOther << 1) | kWrapperMayHavePendingActivity};

}  // namespace engine
