// Arguments, the console, timers and promises on the runtime's loop.
// script-args: first "second arg"
// expect-stdout: args first,second arg\n
// expect-stdout: sync\nmicrotask\nimmediate\ntimeout 1\ntimeout 2\n
console.log(`args ${process.argv.slice(2).join(',')}`);
setTimeout(() => console.log('timeout 2'), 20);
setTimeout(() => console.log('timeout 1'), 5);
setImmediate(() => console.log('immediate'));
Promise.resolve().then(() => console.log('microtask'));
console.log('sync');
