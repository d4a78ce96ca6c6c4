// Arguments, the console, timers and promises on the runtime's loop.
// script-args: first "second arg"
// expect-stdout: args first,second arg\n
// expect-stdout: sync\nmicrotask\nimmediate\ntimeout 1\ntimeout 2\npromise after timer\n
console.log(`args ${process.argv.slice(2).join(',')}`);
setImmediate(() => {
  console.log('immediate');
  setTimeout(() => console.log('timeout 2'), 20);
  setTimeout(() => {
    console.log('timeout 1');
    new Promise((resolve) => setTimeout(resolve, 30)).then(() => console.log('promise after timer'));
  }, 5);
});
Promise.resolve().then(() => console.log('microtask'));
console.log('sync');
