// The main script of the start-up application. It runs once the application host runs main
// scripts; the start-up itself (the main process and its page process) is checked without it.
console.log(JSON.stringify({ started: true }));
process.exit(0);
