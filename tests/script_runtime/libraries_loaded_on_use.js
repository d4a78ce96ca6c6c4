// A script that neither draws nor fetches runs without the drawing, text-shaping and transfer
// libraries mapped into the process: they are loaded at their first use.
// expect-stdout: ^none of them mapped\n
const maps = require('fs').readFileSync('/proc/self/maps', 'utf8');
const mapped = ['libcairo.so', 'libpixman-1.so', 'libharfbuzz.so', 'libcurl.so']
    .filter((name) => maps.includes('/' + name));
console.log(mapped.length === 0 ? 'none of them mapped' : `mapped: ${mapped.join(', ')}`);
