// Page views from script: a view made from options gets id 1, is found by id and listed; loads of
// a loopback page report start, commit, title and finish in order; an empty or unparsable address
// fails with -300 and no exception; back, forward and an offset walk the history; bad arguments
// are refused with the argument error; a hand-made object throws the holder error. A view's own
// user agent reaches its page's requests (the document and its frames) in place of the
// partition's; a text that is no safe header value is not sent. A sandboxed view keeps its page
// process for a load of the same site and gets a new one for another site; history moves keep it.
'use strict';
const fs = require('fs');
const http = require('http');
const { app } = process._linkedBinding('application');
const { fromPartition } = process._linkedBinding('partition');
const { PageContent, create, fromId, listLivePageViews } = process._linkedBinding('page_view');
const print = (record) => console.log(JSON.stringify(record));
const refusal = (run) => {
  try {
    run();
    return 'none';
  } catch (error) {
    return `${error.constructor.name}: ${error.message}`;
  }
};

// A page that talks over its channel: a plain message with arguments, a waiting one answered by
// the main script's listener, one named like a view event, then the answer it got.
const channelPage = `<html><head><title>channel</title></head><body><script>
pageChannel.post('hello', 1, 'two', {three: [3]});
pageChannel.post('load-finished', 'fake');
const answer = pageChannel.postSync('ask', 'question');
let refused = 'answered';
try { pageChannel.postSync('title-changed', 'fake'); } catch (error) { refused = error.message; }
pageChannel.post('answered', answer, refused);
</script></body></html>`;


// The user agent each path was asked for with, and whether a header was slipped in beside it.
const agents = {};
const server = http.createServer((request, response) => {
  const page = request.url.slice(1) || 'root';
  agents[page] = { agent: request.headers['user-agent'], slipped: 'x-slipped' in request.headers };
  response.writeHead(200, { 'Content-Type': 'text/html' });
  if (page === 'channel') return response.end(channelPage);
  if (page.startsWith('agent-page')) {
    return response.end(`<html><head><title>agent</title></head><body>` +
                        `<iframe src="/agent-frame${page.slice(10)}"></iframe></body></html>`);
  }
  response.end(`<html><head><title>page ${page}</title></head><body>${page}</body></html>`);
});

// Loads `url` in `view`, gathering the events up to the finish or the failure.
function load(view, url) {
  return new Promise((resolve) => {
    const seen = [];
    const names = ['load-started', 'load-committed', 'title-changed', 'load-finished', 'loading-error'];
    const listeners = names.map((name) => {
      const listener = (event, ...payload) => {
        seen.push([name, ...payload]);
        if (name === 'load-finished' || name === 'loading-error') {
          names.forEach((n, i) => view.removeListener(n, listeners[i]));
          resolve(seen);
        }
      };
      view.on(name, listener);
      return listener;
    });
    if (typeof url === 'function') url(); else view.navigate(url);
  });
}

app.on('ready', () => {
  server.listen(0, '127.0.0.1', async () => {
    const base = `http://127.0.0.1:${server.address().port}/`;
    print({ before: listLivePageViews().length, none: fromId(0) });
    const view = create({ partition: 'pages', subview: false });
    print({ id: view.id, found: fromId(view.id) === view, listed: listLivePageViews().length,
            unknown: fromId(99), sessionSame: view.session === fromPartition('pages') });

    const first = await load(view, base + 'one');
    print({ first: first.map((step) => step[0]), title: view.getTitle(),
            address: view.address() === base + 'one' });
    await load(view, base + 'two');
    await load(view, base + 'three');
    const back = await load(view, () => view.retreat());
    const forward = await load(view, () => view.goForwards());
    const jump = await load(view, () => view.historyJump(-2));
    print({ back: back.at(-1)[1].slice(base.length), forward: forward.at(-1)[1].slice(base.length),
            jump: jump.at(-1)[1].slice(base.length), title: view.getTitle() });

    for (const bad of ['', 'not a url']) {
      let failure = null;
      view.once('loading-error', (event, code, text, url, main) => { failure = { code, url, main }; });
      const thrown = refusal(() => view.navigate(bad));
      print({ bad, failure, thrown });
    }

    print({
      equalSelf: view.equal(view),
      processKnown: view.getProcessId() > 0 && view.getOSProcessId() > 0,
      identity: view.getId() === view.getProcessId() * 2 ** 32 + (view.getId() % 2 ** 32),
      plainObject: refusal(() => view.equal({})),
      badOffset: refusal(() => view.historyJump(1.5)),
      badCreate: refusal(() => create(7)),
      badFind: refusal(() => fromId('x')),
      shell: refusal(() => new PageContent().address()),
    });
    const channel = create({});
    const heard = [];
    channel.on('hello', (event, ...args) => heard.push(['hello', event.sender === channel, ...args]));
    channel.on('ask', (event, ...args) => {
      heard.push(['ask', ...args]);
      heard.push(['replied', event.sendReply('yes'), event.sendReply('again')]);
    });
    const answered = new Promise((resolve) => channel.on('answered', (event, ...args) => resolve(args)));
    const steps = await load(channel, base + 'channel');
    print({ channelLoad: steps.map((step) => step[0]), otherId: channel.id,
            listed: listLivePageViews().length, equal: view.equal(channel) });
    print({ heard, answered: await answered });

    const agentView = create({});
    const partitionAgent = agentView.getUserAgent();
    const agentCases = [
      ['partition', null],
      ['own', 'kiln view agent/1'],
      ['slipped', 'kiln view agent/2\r\nX-Slipped: 1'],
    ];
    for (const [name, text] of agentCases) {
      if (text !== null) agentView.setUserAgent(text);
      await load(agentView, base + 'agent-page-' + name);
      const seen = [agents['agent-page-' + name], agents['agent-frame-' + name]];
      print({ agent: name, kept: agentView.getUserAgent() === (text ?? partitionAgent),
              seen: seen.map((record) => record === undefined ? 'missing' :
                record.slipped ? 'slipped' :
                record.agent === partitionAgent ? 'partition' : record.agent) });
    }

    // The view's preferences are the page's before its process starts.
    // (A sandboxed page has no runtime to ask: its process's command line is read from here.)
    const preferred = create({ sandbox: true, backgroundColor: '#102030' });
    await load(preferred, base + 'switches');
    const argv = fs.readFileSync(`/proc/${preferred.getOSProcessId()}/cmdline`, 'latin1')
      .split('\0');
    print({ switches: argv.filter((a) => /^--(enable-sandbox|no-sandbox|background-color)/.test(a)) });

    // A sandboxed view keeps its page process within a site; another site gets a new one.
    const started = preferred.getOSProcessId();
    await load(preferred, base + 'one');
    const sameSite = preferred.getOSProcessId();
    await load(preferred, base.replace('127.0.0.1', 'localhost') + 'two');
    print({ sameSiteKeeps: sameSite === started,
            otherSiteMoves: preferred.getOSProcessId() !== sameSite && preferred.getOSProcessId() > 0 });

    // A history move stays in the page's process, also back into another site; a move with
    // nowhere to go leaves the next load to decide for itself.
    const moved = preferred.getOSProcessId();
    await load(preferred, () => preferred.retreat());
    const backKeeps = preferred.getOSProcessId() === moved && preferred.address().includes('127.0.0.1');
    preferred.historyJump(5);
    await load(preferred, base.replace('127.0.0.1', 'localhost') + 'three');
    print({ backKeeps, nowhereThenOtherSiteMoves: preferred.getOSProcessId() !== moved });
    server.close();
    app.quit();
  });
});
