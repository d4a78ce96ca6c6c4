// A page served by a loopback server focuses its textarea and says it is ready; the window's
// caption then changes, and the desktop scenario types "hixy" into the textarea, whose maxlength
// keeps the first three. The page then exercises its forms and posts what it saw; submitting the valid GET form loads the server's
// second page, which posts its location.search and submits with its image button; the third
// page posts the query that gave. Each post is printed as one JSON line; the application quits
// once the third page spoke.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { DesktopWindow } = process._linkedBinding('desktop_window');
const { PageViewContainer } = process._linkedBinding('page_view_container');

const first = `<!doctype html><body>
<textarea id="typed" required maxlength="3"></textarea>
<form id="invalid" action="/never"><input name="who" required><button id="go">Go</button></form>
<form id="resettable"><textarea id="area" name="a">default text</textarea>
<button id="undo" type="reset">Reset</button></form>
<form id="valid" action="/second"><input name="q" value="a b&c">
<textarea name="note">line one
line two</textarea><button id="send" name="via" value="button">Send</button></form>
<form id="named" onsubmit="return false"><input id="who" name="person"><img name="logo" alt="">
<img name="pair" alt=""><img name="pair" alt=""><object name="thing"></object>
<input type="image" name="pic"><button id="after" name="b">B</button></form>
<script>
const $ = (id) => document.getElementById(id);
const typed = $('typed');
let inputs = 0;
typed.addEventListener('input', () => ++inputs);
typed.focus();
const seen = { textAreaClass: typed instanceof HTMLTextAreaElement,
               missingBefore: typed.validity.valueMissing };
function rest() {
seen.typedValue = typed.value;
seen.inputEvents = inputs;
seen.missingAfter = typed.validity.valueMissing;

let invalidEvents = 0;
let submitEvents = 0;
$('invalid').querySelector('input').addEventListener('invalid', () => ++invalidEvents);
$('invalid').addEventListener('submit', () => ++submitEvents);
$('go').click();
seen.invalidEvents = invalidEvents;
seen.submitEventsWhenInvalid = submitEvents;

const area = $('area');
area.value = 'changed';
let resets = 0;
$('resettable').addEventListener('reset', () => ++resets);
$('undo').click();
seen.resetEvents = resets;
seen.afterReset = area.value;

// form.elements by id and name, never an image; the form's own named access finds images too,
// and a name that found a control keeps finding it after the control is renamed.
const named = $('named');
const who = $('who');
seen.elementsLength = named.elements.length;
seen.elementsById = named.elements.who === who;
seen.elementsByName = named.elements.person === who;
seen.elementsImage = named.elements.logo === undefined && named.elements.namedItem('logo') === null;
seen.formImage = named.logo instanceof HTMLImageElement;
seen.formImagePair = named.pair instanceof RadioNodeList && named.pair.length === 2;
seen.formPerson = named.person === who;
who.name = 'other';
who.id = 'renamed';
seen.pastName = named.person === who && named.elements.person === undefined;
seen.newName = named.other === who && named.elements.renamed === who;
seen.objectListed = named.elements[1] instanceof HTMLObjectElement && named.elements[2] === $('after');
pageChannel.post('seen', JSON.stringify(seen));
$('send').click();
}
// The desktop types "hixy" once the page said it is ready (the fourth key finds no room under
// maxlength); its release starts the rest.
typed.addEventListener('keyup', (event) => { if (event.key === 'y') setTimeout(rest, 0); });
pageChannel.post('ready');
</script></body>`;

// The second page reports its query, then clicks its image button once the image has loaded,
// 7 pixels right of and 5 below the image's corner; the third page reports the query that gave.
const png = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAB4AAAAUCAYAAACaq43EAAAAJElEQVR4nO3NoQEA' +
            'AAjAoP3/tJ5hkECmqbmQWCwWi8Vi8Z94AQyxq40cX+LcAAAAAElFTkSuQmCC';
const second = `<!doctype html><body style="margin: 0">
<form action="/third"><input type="image" id="pic" name="b" value="unsent" alt="Pick" src="${png}"></form>
<script>
pageChannel.post('seen', JSON.stringify({ path: location.pathname, search: location.search }));
const pic = document.getElementById('pic');
pic.addEventListener('load', () => {
  const box = pic.getBoundingClientRect();
  pageChannel.post('seen', JSON.stringify({ imageBox: [box.width, box.height] }));
  pic.dispatchEvent(new MouseEvent('click', { bubbles: true, clientX: box.left + 7, clientY: box.top + 5 }));
});
</script></body>`;
const third = `<!doctype html><script>
pageChannel.post('seen', JSON.stringify({ path: location.pathname, search: location.search }));
</script>`;

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  const url = request.url;
  response.end(url.startsWith('/second') ? second : url.startsWith('/third') ? third : first);
});

const kept = [];
app.on('ready', () => {
  server.listen(0, '127.0.0.1', () => {
    const window = new DesktopWindow({ initialWidth: 600, initialHeight: 400 });
    const container = new PageViewContainer();
    container.setPlacement({ x: 0, y: 0, width: 600, height: 400 });
    window.setAttachedView(container);
    window.reveal();
    const view = container.pageView;
    kept.push(window, container, view);
    view.once('ready', () => window.setCaption('Form submission ready'));
    view.on('seen', (event, seen) => {
      console.log(seen);
      if (JSON.parse(seen).path === '/third') {
        server.close();
        app.quit();
      }
    });
    view.navigate(`http://127.0.0.1:${server.address().port}/`);
  });
});
