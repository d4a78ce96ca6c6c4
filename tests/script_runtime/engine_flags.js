// The engine-flags switch hands its value to the engine before it starts.
// kiln-args: --engine-flags=--expose-gc
// expect-stdout: ^function\n$
console.log(typeof gc);
