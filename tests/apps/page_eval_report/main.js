// A page from a loopback server runs eval under a policy that forbids it, sent report-only and
// then enforced, in a view with the script runtime and one without. The page tells what eval
// gave and the securitypolicyviolation event it heard; the server tells the report it was posted.
// A line is printed per page once both came.
'use strict';
const http = require('http');
const { app } = process._linkedBinding('application');
const { create } = process._linkedBinding('page_view');

const page = `<script>
let result;
try { result = String(eval('6 * 7')); } catch (e) { result = e.name; }
document.addEventListener('securitypolicyviolation', (e) => {
  console.log('eval:' + result + ' event:' + e.blockedURI + '/' + e.disposition);
});
</script>`;
const policy = "script-src 'self' 'unsafe-inline'; report-uri /report";

let pending = null;
const server = http.createServer((request, response) => {
  if (request.url === '/report') {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      response.writeHead(204);
      response.end();
      let report = {};
      try {
        report = JSON.parse(Buffer.concat(chunks).toString('utf8'))['csp-report'] || {};
      } catch (error) {
        report = {};
      }
      if (pending) pending.arrived('report:' + report['blocked-uri'] + '/' + report.disposition);
    });
    return;
  }
  const header = request.url === '/report-only' ? 'Content-Security-Policy-Report-Only'
                                                : 'Content-Security-Policy';
  response.writeHead(200, { 'Content-Type': 'text/html', [header]: policy });
  response.end(page);
});

const runs = [];
for (const mode of [{ name: 'runtime', options: {} }, { name: 'sandboxed', options: { sandbox: true } }]) {
  for (const path of ['/report-only', '/enforced']) runs.push({ mode, path });
}
const kept = [];
const next = () => {
  const run = runs.shift();
  if (!run) {
    server.close();
    app.quit();
    return;
  }
  const parts = {};
  pending = {
    arrived: (text) => {
      parts[text.startsWith('eval:') ? 'page' : 'report'] = text;
      if (!parts.page || !parts.report) return;
      console.log(run.mode.name + ' ' + run.path.slice(1) + ' ' + parts.page + ' ' + parts.report);
      pending = null;
      next();
    },
  };
  const view = create(run.mode.options);
  kept.push(view);
  view.on('page-log-report', (event, level, text) => {
    if (String(text).startsWith('eval:') && pending) pending.arrived(String(text));
  });
  view.navigate(`http://127.0.0.1:${server.address().port}${run.path}`);
};
app.on('ready', () => server.listen(0, '127.0.0.1', next));
