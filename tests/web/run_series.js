#!/usr/bin/env node
// Runs a WebAssembly program (the shot series by default) in a page of headless Chromium, served
// cross-origin isolated so that a threaded build has its workers, and prints what it printed.
//   run_series.js --build DIR [--program NAME] [--timeout S] [program arguments...]
// DIR holds NAME.js and NAME.wasm (default shot_series). Exits with the program's exit code.
'use strict';
const path = require('path');
const { startServer } = require('../../web/serve.js');
const { launchBrowser } = require('./browser.js');

async function main() {
  const argv = process.argv.slice(2);
  if (argv[0] !== '--build' || argv.length < 2) {
    console.error('usage: run_series.js --build DIR [--program NAME] [--timeout S] [program arguments...]');
    return 2;
  }
  const build = path.resolve(argv[1]);
  let rest = argv.slice(2);
  let program = 'shot_series';
  let timeoutSeconds = 120;
  for (;;) {
    if (rest[0] === '--program' && rest.length > 1) { program = rest[1]; rest = rest.slice(2); continue; }
    if (rest[0] === '--timeout' && rest.length > 1) { timeoutSeconds = Number(rest[1]); rest = rest.slice(2); continue; }
    break;
  }
  const seriesArgs = rest.join(' ');
  const { server, url } = await startServer({ mounts: { '/': __dirname, '/bin/': build } });
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(`${url}series.html?program=${encodeURIComponent(program)}&args=${encodeURIComponent(seriesArgs)}`);
    await page.waitForFunction('window.seriesExit !== null', { timeout: timeoutSeconds * 1000, polling: 100 });
    const result = await page.evaluate(() => ({ out: window.seriesOut, err: window.seriesErr, code: window.seriesExit }));
    for (const line of result.err) console.error(line);
    for (const e of errors) console.error(`page error: ${e}`);
    process.stdout.write(result.out.map((l) => l + '\n').join(''));
    return result.code;
  } finally {
    await browser.close();
    server.close();
  }
}

main().then((code) => process.exit(code), (e) => { console.error(`run_series.js: ${e.message}`); process.exit(1); });
