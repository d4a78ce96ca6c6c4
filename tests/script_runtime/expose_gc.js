// The runtime's own --expose-gc defines gc, as the stand-alone runtime does: the option reaches
// the engine before the script's context is made.
// kiln-args: --expose-gc
// expect-stdout: ^function\n$
gc();
console.log(typeof gc);
