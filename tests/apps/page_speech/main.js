// A page's speech and settings requests, answered by the main process's filters of its page
// process: the page lists the voices, speaks a text and hears each event (a sentence event, a word
// event at the first character of every word, one end; on a desktop without a voice, none listed
// and one error), asks for the default print settings and for a named
// printer's while it waits, and reports what it got over its channel.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));

const speakingPage = `<html><head><title>speech</title></head><body><script>
const refusal = (run) => {
  try { run(); return 'none'; } catch (error) { return error.constructor.name; }
};
const settings = pageChannel.printSettings();
const named = pageChannel.printSettings('Office printer');
pageChannel.post('settings', settings, named === null ? null : named.cookie,
                 refusal(() => pageChannel.printSettings(7)));
pageChannel.post('refused', refusal(() => pageChannel.speech.speak(5)),
                 refusal(() => pageChannel.speech.speak('x', {}, 'not a function')),
                 refusal(() => pageChannel.speech.getVoices()));
pageChannel.speech.getVoices((voices) => {
  const heard = [];
  const text = 'Hello brave new world';
  const id = pageChannel.speech.speak(text, { lang: 'en-US', rate: 2 }, (kind, index) => {
    heard.push(kind === 'word' ? kind + ' ' + text.slice(index).split(' ')[0] : kind);
    if (kind === 'end' || kind === 'error') pageChannel.post('spoken', id, voices, heard);
  });
});
</script></body></html>`;

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(speakingPage);
});

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const view = create({});
    view.on('settings', (event, settings, namedCookie, badPrinter) => {
      print({
        settings: settings !== null,
        cookie: settings !== null && settings.cookie !== 0,
        pageSize: settings !== null && settings.pageSize.width > 0 && settings.pageSize.height > 0,
        area: settings !== null && settings.printableArea.width > 0,
        named: namedCookie !== null,
        badPrinter,
      });
    });
    view.on('refused', (event, ...refusals) => print({ refusals }));
    view.on('spoken', (event, id, voices, heard) => {
      print({ id, voices, heard });
      server.close();
      app.quit();
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/`);
  });
});
