// Without the test switch there is no collection function.
// expect-stdout: ^undefined\n$
console.log(typeof process._collectGarbageForTesting);
