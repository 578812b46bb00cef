#!/usr/bin/env node
// Figures of the web build in headless Chromium: the load time to the title (a fresh browser
// profile each time), the sizes of what the page loads (raw and gzipped), and the frame times from
// the page's own clock while the demo plays a two-player three-cushion game (the opening scatter
// and aiming, median and 99th percentile), with whether that game reached its result.
//   figures.js --site DIR [--loads N] [--demo-seconds S]
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { startServer } = require('../../web/serve.js');
const { launchBrowser } = require('./browser.js');

const args = process.argv.slice(2);
const opt = { site: '', loads: '3', 'demo-seconds': '240' };
for (let i = 0; i < args.length; i += 2) opt[args[i].replace(/^--/, '')] = args[i + 1];
if (!opt.site) {
  console.error('usage: figures.js --site DIR [--loads N] [--demo-seconds S]');
  process.exit(2);
}
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const screenIs = (page, pattern, ms) => page.waitForFunction(
  (p) => window.ferrolinStarted && new RegExp(p).test(UTF8ToString(Module._ferrolin_screen_name())),
  { timeout: ms, polling: 50 }, pattern);

async function main() {
  for (const f of fs.readdirSync(opt.site).sort()) {
    const bytes = fs.readFileSync(path.join(opt.site, f));
    console.log(`${f}: ${bytes.length} bytes, gzipped ${zlib.gzipSync(bytes, { level: 9 }).length} bytes`);
  }
  const { server, url } = await startServer({ mounts: { '/': opt.site } });
  try {
    const loads = [];
    for (let i = 0; i < Number(opt.loads); ++i) {
      const browser = await launchBrowser();
      const page = await browser.newPage();
      await page.setViewport({ width: 480, height: 800 });
      const t0 = Date.now();
      await page.goto(url);
      await screenIs(page, '^title$', 60000);
      loads.push(Date.now() - t0);
      await browser.close();
    }
    console.log(`load to the title: ${loads.join(', ')} ms (median ${median(loads)} ms)`);

    const browser = await launchBrowser();
    const page = await browser.newPage();
    await page.setViewport({ width: 480, height: 800 });
    await page.goto(`${url}?demo=1&demo-games=t3&demo-count=1&demo-no-pause=1&seed=1`);
    await screenIs(page, '^title$|two3', 60000);
    const start = Date.now();
    let finished = false;
    while (Date.now() - start < Number(opt['demo-seconds']) * 1000) {
      await new Promise((r) => setTimeout(r, 1000));
      const state = await page.evaluate(() => ({ done: Module._ferrolin_demo_finished(), screen: UTF8ToString(Module._ferrolin_screen_name()) }));
      if (state.done || /two3-result/.test(state.screen)) { finished = true; break; }
    }
    const f = JSON.parse(await page.evaluate(() => UTF8ToString(Module._ferrolin_frame_stats())));
    console.log(`demo two-player game: ${finished ? 'reached its result' : 'still playing'} after ${((Date.now() - start) / 1000).toFixed(0)} s`);
    console.log(`frames: ${f.frames}, median ${f.all[0].toFixed(2)} ms, p99 ${f.all[1].toFixed(2)} ms`);
    console.log(`opening scatter: ${f.scatter[0]} frames, median ${f.scatter[1].toFixed(2)} ms, p99 ${f.scatter[2].toFixed(2)} ms`);
    console.log(`aiming: ${f.aim[0]} frames, median ${f.aim[1].toFixed(2)} ms, p99 ${f.aim[2].toFixed(2)} ms`);
    await browser.close();
  } finally {
    server.close();
  }
}

main().then(() => process.exit(0), (e) => { console.error(`figures.js: ${e.stack || e}`); process.exit(1); });
