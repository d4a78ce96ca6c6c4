// The test switch adds a full collection on request: an object only a weak reference holds is
// gone once it has run, with no engine flag set.
// kiln-args: --test-collect-garbage
// expect-stdout: ^typeof gc: undefined\nbefore: alive\nafter: collected\n$
console.log(`typeof gc: ${typeof gc}`);
const weak = new WeakRef({payload: new Array(1000).fill(7)});
console.log(`before: ${weak.deref() ? 'alive' : 'collected'}`);
// A weak reference keeps its target until the current job ends, so collect on a later turn.
setTimeout(() => {
  process._collectGarbageForTesting();
  console.log(`after: ${weak.deref() ? 'alive' : 'collected'}`);
}, 0);
