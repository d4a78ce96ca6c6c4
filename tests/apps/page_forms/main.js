// A running page exercises its form controls from a script and logs one line of answers; each
// answer carries its name, so a failing one shows which.
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

const page = `<body><form id="f">
<input id="n" type="number" min="-100" max="10" step="3" value="3">
<label for="req">Name</label><input id="req" name="who" required>
<input type="radio" name="colour" value="red" checked>
<input type="radio" name="colour" value="blue">
<input id="mail" type="email" value="not an address">
<input id="file" type="file">
</form>
<input id="outside" form="f" name="extra">
<table><form id="tf"><tr><td><input id="cell"></td></tr></form></table>
<input id="shown" value="Ada" style="display:block"><input id="blank" style="display:block">
<input id="code" pattern="[A-Z]{3}" title="Three capitals" value="ab">
<input id="broken" pattern="a)|(b" value="zzz">
<input id="site" type="url" value=" a.test/page ">
<label id="around"><input id="hid" type="hidden"><input id="vis"></label>
<div id="d"></div><span id="s"></span><p id="p"></p><a id="a"></a>
<script>
const $ = (id) => document.getElementById(id);
const form = $('f');
const n = $('n');
const answers = [];
const note = (name, value) => answers.push(name + '=' + JSON.stringify(value));

note('inputClass', n instanceof HTMLInputElement);
note('formClass', form instanceof HTMLFormElement);
note('made', document.createElement('input') instanceof HTMLInputElement);
note('type', n.type);
n.stepUp();
note('stepUp', n.value);
n.stepDown(2);
note('stepDown', n.value);
n.stepUp(100);
note('clampedToMax', n.value);
n.value = 'abc';
note('sanitised', n.value);
try { $('req').stepUp(); note('textStep', 'no error'); } catch (e) { note('textStep', e.name); }

const req = $('req');
note('missingBefore', req.validity.valueMissing);
let invalidEvents = 0;
req.addEventListener('invalid', () => ++invalidEvents);
note('checkBefore', req.checkValidity());
note('messageBefore', req.validationMessage.length > 0);
req.value = 'Ada';
note('missingAfter', req.validity.valueMissing);
note('validAfter', req.validity.valid);
note('checkAfter', req.checkValidity());
note('invalidEvents', invalidEvents);
note('sameValidity', req.validity === req.validity);

const radios = form.elements.namedItem('colour');
note('radioList', radios instanceof RadioNodeList);
note('radioCount', radios.length);
note('radioValue', radios.value);
radios[1].checked = true;
note('firstUnchecked', radios[0].checked);
note('radioValueAfter', radios.value);
radios.value = 'red';
note('setValue', radios[0].checked && !radios[1].checked);

const mail = $('mail');
note('emailMismatch', mail.validity.typeMismatch);
mail.value = 'ada@example.org';
note('emailFixed', mail.validity.typeMismatch);

mail.setCustomValidity('Use your work address');
note('customMessage', mail.validationMessage);
note('customError', mail.validity.customError);
mail.setCustomValidity('');
note('customCleared', mail.validity.valid);

note('form', n.form === form);
note('formAttribute', $('outside').form === form);
note('elements', form.elements.length);
// The form in a table holds nothing: the cell's input has it only through the parser.
note('parserOwner', $('cell').form === $('tf') && !$('tf').contains($('cell')));
// Taken out of the document and put back in its cell, it is no longer the parser's: its owner is
// found again from its ancestors, and none of them is a form.
note('parserOwnerMoved', (() => {
  const cell = $('cell');
  const place = cell.parentNode;
  place.removeChild(cell);
  place.appendChild(cell);
  return cell.form === null;
})());
note('namedSingle', form.elements.namedItem('who') === req);
note('labels', req.labels.length + ':' + req.labels[0].textContent);
note('labelsLive', (() => {
  const extra = document.createElement('label');
  extra.setAttribute('for', 'req');
  document.body.appendChild(extra);
  return req.labels.length;
})());
note('files', $('file').files.length);
note('noFiles', n.files);
note('formValid', form.checkValidity());
note('htmlElements', n instanceof HTMLElement && form instanceof HTMLElement &&
    Object.getPrototypeOf(HTMLInputElement.prototype) === HTMLElement.prototype);
// A pattern matches the whole value; one that does not compile on its own matches everything.
const code = $('code');
note('patternMismatch', code.validity.patternMismatch);
note('patternMessage', code.validationMessage);
note('patternCheck', code.checkValidity());
code.value = 'ABCD';
note('patternWhole', code.validity.patternMismatch);
code.value = 'ABC';
note('patternMatched', code.validity.patternMismatch + ':' + code.validity.valid);
// Read twice: the console hears of the broken pattern once.
note('brokenPattern', $('broken').validity.patternMismatch || !$('broken').checkValidity());
const site = $('site');
note('urlValue', site.value);
note('urlMismatch', site.validity.typeMismatch);
site.value = 'https://a.test/page';
note('urlFixed', site.validity.typeMismatch);
// Plain HTML elements are HTMLElements (a div through its own interface); vector-graphics ones
// are not.
note('plainElements', ['d', 's', 'p', 'a'].map((id) => $(id) instanceof HTMLElement).join() +
    ':' + (Object.getPrototypeOf(Object.getPrototypeOf($('d'))) === HTMLElement.prototype) + ':' +
    (document.body instanceof HTMLElement) + ':' +
    (document.createElement('section') instanceof HTMLElement) + ':' +
    (document.createElementNS('http://www.w3.org/2000/svg', 'svg') instanceof HTMLElement));
note('formObjects', (req.validity instanceof ValidityState) + ':' +
    ($('file').files instanceof FileList) + ':' +
    (() => { try { new ValidityState(); return 'constructed'; } catch (e) { return e.name; } })());
// A hidden input labels nothing; once it is a text field, the enclosing label is its own.
const vis = $('vis');
const visLabels = vis.labels;
note('labelsBeforeType', visLabels.length + ':' + $('hid').labels);
$('hid').type = 'text';
note('labelsAfterType', visLabels.length + ':' + $('hid').labels[0].id);
$('hid').type = 'hidden';
note('labelsBackToHidden', visLabels.length);
// The value's text is laid out inside the field on one line, which an empty field keeps too; a
// value far wider than the field stays on that line.
const height = (id) => $(id).getBoundingClientRect().height;
note('valueLaidOut', height('shown') > 0 && height('blank') === height('shown'));
$('blank').value = 'Grace';
note('newValueLaidOut', height('blank') === height('shown'));
$('blank').value = 'Grace '.repeat(200);
note('wideValueOneLine', height('blank') === height('shown'));
console.log(answers.join(' '));
</script>`;

app.on('ready', () => {
  const view = create({});
  // Console messages before the answers are printed first, each on a line of its own.
  const heard = [];
  view.on('page-log-report', (event, level, text) => {
    if (!text.startsWith('inputClass=')) {
      heard.push('console ' + level + ' ' + text);
      return;
    }
    for (const line of heard) console.log(line);
    console.log(text);
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
  // Keep the view reachable until it reports.
  globalThis.keptView = view;
});
