// A page with one invalid control of each kind prints, one line per control, its validation
// message; then the field set's validity object (the field set itself is valid, while it
// matches :invalid for the invalid controls in it).
'use strict';
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

const page = `<body><form><fieldset id=group>
<input id=mail type=email value="nope">
<input id=mails type=email multiple value="a@b.test, nope">
<input id=site type=url value="a.test/page">
<input id=box type=checkbox required>
<input id=radio type=radio name=r required>
<select id=list required><option value="">Choose</option><option>b</option></select>
<input id=name required>
</fieldset></form><script>
const lines = ['mail', 'mails', 'site', 'box', 'radio', 'list', 'name'].map((id) =>
    id + ': ' + document.getElementById(id).validationMessage);
const group = document.getElementById('group');
lines.push('fieldset: ' + [group.validity instanceof ValidityState, group.validity.valid,
  group.validity.valueMissing, group.checkValidity(), group.matches(':invalid')].join());
console.log(lines.join('\\n'));
</script>`;

app.on('ready', () => {
  const view = create({});
  view.once('page-log-report', (event, level, text) => {
    console.log(text);
    app.quit();
  });
  view.navigate('data:text/html,' + encodeURIComponent(page));
});
