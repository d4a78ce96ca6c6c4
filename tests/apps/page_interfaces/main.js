// A running page, with the script runtime and without it, checks the window's interfaces: each
// check prints its name and answer, so a failing one shows which.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

const page = `<body><script>
const checks = {
  element: () => document.body instanceof HTMLElement || document.body instanceof Element,
  document: () => document instanceof Document,
  text: () => document.createTextNode('x') instanceof Text,
  nodeConstant: () => typeof Node.ELEMENT_NODE === 'number',
  engineError: () => {
    try { document.createElement('1'); } catch (e) {
      return e instanceof DOMException && e.name === 'InvalidCharacterError';
    }
    return false;
  },
  newNode: () => { try { new Node(); } catch (e) { return e instanceof TypeError; } return false; },
  progressEvent: () => {
    const event = new ProgressEvent('x', { loaded: 1, total: 2 });
    return event instanceof ProgressEvent && event instanceof Event && event.loaded === 1 &&
        event.total === 2;
  },
  // Names the runtime also defines, with getters of its own, are the window's objects.
  ownInterfaces: () => ['Blob', 'DOMException', 'MessageChannel', 'MessageEvent', 'MessagePort',
    'Performance'].every((name) => {
    const property = Object.getOwnPropertyDescriptor(window, name);
    return property !== undefined && typeof property.value === 'function' && !property.get;
  }),
  messagePort: () => new MessageChannel().port1 instanceof EventTarget,
  // An element's inline style and its computed style are one interface's declarations.
  styleDeclarations: () => {
    const inline = document.body.style;
    const computed = getComputedStyle(document.body);
    return inline instanceof CSSStyleDeclaration && computed instanceof CSSStyleDeclaration &&
        Object.getPrototypeOf(inline) === Object.getPrototypeOf(computed);
  },
  // A computed value every property has, this one among the last to get it.
  threshold: () => {
    document.body.style.shapeImageThreshold = '0.25';
    return getComputedStyle(document.body).shapeImageThreshold === '0.25';
  },
  nodeLists: () => document.body.childNodes instanceof NodeList &&
      document.querySelectorAll('script') instanceof NodeList,
  // Base64 between binary strings and text, refusing what is not one or the other.
  base64: () => btoa('hi\u00ff') === 'aGn/' && atob(' aGn/ ') === 'hi\u00ff' &&
      atob('YQ') === 'a' && ['\u0100', 'Y'].every((text, i) => {
        try { (i === 0 ? btoa : atob)(text); } catch (e) { return e.name === 'InvalidCharacterError'; }
        return false;
      }),
  // Text to UTF-8 bytes and back, in chunks, with labels, marks and refusals.
  textCoding: () => {
    const encoder = new TextEncoder();
    const bytes = encoder.encode('h\u00e9\u{1F600}');
    const into = new Uint8Array(5);
    const { read, written } = encoder.encodeInto('a\u{1F600}', into);
    const decoder = new TextDecoder();
    const streamed = decoder.decode(new Uint8Array([0xef, 0xbb, 0xbf, 0x68, 0xe2]), { stream: true }) +
        decoder.decode(new Uint8Array([0x82, 0xac]).buffer);
    const latin = new TextDecoder(' Latin1 ');
    const refusals = [() => new TextDecoder('no-such-label'), () => TextDecoder(),
      () => new TextDecoder('utf-8', { fatal: true }).decode(new Uint8Array([0xff])),
      () => decoder.decode('text')].map((make) => {
      try { make(); } catch (e) { return e.constructor.name; }
      return 'none';
    });
    return bytes instanceof Uint8Array && bytes.join() === '104,195,169,240,159,152,128' &&
        encoder.encoding === 'utf-8' && read === 3 && written === 5 && into[0] === 97 &&
        streamed === 'h\u20ac' && latin.encoding === 'windows-1252' &&
        latin.decode(new Uint8Array([0x80])) === '\u20ac' && decoder.fatal === false &&
        decoder.ignoreBOM === false && new TextDecoder().decode() === '' &&
        refusals.join() === 'RangeError,TypeError,TypeError,TypeError';
  },
  // A details reflects open; a click on its first summary opens and closes it, a click on a
  // later summary does nothing; a summary's interface is HTMLElement itself.
  disclosure: () => {
    const details = document.createElement('details');
    details.innerHTML = '<summary>a</summary><summary>b</summary>text';
    const [first, second] = details.querySelectorAll('summary');
    const closed = details instanceof HTMLDetailsElement && details.open === false;
    details.open = 1;
    const reflected = details.getAttribute('open') === '';
    first.click();
    const clickedShut = !details.open;
    second.click();
    return closed && reflected && clickedShut && !details.open &&
        first.constructor === HTMLElement;
  },
};
const answers = Object.entries(checks).map(([name, check]) => name + ':' + check());
// A queued microtask runs after this script and before the next task, in order with promises'.
const order = [];
queueMicrotask(() => order.push('first'));
Promise.resolve().then(() => order.push('second'));
order.push('script');
// Two changes of open in one task give one toggle event, in a later task.
const toggles = [];
const shown = document.createElement('details');
document.body.appendChild(shown);
shown.addEventListener('toggle', (event) => toggles.push(event.bubbles + '/' + shown.open));
shown.open = true;
shown.removeAttribute('open');
shown.open = true;
toggles.push('set');
setTimeout(() => {
  answers.push('microtasks:' + order.join(','));
  setTimeout(() => {
    answers.push('toggles:' + toggles.join(','));
    console.log(answers.join(' '));
  }, 50);
});
</script>`;

const views = [{ name: 'runtime', options: {} }, { name: 'sandboxed', options: { sandbox: true } }];
const kept = [];
const next = () => {
  const entry = views.shift();
  if (!entry) {
    app.quit();
    return;
  }
  const view = create(entry.options);
  kept.push(view);
  view.once('page-log-report', (event, level, text) => {
    console.log(entry.name + ' ' + text);
    next();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
};
app.on('ready', next);
