// The main script of the start-up application: it says it started and quits once the
// application is ready, so the main loop runs once from start to end.
const { app } = process._linkedBinding('application');
console.log(JSON.stringify({ started: true }));
app.on('ready', () => app.quit());
