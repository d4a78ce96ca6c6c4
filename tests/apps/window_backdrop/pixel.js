// Prints the colour of the pixel in the middle of a PNG file (8-bit RGB or RGBA, not interlaced)
// as #rrggbb: the checker of the backdrop sample's dump, run in the script-runtime mode.
'use strict';
const fs = require('fs');
const zlib = require('zlib');

const data = fs.readFileSync(process.argv[2]);
let offset = 8;
let width = 0;
let height = 0;
let channels = 0;
const compressed = [];
while (offset < data.length) {
  const length = data.readUInt32BE(offset);
  const type = data.toString('latin1', offset + 4, offset + 8);
  const body = data.subarray(offset + 8, offset + 8 + length);
  if (type === 'IHDR') {
    width = body.readUInt32BE(0);
    height = body.readUInt32BE(4);
    channels = body[9] === 6 ? 4 : 3;
  } else if (type === 'IDAT') {
    compressed.push(body);
  }
  offset += 12 + length;
}
const raw = zlib.inflateSync(Buffer.concat(compressed));
const stride = width * channels;
const rows = [];
let previous = Buffer.alloc(stride);
for (let y = 0; y < height; ++y) {
  const start = y * (stride + 1);
  const filter = raw[start];
  const row = Buffer.from(raw.subarray(start + 1, start + 1 + stride));
  for (let i = 0; i < stride; ++i) {
    const left = i >= channels ? row[i - channels] : 0;
    const up = previous[i];
    const upLeft = i >= channels ? previous[i - channels] : 0;
    let add = 0;
    if (filter === 1) add = left;
    else if (filter === 2) add = up;
    else if (filter === 3) add = (left + up) >> 1;
    else if (filter === 4) {
      const p = left + up - upLeft;
      const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
      add = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
    }
    row[i] = (row[i] + add) & 0xff;
  }
  rows.push(row);
  previous = row;
}
const middle = rows[height >> 1];
const x = (width >> 1) * channels;
const hex = (value) => value.toString(16).padStart(2, '0');
console.log(`#${hex(middle[x])}${hex(middle[x + 1])}${hex(middle[x + 2])}`);
