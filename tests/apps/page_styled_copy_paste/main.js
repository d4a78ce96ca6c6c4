// Copy and paste of styled editable content on a live page: part of a paragraph with a bold word
// and a coloured span is selected by script, copied with the view's copy command (the clipboard
// gets the styled markup of the range) and pasted with its paste command into another editable
// element, where the bold word is still bold and the colour still there.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const clipboard = process._linkedBinding('clipboard');
const print = (record) => console.log(JSON.stringify(record));

const page = `<html><head><title>styled copy</title></head><body>
<div id=source contenteditable><p>Say <b>very</b> <span style="color: rgb(0, 128, 0)">green</span> things</p></div>
<div id=target contenteditable>[]</div>
<script>pageChannel.on('settle', (event, n) => pageChannel.post('settled', n));
pageChannel.on('select', () => {
  const p = document.querySelector('#source p');
  // From inside "Say " to inside "green".
  getSelection().setBaseAndExtent(p.firstChild, 2, p.querySelector('span').firstChild, 3);
  pageChannel.post('selected', getSelection().toString());
});
pageChannel.on('caret', () => {
  const target = document.getElementById('target');
  target.focus();
  getSelection().collapse(target.firstChild, 1);
  pageChannel.post('placed');
});
pageChannel.on('report', () => {
  const target = document.getElementById('target');
  const bold = target.querySelector('b');
  const green = [...target.querySelectorAll('*')].find((e) => e.textContent === 'gre');
  // Spaces at the edges of copied text come as no-break spaces (shown as _), so they stay.
  pageChannel.post('reported', target.textContent.replace(/\u00a0/g, '_'), bold ? bold.textContent : 'no bold',
                   bold ? getComputedStyle(bold).fontWeight : '',
                   green ? getComputedStyle(green).color : 'no colour');
});
pageChannel.post('ready')</script>
</body></html>`;

app.on('ready', () => {
  const view = create({});
  // The copy reaches the clipboard through the main process after the command: two round trips
  // to the page let everything it sent before them arrive.
  const settle = (then) => {
    view.once('settled', () => {
      view.once('settled', then);
      view.relay(false, 'settle', [2]);
    });
    view.relay(false, 'settle', [1]);
  };
  view.once('ready', () => {
    view.once('selected', (event, text) => {
      view.copy();
      settle(() => {
        const html = clipboard.readHTML();
        print({
          selected: text,
          copiedText: clipboard.readText(),
          markupKeepsBold: /<b>very<\/b>/.test(html),
          markupKeepsColour: /color: rgb\(0, 128, 0\)/.test(html),
          // The paragraph around the range comes with its computed look.
          paragraphStyled: /<p style="[^"]*font-size: /.test(html),
        });
        view.once('placed', () => {
          view.paste();
          view.once('reported', (e, content, bold, weight, colour) => {
            print({ pasted: content, bold, weight, colour });
            app.quit();
          });
          view.relay(false, 'report', []);
        });
        view.relay(false, 'caret', []);
      });
    });
    view.relay(false, 'select', []);
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
