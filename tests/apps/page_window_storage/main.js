// A page on a loopback server stores items, navigates to a second page of its origin that reads
// them back, and a data: page (an opaque origin) is refused storage. The first page also checks
// crypto and the interfaces of elements that reflect attributes; each check prints its answer.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

const first = `<head><meta http-equiv="default-style" content="Second">
<style title="First">#styled { width: 1px; }</style><style title="Second">#styled { width: 2px; }</style>
</head><body><div id=styled></div><q id=q cite="quoted.html"></q><pre id=pre width=" 40px"></pre><script>
const checks = {
  storage: () => localStorage instanceof Storage && localStorage === window.localStorage &&
      sessionStorage instanceof Storage && localStorage !== sessionStorage,
  items: () => {
    localStorage.clear();
    localStorage.setItem('kept', 1);
    localStorage.named = 'by name';
    sessionStorage.setItem('session', 'yes');
    return localStorage.getItem('kept') === '1' && localStorage.length === 2 &&
        localStorage.getItem('missing') === null && localStorage.named === 'by name' &&
        Object.keys(localStorage).sort().join() === 'kept,named';
  },
  methodsWin: () => {
    localStorage.setItem('getItem', 'x');
    const method = typeof localStorage.getItem === 'function';
    localStorage.removeItem('getItem');
    return method && localStorage.getItem('getItem') === null;
  },
  removal: () => { delete localStorage.named; return localStorage.length === 1; },
  quota: () => {
    try { localStorage.setItem('big', 'x'.repeat(6 * 1024 * 1024)); } catch (e) {
      return e instanceof DOMException && e.name === 'QuotaExceededError' &&
          localStorage.getItem('big') === null;
    }
    return false;
  },
  random: () => {
    const bytes = new Uint32Array(8);
    return crypto instanceof Crypto && crypto.getRandomValues(bytes) === bytes &&
        bytes.some((value) => value !== 0);
  },
  randomRefusals: () => ['Float64Array', 'big'].every((kind) => {
    try {
      crypto.getRandomValues(kind === 'big' ? new Uint8Array(65537) : new Float64Array(2));
    } catch (e) {
      return e.name === (kind === 'big' ? 'QuotaExceededError' : 'TypeMismatchError');
    }
    return false;
  }),
  uuid: () => /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/.test(
      crypto.randomUUID()) && crypto.randomUUID() !== crypto.randomUUID(),
  interfaces: () => [['div', 'HTMLDivElement'], ['span', 'HTMLSpanElement'],
    ['p', 'HTMLParagraphElement'], ['h2', 'HTMLHeadingElement'], ['pre', 'HTMLPreElement'],
    ['blockquote', 'HTMLQuoteElement'], ['del', 'HTMLModElement'], ['meta', 'HTMLMetaElement'],
    ['dl', 'HTMLDListElement'], ['time', 'HTMLTimeElement'], ['br', 'HTMLBRElement'],
    ['multicol', 'HTMLUnknownElement'], ['section', 'HTMLElement']].every(([tag, name]) => {
    const element = document.createElement(tag);
    return typeof window[name] === 'function' && element instanceof window[name] &&
        element instanceof HTMLElement && element.constructor === window[name];
  }),
  // The default-style pragma names the preferred set, over the first titled sheet's.
  defaultStyle: () => getComputedStyle(document.getElementById('styled')).width === '2px',
  hashEvent: () => {
    const event = new HashChangeEvent('hashchange', { oldURL: 'a', newURL: 'b', bubbles: true });
    return event instanceof Event && event.oldURL === 'a' && event.newURL === 'b' &&
        event.bubbles && new HashChangeEvent('x').oldURL === '' &&
        document.createEvent('HashChangeEvent') instanceof HashChangeEvent;
  },
  // An area is a hyperlink: its href resolves, and it matches :link.
  area: () => {
    const area = document.createElement('area');
    area.href = 'next.html';
    area.shape = 'circle';
    document.body.appendChild(area);
    return area instanceof HTMLAreaElement && area.href === new URL('next.html', location.href).href &&
        String(area) === area.href && area.matches(':link') && area.getAttribute('shape') === 'circle';
  },
  reflection: () => {
    const div = document.createElement('div');
    div.align = 'center';
    const list = document.createElement('dl');
    list.compact = true;
    const meta = document.createElement('meta');
    meta.httpEquiv = 'refresh';
    return div.getAttribute('align') === 'center' && list.hasAttribute('compact') &&
        meta.getAttribute('http-equiv') === 'refresh' && document.getElementById('pre').width === 40 &&
        document.getElementById('q').cite === new URL('quoted.html', location.href).href;
  },
};
const answers = Object.entries(checks).map(([name, check]) => {
  try { return name + ':' + check(); } catch (e) { return name + ':' + e; }
});
// A fragment change gives the window a HashChangeEvent with the URLs before and after.
addEventListener('hashchange', (event) => {
  answers.push('hashchange:' + (event instanceof HashChangeEvent &&
      event.oldURL === location.href.replace('#moved', '') && event.newURL === location.href));
  pageChannel.post('first', answers.join(' '));
  location.href = '/second';
});
location.hash = 'moved';
</script>`;

const second = `<body><script>
pageChannel.post('second', 'kept:' + localStorage.getItem('kept') + ' session:' +
    sessionStorage.getItem('session') + ' length:' + localStorage.length);
</script>`;

const opaque = `<body><script>
let answer = 'none';
try { localStorage.length; } catch (e) { answer = e.name; }
pageChannel.post('opaque', answer);
</script>`;

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(request.url === '/second' ? second : first);
});

app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const view = create({});
    view.once('first', (event, text) => console.log('first ' + text));
    view.once('second', (event, text) => {
      console.log('second ' + text);
      view.once('opaque', (event2, answer) => {
        console.log('opaque ' + answer);
        server.close();
        app.quit();
      });
      view.navigate('data:text/html,' + encodeURIComponent(opaque));
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/first`);
  });
});
