// The sample that `make run` starts in kiln's script-runtime mode: a greeting through the
// runtime's console, the script's arguments, a timer and a promise.

const name = process.argv[2] || 'world';
console.log(`Hello, ${name}, from kiln (script runtime ${process.version}).`);
console.log(`Arguments after the script: ${JSON.stringify(process.argv.slice(2))}`);

const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

wait(20)
  .then(() => {
    console.log('A timer fired after 20 ms.');
    return Promise.all([1, 2, 3].map(async (n) => n * n));
  })
  .then((squares) => {
    console.log(`A promise resolved with ${squares.join(', ')}.`);
    process.put('Written through process.put, without a line end: done.\n');
  });
