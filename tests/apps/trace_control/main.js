// Trace control from script: a recording of every category ends in a new temporary file holding
// the trace's events; options without recordOptions are refused.
'use strict';
const fs = require('fs');
const { app } = process._linkedBinding('application');
const trace = process._linkedBinding('trace_control');
const print = (record) => console.log(JSON.stringify(record));

app.on('ready', () => {
  let refused;
  try {
    trace.beginTrace({ categories: '*' }, () => {});
    refused = 'accepted';
  } catch (error) {
    refused = error.constructor.name;
  }
  const started = trace.beginTrace({ categories: '*', recordOptions: 'record-until-full' },
                                   () => {});
  trace.getBufferUsage((fraction, count) => {
    const usage = typeof fraction === 'number' && count >= 0;
    trace.endTrace(null, (path) => {
      const text = fs.readFileSync(path, 'utf8');
      print({ refused, started, usage, file: path.length > 0,
              events: Array.isArray(JSON.parse(text).traceEvents) });
      fs.unlinkSync(path);
      app.quit();
    });
  });
});
