// The bare embedder that the start-up benchmark sets beside kiln's script-runtime mode: the same
// script runtime library, started through its own entry with nothing of ours around it (no
// Unicode data of ours, no engine heap, no modules of ours). It takes the runtime's own command
// line: `bare_script_runtime script.js`.

#include <node.h>

int main(int argc, char** argv) { return node::Start(argc, argv); }
