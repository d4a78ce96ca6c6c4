// Partitions from script: one object per partition name, the default and in-memory names, the
// accessors, the holder error of a hand-made object, and cookies set, read, removed and flushed.
// Run with "first" it stores cookies; run again with "second" over the same user-data folder it
// prints what is left: the persistent partition's cookies, not the in-memory one's.
'use strict';
const { app } = process._linkedBinding('application');
const { Session, fromPartition } = process._linkedBinding('partition');
const print = (record) => console.log(JSON.stringify(record));
const phase = process.argv[process.argv.length - 1];
const base = 'http://127.0.0.1:8123/';

try {
  print({ early: fromPartition('persist:main') });
} catch (error) {
  print({ early: error.message });
}

const call = (member, ...args) => new Promise((resolve) => member(...args, (...answer) => resolve(answer)));
const names = (list) => list.map((cookie) => cookie.name).sort().join();

async function first(main, memory) {
  const changes = [];
  main.cookies.on('changed', (event, cookie, cause, removed) =>
    changes.push([cookie.name, cause, removed]));
  const stored = await Promise.all([
    call(main.cookies.set.bind(main.cookies), { url: base, name: 'kept', value: '1',
                                               expirationDate: Date.now() / 1000 + 3600 }),
    call(main.cookies.set.bind(main.cookies), { url: base, name: 'session', value: '2' }),
    call(main.cookies.set.bind(main.cookies), { url: base, name: 'epoch', value: '3',
                                               expirationDate: 0 }),
    call(main.cookies.set.bind(main.cookies), { url: base + 'a/', name: 'gone', value: '4',
                                               path: '/a', expirationDate: 2000000000 }),
    call(memory.cookies.set.bind(memory.cookies), { url: base, name: 'memory', value: '5',
                                                   expirationDate: 2000000000 }),
  ]);
  print({ setErrors: stored.map(([error]) => error) });
  const [, all] = await call(main.cookies.get.bind(main.cookies), {});
  const [, root] = await call(main.cookies.get.bind(main.cookies), { url: base });
  const [, sessions] = await call(main.cookies.get.bind(main.cookies), { session: true });
  print({ all: names(all), root: names(root), sessions: names(sessions),
          session: all.find((cookie) => cookie.name === 'session').session,
          expires: typeof all.find((cookie) => cookie.name === 'kept').expirationDate });
  await call(main.cookies.remove.bind(main.cookies), base + 'a/', 'gone');
  await call(main.cookies.flushStore.bind(main.cookies));
  const [, left] = await call(main.cookies.get.bind(main.cookies), {});
  print({ left: names(left), changes });
  // Not flushed by script: written when the session goes at exit.
  await call(main.cookies.set.bind(main.cookies), { url: base, name: 'late', value: '6',
                                                   expirationDate: 2000000000 });
}

async function second(main, memory) {
  const [, kept] = await call(main.cookies.get.bind(main.cookies), {});
  const [, forgotten] = await call(memory.cookies.get.bind(memory.cookies), {});
  print({ persistent: names(kept), memory: names(forgotten) });
}

app.on('ready', async () => {
  const main = fromPartition('persist:main');
  const byDefault = fromPartition('');
  const memory = fromPartition('persist');
  print({
    same: main === fromPartition('persist:main'),
    defaultSame: byDefault === fromPartition('persist:'),
    memoryApart: memory !== fromPartition('persist:persist') && memory !== byDefault,
    optionsIgnored: fromPartition('persist:main', 'not an object') === main,
    className: main.constructor.name,
    accessorsSame: main.cookies === main.cookies && main.protocol === main.protocol &&
        main.webRequest === main.webRequest,
    apart: main.cookies !== byDefault.cookies,
  });
  const shell = new Session();
  const refusal = (read) => {
    try {
      return read();
    } catch (error) {
      return error.message;
    }
  };
  print({ shell: refusal(() => shell.cookies),
          member: refusal(() => Object.getOwnPropertyDescriptor(Session.prototype, 'webRequest')
              .get.call(shell)) });
  try {
    fromPartition(5);
  } catch (error) {
    print({ badName: error.constructor.name });
  }
  if (phase === 'first') await first(main, memory);
  if (phase === 'second') await second(main, memory);
  app.quit();
});
