// The clipboard as scripts use it. Each check prints "ok NAME" or "FAIL NAME: why"; the run ends
// with a summary line and exit code 1 when anything failed.
// expect-stdout: all clipboard checks passed
// expect-no-stdout: FAIL
'use strict';
const clipboard = process._linkedBinding('clipboard');
const images = process._linkedBinding('image');

let failures = 0;
function check(name, body) {
  try {
    clipboard.clear();
    clipboard.clear('selection');
    body();
    console.log(`ok ${name}`);
  } catch (error) {
    failures++;
    console.log(`FAIL ${name}: ${error && error.stack}`);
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

check('text round trip', () => {
  expect(clipboard.readText(), '', 'empty first');
  clipboard.writeText('caf\u00e9 \ud83d\ude00');
  expect(clipboard.readText(), 'caf\u00e9 \ud83d\ude00', 'read back');
  expect(clipboard.has('text/plain'), true, 'has text');
  expect(clipboard.availableFormats(), ['text/plain'], 'formats');
  clipboard.clear();
  expect(clipboard.readText(), '', 'cleared');
  expect(clipboard.availableFormats(), [], 'no formats');
});

check('the selection clipboard by its exact name only', () => {
  clipboard.writeText('selected', 'selection');
  expect(clipboard.readText('selection'), 'selected', 'selection');
  expect(clipboard.readText(), '', 'standard untouched');
  for (const other of ['selectio', 'selections', 'Selection', 42, undefined]) {
    expect(clipboard.readText(other), '', `type ${String(other)}`);
  }
  clipboard.writeText('standard', 'clipboard');
  expect(clipboard.readText(), 'standard', 'an unknown name is the standard clipboard');
  expect(clipboard.readText('selection'), 'selected', 'selection kept');
  expect(clipboard.availableFormats('selection'), ['text/plain'], 'selection formats');
  clipboard.clear('selection');
  expect(clipboard.readText('selection'), '', 'selection cleared');
  expect(clipboard.readText(), 'standard', 'standard kept');
});

check('rich text, markup and bookmarks', () => {
  clipboard.writeRTF('{\\rtf1 caf\u00e9}');
  expect(clipboard.readRTF(), '{\\rtf1 caf\u00e9}', 'rich text');
  expect(clipboard.readRtf(), clipboard.readRTF(), 'second name');
  clipboard.writeHtml('<b>bold</b>');
  expect(clipboard.readHTML(), '<b>bold</b>', 'markup');
  expect(clipboard.readRTF(), '', 'one writer replaces everything');
  clipboard.writeBookmark('Example', 'https://example.test/');
  const bookmark = clipboard.readBookmark('selection');
  expect(Object.keys(bookmark), ['title', 'url'], 'key order');
  expect(bookmark, {title: 'Example', url: 'https://example.test/'}, 'bookmark');
});

check('one object with text, bookmark, markup, rich text and image through one writer', () => {
  const image = images.createFromBuffer(Buffer.alloc(2 * 2 * 4, 0xff), {width: 2, height: 2});
  clipboard.write({text: 'https://example.test/', bookmark: 'Example', html: '<i>x</i>',
                   rtf: '{\\rtf1 x}', image});
  expect(clipboard.readText(), 'https://example.test/', 'text');
  expect(clipboard.readBookmark(), {title: 'Example', url: 'https://example.test/'}, 'bookmark');
  expect(clipboard.readHTML(), '<i>x</i>', 'markup');
  expect(clipboard.readRTF(), '{\\rtf1 x}', 'rich text');
  expect(clipboard.readImage().getSize(), {width: 2, height: 2}, 'image');
  expect(clipboard.availableFormats().sort(),
         ['image/png', 'text/html', 'text/plain', 'text/rtf', 'Kiln Bookmark'].sort(), 'formats');
  clipboard.clear();
  clipboard.write({bookmark: 'Only a title'});
  expect(clipboard.readBookmark(), {title: '', url: ''}, 'a bookmark needs the text');
  clipboard.write({text: 7, bookmark: 'B', html: '<p>kept</p>'});
  expect(clipboard.readText(), '', 'a number is no text');
  expect(clipboard.readBookmark().title, '', 'and takes the bookmark with it');
  expect(clipboard.readHTML(), '<p>kept</p>', 'other keys still written');
  clipboard.write({image: null, text: 't'}, 'selection');
  expect(clipboard.readText('selection'), 't', 'into the selection');
  throwsKind(() => clipboard.write('text'), 'TypeError', 'not an object');
});

check('images', () => {
  const image = images.createFromBuffer(Buffer.alloc(3 * 2 * 4, 0x80), {width: 3, height: 2});
  clipboard.writeImage(image);
  const back = clipboard.readImage();
  expect(back.getSize(), {width: 3, height: 2}, 'size');
  expect(back.toBitmap().equals(image.toBitmap()), true, 'pixels');
  clipboard.clear();
  clipboard.writeImage(null);
  expect(clipboard.readImage().isEmpty(), true, 'null writes no image');
  throwsKind(() => clipboard.writeImage(undefined), 'TypeError', 'undefined');
  throwsKind(() => clipboard.writeImage('/no/such/image.png'), 'TypeError', 'unloadable path');
});

check('buffers under a custom format name', () => {
  const bytes = Buffer.from([0, 1, 2, 255, 0]);
  clipboard.writeBuffer('application/x-kiln-test', bytes);
  expect(clipboard.has('application/x-kiln-test'), true, 'has');
  expect(clipboard.readBuffer('application/x-kiln-test').equals(bytes), true, 'buffer');
  expect(clipboard.read('application/x-kiln-test').length, bytes.length, 'as text');
  expect(clipboard.availableFormats(), ['application/x-kiln-test'], 'formats');
  clipboard.writeBuffer('application/x-empty', Buffer.alloc(0));
  expect(clipboard.has('application/x-empty'), true, 'a zero-length item');
  expect(clipboard.readBuffer('application/x-empty').length, 0, 'empty buffer');
  const error = throwsKind(() => clipboard.writeBuffer('x', 'not a buffer'), 'Error', 'string');
  expect(error.message.length, 28, 'message length');
  expect(clipboard.has('application/x-empty'), true, 'the refused call wrote nothing');
  throwsKind(() => clipboard.writeBuffer('x'), 'TypeError', 'missing value');
});

check('find text and wrong arguments', () => {
  expect(clipboard.readFindText(), '', 'always empty');
  clipboard.writeFindText('anything');
  throwsKind(() => clipboard.writeFindText(), 'TypeError', 'no argument');
  throwsKind(() => clipboard.writeText(5), 'TypeError', 'number as text');
  throwsKind(() => clipboard.has(), 'TypeError', 'no format name');
  throwsKind(() => clipboard.writeRTF({}), 'TypeError', 'object as rich text');
});

if (failures > 0) {
  console.log(`${failures} clipboard checks failed`);
  process.exitCode = 1;
} else {
  console.log('all clipboard checks passed');
}

// Run as an application, the main loop goes on until the application ends: it ends once ready,
// with the exit code the checks set.
if (process.type === 'primary') {
  const { app } = process._linkedBinding('application');
  app.on('ready', () => app.exit(process.exitCode || 0));
}
