// Work the engine does on its platform's worker threads settles before the process ends: the
// compilation below finishes through a task of the engine platform that no loop handle waits for.
// expect-stdout: ^compiled 1 export\n
const bytes = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,        // header
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7f,              // type: () -> i32
  0x03, 0x02, 0x01, 0x00,                                // one function of that type
  0x07, 0x07, 0x01, 0x03, 0x61, 0x6e, 0x73, 0x00, 0x00,  // export it as "ans"
  0x0a, 0x06, 0x01, 0x04, 0x00, 0x41, 0x2a, 0x0b,        // body: i32.const 42
]);
WebAssembly.compile(bytes).then((module) => {
  const exports = WebAssembly.Module.exports(module);
  console.log(`compiled ${exports.length} export`);
});
