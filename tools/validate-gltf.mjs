// Runs the Khronos glTF validator (npm gltf-validator) over .glb files: prints each file's counts
// of errors, warnings and infos and every error; exits 1 if any file has an error.
//   node tools/validate-gltf.mjs FILE.glb ...   (NODE_PATH names where gltf-validator is installed)
import { createRequire } from "module";
import { readFile } from "fs/promises";
import path from "path";

const require = createRequire(path.join(process.env.NODE_PATH || process.cwd(), "noop.js"));
const validator = require("gltf-validator");

let failed = false;
for (const file of process.argv.slice(2)) {
  const bytes = new Uint8Array(await readFile(file));
  const report = await validator.validateBytes(bytes, { maxIssues: 0, uri: file });
  const { numErrors, numWarnings, numInfos, messages } = report.issues;
  console.log(`${path.basename(file)}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} infos`);
  const counts = {};
  for (const m of messages) counts[m.code] = (counts[m.code] || 0) + 1;
  for (const [code, n] of Object.entries(counts)) console.log(`  ${code} x${n}`);
  for (const m of messages.filter((m) => m.severity === 0)) console.log(`  error ${m.code} at ${m.pointer}: ${m.message}`);
  if (numErrors > 0) failed = true;
}
process.exit(failed ? 1 : 0);
