// Decodes a FIT file with the official FIT SDK for JavaScript, integrity
// check on, and prints its messages as JSON (raw values: no scaling, no
// type names). Usage: node fitcheck.mjs <tools folder> <file.fit>
// Exit codes: 2 SDK missing, 3 not a FIT file, 4 integrity check failed, 5 decode errors.
import { readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [tools, file] = process.argv.slice(2);
const entry = join(tools, 'node_modules', '@garmin', 'fitsdk', 'src', 'index.js');
if (!existsSync(entry)) {
    console.error(`FIT SDK not found at ${entry}; run scripts/test-tools.sh`);
    process.exit(2);
}
const { Decoder, Stream } = await import(pathToFileURL(entry).href);
const decoder = new Decoder(Stream.fromBuffer(readFileSync(file)));
if (!decoder.isFIT()) {
    console.error('not a FIT file');
    process.exit(3);
}
if (!decoder.checkIntegrity()) {
    console.error('integrity check failed');
    process.exit(4);
}
const { messages, errors } = decoder.read({
    applyScaleAndOffset: false,
    expandSubFields: false,
    expandComponents: false,
    convertTypesToStrings: false,
    convertDateTimesToDates: false,
    mergeHeartRates: false,
});
if (errors.length > 0) {
    console.error(errors.map(String).join('\n'));
    process.exit(5);
}
console.log(JSON.stringify(messages, (key, value) => (typeof value === 'bigint' ? Number(value) : value)));
