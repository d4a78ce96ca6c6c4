// The runtime's own options before the script are honoured.
// kiln-args: --no-deprecation --title=kiln-test
// expect-stdout: ^kiln-test true\n$
console.log(process.title, process.noDeprecation);
