// The Unicode library works from the data file kiln installs at start-up.
// expect-stdout: ^STRASSE\n21\.12\.2026\n3 words\n
console.log('stra\u00dfe'.toUpperCase());
console.log(new Intl.DateTimeFormat('de-DE', {timeZone: 'UTC'}).format(Date.UTC(2026, 11, 21)));
const words = [...new Intl.Segmenter('en', {granularity: 'word'}).segment('one two three')]
    .filter((s) => s.isWordLike);
console.log(`${words.length} words`);
