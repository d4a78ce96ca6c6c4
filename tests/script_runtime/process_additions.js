// The functions and the object that kiln adds to the process object.
// expect-stdout: ^written without a line end\|\n
// expect-stdout: unicode é€😀\n
// expect-stdout: all checks passed\n
const assert = require('assert');

process.put('written without a line end');
process.put('|\n');
process.put('unicode \u00e9\u20ac\u{1F600}\n');

assert.strictEqual(typeof process.put, 'function');
assert.strictEqual(typeof process.fault, 'function');
assert.strictEqual(typeof process.dumpReporting, 'object');
assert.deepStrictEqual(Object.keys(process.dumpReporting), ['start']);
assert.strictEqual(typeof process.dumpReporting.start, 'function');
// The native functions give undefined back.
assert.strictEqual(process.put(''), undefined);
assert.strictEqual(process.dumpReporting.start({}), undefined);

// Wrong argument types are refused with a TypeError before the native function runs.
const refusals = [
  [() => process.put(), /^This call is missing an argument\.$/],
  [() => process.put(5), /^Argument 0 is not of a kind this call takes: 5$/],
  [() => process.put(new String("boxed")), /^Argument 0 is not of a kind this call takes: \[object String\]$/],
  [() => process.put({}), /^Argument 0 is not of a kind this call takes: #<Object>$/],
  [() => process.dumpReporting.start(), /^This call is missing an argument\.$/],
  [() => process.dumpReporting.start(() => 1), /^Argument 0 is not of a kind this call takes: \(\) => 1$/],
  [() => process.dumpReporting.start('options'), /^Argument 0 is not of a kind this call takes: options$/],
  [() => process.dumpReporting.start(null), /^Argument 0 is not of a kind this call takes: null$/],
];
for (const [call, message] of refusals) {
  assert.throws(call, (e) => e instanceof TypeError && message.test(e.message));
}
assert.strictEqual('This call is missing an argument.'.length, 33);
// An array is an object and no function, so it is accepted as options; so are extra arguments.
process.dumpReporting.start([]);
process.dumpReporting.start({programName: 1, notes: {a: 'b', c: 2}}, 'extra');
process.put('', 'extra arguments are ignored');
// Without an inspection switch the process object gets no break property.
assert.strictEqual(process._breakFirstLine, undefined);
console.log('all checks passed');
