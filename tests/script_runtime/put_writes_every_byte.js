// process.put writes every byte, in order with what the runtime has queued for a piped standard
// output, also while the pipe is full; once the reader has gone it throws. Each case runs a child
// kiln whose standard output is a pipe this script reads only when the child says so.
// expect-stdout: ^queued behind the console: ok\n
// expect-stdout: waiting for a full pipe: ok\n
// expect-stdout: reader gone: ok\n
// expect-stdout: all checks passed\n
const assert = require('assert');
const {spawn} = require('child_process');

// Runs `source` in a child kiln. The child's descriptor 3 is a pipe to here: its standard output
// is read only after the child wrote `signal` there, so the pipe stays full until then. `before`
// runs once the child is started (with the child).
function runChild(source, {signal = null, before = () => {}} = {}) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, ['-e', source],
                        {stdio: ['pipe', 'pipe', 'pipe', 'pipe'], env: process.env});
    const output = [];
    let error = '';
    child.stderr.on('data', (data) => error += data);
    const readOutput = () => {
      child.stdout.on('data', (data) => output.push(data));
      child.stdout.resume();
    };
    if (signal === null) {
      readOutput();
    } else {
      child.stdout.pause();
      let said = '';
      child.stdio[3].on('data', (data) => {
        said += data;
        if (said === signal) readOutput();
      });
    }
    before(child);
    child.on('close', (code) => resolve({code, output: Buffer.concat(output).toString(), error}));
  });
}

async function main() {
  // The case: a console line larger than the pipe is queued by the runtime; put comes
  // after it, and so do the console line and the put after that.
  {
    const big = 'A'.repeat(1 << 20);
    const {code, output, error} = await runChild(`
      console.log('A'.repeat(1 << 20));
      process.put('MARK\\n');
      console.log('after');
      process.put('end\\n');
      require('fs').writeSync(3, 'written');`, {signal: 'written'});
    assert.strictEqual(code, 0, error);
    assert.strictEqual(output.length, big.length + 16);
    assert.ok(output === big + '\nMARK\nafter\nend\n', output.slice(-40));
    console.log('queued behind the console: ok');
  }

  // Nothing queued, but the runtime made the pipe non-blocking: put waits while the pipe is full
  // instead of losing what does not fit, and later puts are not dropped.
  {
    const {code, output, error} = await runChild(`
      process.stdout.write('');
      require('fs').writeSync(3, 'writing');
      process.put('B'.repeat(4 << 20));
      process.put('\\nlast\\n');`, {signal: 'writing'});
    assert.strictEqual(code, 0, error);
    assert.ok(output === 'B'.repeat(4 << 20) + '\nlast\n', output.slice(-40));
    console.log('waiting for a full pipe: ok');
  }

  // The reader has gone: every put throws instead of succeeding silently.
  {
    const {code, error} = await runChild(`
      const fs = require('fs');
      fs.readSync(0, Buffer.alloc(1));  // until the reader has gone
      let thrown = 0;
      for (let i = 0; i < 2; ++i) {
        try {
          process.put('lost\\n');
        } catch (e) {
          if (e instanceof Error) ++thrown;
          if (i === 0) fs.writeSync(2, e.message + '\\n');
        }
      }
      process.exitCode = thrown === 2 ? 42 : 1;`, {before: (child) => {
        child.stdout.destroy();
        child.stdin.end('go');
      }});
    assert.strictEqual(code, 42, error);
    assert.match(error, /^The standard output cannot be written: Broken pipe/);
    console.log('reader gone: ok');
  }
  console.log('all checks passed');
}

main();
