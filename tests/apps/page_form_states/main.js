// A running page asks which of its controls match the form-state selectors and which objects
// document.applets lists, and logs one line of answers; each answer carries its name. Once the
// page has been drawn, script makes a check box indeterminate, checks a radio group's first
// button, renames a radio button into that group, gives a progress bar a value and puts a new
// default button in a form, then takes it out and clears the box again: the computed colours
// follow each change. Then a required select without a value reports itself (and takes the
// focus), and the window's own handlers are found on the body and frameset only.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

const page = `<style>:default { color: rgb(0, 128, 0) } :indeterminate { color: rgb(255, 0, 0) }</style>
<form id="f">
<input id="box" type="checkbox" checked><input id="plain" type="checkbox">
<input id="r1" type="radio" name="g"><input id="r2" type="radio" name="g">
<input id="s1" type="radio" name="h" checked><input id="s2" type="radio" name="h">
<select id="sel"><option id="o1">a</option><option id="o2" selected>b</option></select>
<button id="b1">one</button><button id="b2">two</button><input id="b3" type="submit">
<input id="late" type="checkbox"><input id="q1" type="radio" name="k"><input id="q2" type="radio" name="k">
<input id="moved" type="radio" name="z">
</form>
<form id="g"><input id="t1"><button id="g1">late</button></form>
<select id="need" required><option value="">none</option><option id="one" selected>one</option></select>
<button id="loose">no form</button>
<progress id="p1"></progress><progress id="p2" value="0.5"></progress><progress id="p3"></progress>
<object id="plug" type="application/x-java-applet"></object>
<object id="nested"><param name="type" value="application/x-java-applet"></object>
<object id="movie" type="video/mp4"></object>
<script>
const $ = (id) => document.getElementById(id);
const answers = [];
const note = (name, value) => answers.push(name + '=' + JSON.stringify(value));
const idsOf = (list) => {
  const out = [];
  for (let i = 0; i < list.length; ++i) out.push(list[i].id);
  return out.join(',');
};
const ids = (selector) => idsOf(document.querySelectorAll(selector));

note('default', ids(':default'));
note('indeterminate', ids(':indeterminate'));
// Checking clears the group's indeterminate state; unchecking the markup-checked box keeps it
// :default; script's indeterminate flag makes a check box match until it is cleared.
$('r1').checked = true;
$('box').checked = false;
$('plain').indeterminate = true;
note('afterScript', ids(':default') + '|' + ids(':indeterminate'));
// Choosing another option leaves :default with the one the markup selected.
$('sel').value = 'a';
note('optionDefault', $('o2').matches(':default') + ':' + $('o1').matches(':default'));
// The default button moves when the first one leaves the form.
$('b1').remove();
note('nextDefault', ids('button:default, input:default[type=submit]'));
note('colours', getComputedStyle($('s1')).color + '|' + getComputedStyle($('p1')).color);
note('applets', idsOf(document.applets));
// The page restyles when the states change after it has been drawn.
const watched = ['late', 'q2', 'moved', 'p3', 'g1'];
const colours = () => watched.map((id) => getComputedStyle($(id)).color).join('/');
window.addEventListener('load', () => setTimeout(() => {
  const before = colours();
  $('late').indeterminate = true;
  $('q1').checked = true;
  $('moved').name = 'k';
  $('p3').value = 0.25;
  const first = document.createElement('button');
  $('g').insertBefore(first, $('g1'));
  const changed = colours() + ':' + getComputedStyle(first).color;
  first.remove();
  $('late').indeterminate = false;
  note('restyle', before + ' -> ' + changed + ' -> ' + colours());
  // A select that must have a value: its validity, and reportValidity giving it the focus; its
  // selected options follow the selectedness, not the markup's attribute.
  const need = $('need');
  need.value = '';
  let invalidEvents = 0;
  need.addEventListener('invalid', () => ++invalidEvents);
  note('selectValidity', [need.validity instanceof ValidityState, need.validity.valueMissing,
    need.reportValidity(), invalidEvents, document.activeElement === need,
    need.selectedOptions.length + ':' + need.selectedOptions[0].text,
    $('g1').validity.valid].join());
  // The window's own handlers are the body's and the frameset's, not every element's.
  const f = () => 1;
  const set = document.createElement('frameset');
  set.onhashchange = f;
  note('windowHandlers', ['onhashchange' in $('g1'), 'onhashchange' in document.body,
    window.onhashchange === f, document.body.onhashchange === f].join());
  console.log(answers.join(' '));
}));
</script>`;

app.on('ready', () => {
  const view = create({});
  view.on('page-log-report', (event, level, text) => {
    console.log(text);
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
  globalThis.keptView = view;
});
