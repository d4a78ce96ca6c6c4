// A main script that does not compile: nothing of it runs.
console.log(JSON.stringify({ loading: true }));
const settings = { width: 800, height: };
