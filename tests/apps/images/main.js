// Image objects as scripts use them. Each check prints "ok NAME" or "FAIL NAME: why"; the run
// ends with a summary line and exit code 1 when anything failed.
// expect-stdout: all image checks passed
// expect-no-stdout: FAIL
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const images = process._linkedBinding('image');

let failures = 0;
function check(name, body) {
  try {
    const why = body();
    if (why === true || why === undefined) {
      console.log(`ok ${name}`);
    } else {
      failures++;
      console.log(`FAIL ${name}: ${why}`);
    }
  } catch (error) {
    failures++;
    console.log(`FAIL ${name}: threw ${error && error.stack}`);
  }
}
function expect(actual, expected, what) {
  const a = JSON.stringify(actual), e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: ${a} instead of ${e}`);
}
function throwsKind(body, kind, what) {
  try {
    body();
  } catch (error) {
    if (error.constructor.name !== kind) throw new Error(`${what}: ${error.constructor.name}`);
    return error;
  }
  throw new Error(`${what}: did not throw`);
}

// Premultiplied native pixels (B, G, R, A in memory) of a width x height pattern.
function pattern(width, height) {
  const bytes = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = (y * width + x) * 4;
      bytes[at] = (x * 40) & 255;
      bytes[at + 1] = (y * 60) & 255;
      bytes[at + 2] = 200;
      bytes[at + 3] = 255;
    }
  }
  return bytes;
}

check('raw pixels make an image of their size', () => {
  const image = images.createFromBuffer(pattern(4, 2), {width: 4, height: 2});
  expect(image.isEmpty(), false, 'empty');
  expect(image.getSize(), {width: 4, height: 2}, 'size');
  expect(image.getAspectRatio(), 2, 'aspect ratio');
});

check('a PNG buffer decodes to its size and encodes back to equal pixels', () => {
  const pixels = pattern(5, 3);
  const png = images.createFromBuffer(pixels, {width: 5, height: 3}).toPNG();
  expect([...png.subarray(1, 4)].map((c) => String.fromCharCode(c)).join(''), 'PNG', 'signature');
  const decoded = images.createFromBuffer(png);
  expect(decoded.getSize(), {width: 5, height: 3}, 'size');
  expect(decoded.toBitmap().equals(pixels), true, 'pixels');
  expect(decoded.toPng().equals(decoded.toPNG()), true, 'second name');
  const again = images.createFromBuffer(decoded.toPNG());
  expect(again.toBitmap().equals(pixels), true, 'pixels after a second trip');
});

check('JPEG and WebP decode', () => {
  const jpeg = images.createFromBuffer(pattern(8, 8), {width: 8, height: 8}).toJPEG(90);
  expect([jpeg[0], jpeg[1]], [0xff, 0xd8], 'JPEG signature');
  expect(jpeg.equals(images.createFromBuffer(pattern(8, 8), {width: 8, height: 8}).toJpeg(90)),
         true, 'second name');
  expect(images.createFromBuffer(jpeg).getSize(), {width: 8, height: 8}, 'JPEG size');
  const webp = Buffer.from('UklGRh4AAABXRUJQVlA4TBEAAAAvA4AAAAdQwIIUuP+BiOh/AAA=', 'base64');
  const decoded = images.createFromBuffer(webp);
  expect(decoded.getSize(), {width: 4, height: 3}, 'WebP size');
  expect([...decoded.toBitmap().subarray(0, 4)], [0xc0, 0x80, 0x20, 0xff], 'WebP pixel');
});

check('a data URL round-trips; a case-changed media type gives an empty image', () => {
  const image = images.createFromBuffer(pattern(3, 3), {width: 3, height: 3});
  const url = image.toDataURL();
  expect(url.startsWith('data:image/png;base64,'), true, 'prefix');
  const back = images.createFromDataURL(url);
  expect(back.toBitmap().equals(pattern(3, 3)), true, 'pixels');
  expect(images.createFromDataURL(url.replace('image/png', 'Image/PNG')).isEmpty(), true,
         'case-changed media type');
  const jpegUrl = 'data:image/jpeg;base64,' + image.toJPEG(80).toString('base64');
  expect(images.createFromDataURL(jpegUrl).getSize(), {width: 3, height: 3}, 'JPEG data URL');
  expect(images.createFromDataURL('data:text/plain,hello').isEmpty(), true, 'other type');
  expect(images.createFromDataURL('no url at all').isEmpty(), true, 'not a URL');
});

check('resizing', () => {
  const image = images.createFromBuffer(pattern(40, 20), {width: 40, height: 20});
  expect(image.resize({width: 10}).getSize(), {width: 10, height: 5}, 'width only');
  expect(image.resize({height: 4}).getSize(), {width: 8, height: 4}, 'height only');
  expect(image.resize({width: 7, height: 9}).getSize(), {width: 7, height: 9}, 'both');
  expect(image.resize({}).getSize(), {width: 40, height: 20}, 'neither');
  expect(image.resize({width: -5}).getSize(), {width: 0, height: 0}, 'negative width');
  const best = image.resize({width: 13, quality: 'best'}).toBitmap();
  expect(image.resize({width: 13, quality: 'no such quality'}).toBitmap().equals(best), true,
         'unknown quality is the default method');
  expect(image.resize({width: 13}).toBitmap().equals(best), true, 'no quality');
  expect(image.resize({width: 13, quality: 'good'}).toBitmap().equals(best), false,
         'the fast method differs');
});

check('cropping', () => {
  const image = images.createFromBuffer(pattern(6, 4), {width: 6, height: 4});
  const cropped = image.crop({x: 2, y: 1, width: 3, height: 2});
  expect(cropped.getSize(), {width: 3, height: 2}, 'size');
  expect([...cropped.toBitmap().subarray(0, 4)], [80, 60, 200, 255], 'first pixel');
  expect(image.crop({x: 4, y: 3, width: 10, height: 10}).getSize(), {width: 2, height: 1},
         'clipped');
  expect(image.crop({x: 10, y: 0, width: 2, height: 2}).isEmpty(), true, 'outside');
  throwsKind(() => image.crop({x: 0, y: 0, width: 'wide', height: 2}), 'TypeError', 'bad rect');
});

check('an image from a path loads its scale-suffixed siblings; a suffixed path only itself', () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kiln-images-'));
  try {
    const one = images.createFromBuffer(pattern(4, 4), {width: 4, height: 4}).toPNG();
    const two = images.createFromBuffer(pattern(8, 8), {width: 8, height: 8}).toPNG();
    const three = images.createFromBuffer(pattern(12, 12), {width: 12, height: 12}).toPNG();
    fs.writeFileSync(path.join(folder, 'icon.png'), one);
    fs.writeFileSync(path.join(folder, 'icon@2x.png'), two);
    fs.writeFileSync(path.join(folder, 'icon@3x.png'), three);
    fs.writeFileSync(path.join(folder, 'odd@7x.png'), three);
    fs.writeFileSync(path.join(folder, 'odd@7x@2x.png'), two);
    const all = images.createFromPath(path.join(folder, 'icon.png'));
    expect(all.getSize(), {width: 4, height: 4}, 'size');
    expect(all.toBitmap({scaleFactor: 2}).length, 8 * 8 * 4, 'the 2x sibling');
    expect(all.toBitmap({scaleFactor: 3}).length, 12 * 12 * 4, 'the 3x sibling');
    const only = images.createFromPath(path.join(folder, 'icon@2x.png'));
    expect(only.toBitmap({scaleFactor: 2}).length, 8 * 8 * 4, 'itself at 2x');
    expect(only.toBitmap({scaleFactor: 3}).length, 8 * 8 * 4, 'no 3x sibling');
    expect(only.getSize(), {width: 4, height: 4}, 'size at scale 1');
    // A name of the suffix's shape that no table entry matches is read alone, at scale 1.
    const odd = images.createFromPath(path.join(folder, 'odd@7x.png'));
    expect(odd.getSize(), {width: 12, height: 12}, 'an unknown suffix');
    expect(odd.toBitmap({scaleFactor: 2}).length, 12 * 12 * 4, 'and no siblings');
    fs.unlinkSync(path.join(folder, 'icon.png'));
    const siblingsOnly = images.createFromPath(path.join(folder, 'icon.png'));
    expect(siblingsOnly.isEmpty(), false, 'a missing plain file with siblings');
    const dotted = images.createFromPath(path.join(folder, 'sub', '..', 'icon@2x.png'));
    expect(dotted.isEmpty(), false, 'a path with ..');
    expect(images.createFromPath(path.join(folder, 'none.png')).isEmpty(), true, 'missing');
    expect(images.createFromPath(null).isEmpty(), true, 'null path');
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
});

check('raw pixels of the wrong size are refused', () => {
  const error = throwsKind(() => images.createFromBuffer(Buffer.alloc(15), {width: 2, height: 2}),
                           'Error', 'short');
  expect(error.message, 'Raw pixels of 2 x 2 need 16 bytes, but 15 were given', 'message');
  throwsKind(() => images.createFromBuffer(Buffer.alloc(17), {width: 2, height: 2}), 'Error',
             'long');
  throwsKind(() => images.createFromBuffer(Buffer.alloc(4), {width: 65536, height: 65536}),
             'Error', 'overflowing');
  const image = images.createEmpty();
  throwsKind(() => image.addRepresentation({buffer: Buffer.alloc(3), width: 1, height: 1}),
             'Error', 'added');
  expect(images.createFromBuffer(Buffer.from('neither')).isEmpty(), true, 'no size given');
});

check('scale factors and representations', () => {
  const image = images.createEmpty();
  expect(image.isEmpty(), true, 'empty first');
  image.addRepresentation({buffer: pattern(2, 2), width: 2, height: 2});
  expect(image.isEmpty(), false, 'a representation makes it non-empty');
  image.addRepresentation({scaleFactor: 2, width: 4, height: 4, buffer: pattern(4, 4)});
  expect(image.toBitmap({scaleFactor: 2}).length, 64, '2x bytes');
  const url = images.createFromBuffer(pattern(6, 6), {width: 6, height: 6}).toDataURL();
  image.addRepresentation({scaleFactor: 3, dataURL: url});
  expect(image.toBitmap({scaleFactor: 3}).length, 6 * 6 * 4, '3x from a data URL');
  image.addRepresentation({scaleFactor: 4, dataURL: url.replace('image/png', 'IMAGE/png')});
  expect(image.toBitmap({scaleFactor: 4}).length, 6 * 6 * 4, 'refused media type adds nothing');
  expect(image.toBitmap(() => {}).length, 16, 'a function is no options object');
  const png = images.createFromBuffer(pattern(2, 2), {width: 2, height: 2}).toPNG();
  expect(images.createFromBuffer(png, 2.0).getSize(), {width: 1, height: 1},
         'a scale after the buffer');
  expect(images.createFromBuffer(png, () => {}).getSize(), {width: 2, height: 2},
         'a function after the buffer is neither');
  const shared = image.getBitmap();
  expect(shared.equals(image.toBitmap()), true, 'shared bytes');
  expect(image.isTemplateImage(), false, 'template flag');
  image.setTemplateImage(true);
});

check('wrong argument types throw the argument error', () => {
  const image = images.createEmpty();
  throwsKind(() => images.createFromPath(42), 'TypeError', 'path');
  throwsKind(() => images.createFromPath(), 'TypeError', 'no path');
  throwsKind(() => images.createFromDataURL({}), 'TypeError', 'data URL');
  throwsKind(() => images.createFromNamedImage(7), 'TypeError', 'name');
  throwsKind(() => image.toJPEG('high'), 'TypeError', 'quality');
  throwsKind(() => image.setTemplateImage(1), 'TypeError', 'flag');
  throwsKind(() => image.resize('big'), 'TypeError', 'resize options');
  throwsKind(() => image.addRepresentation(3), 'TypeError', 'representation options');
  throwsKind(() => image.getNativeHandle(), 'Error', 'unsupported member');
  throwsKind(() => image.toPNG.call({}), 'Error', 'receiver without an image');
  expect(images.createFromNamedImage('anything').isEmpty(), true, 'named image');
});

if (failures > 0) {
  console.log(`${failures} image checks failed`);
  process.exitCode = 1;
} else {
  console.log('all image checks passed');
}

// Run as an application, the main loop goes on until the application ends: it ends once ready,
// with the exit code the checks set.
if (process.type === 'primary') {
  const { app } = process._linkedBinding('application');
  app.on('ready', () => app.exit(process.exitCode || 0));
}
