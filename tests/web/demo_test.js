#!/usr/bin/env node
// The demo mode in the page: a two-player three-cushion game played by the demo's hands to its
// result, on a clock a few times the page's (time-scale, the demo waiting for each search as a
// headless run does), then the demo ends by itself. The table log in the page's memory has a line
// for every settled turn.
//
//   demo_test.js --site DIR [--scale X] [--seed N] [--artefacts DIR]
// Exits 0 when every check holds, 1 with the failures listed.
'use strict';
const fs = require('fs');
const path = require('path');
const { startServer } = require('../../web/serve.js');
const { launchBrowser, openGame } = require('./browser.js');

const args = process.argv.slice(2);
const opt = { site: '', scale: '8', seed: '2', strength: 'easy', artefacts: '' };
for (let i = 0; i < args.length; i += 2) opt[args[i].replace(/^--/, '')] = args[i + 1];
if (!opt.site) {
  console.error('usage: demo_test.js --site DIR [--scale X] [--seed N] [--artefacts DIR]');
  process.exit(2);
}
const artefacts = opt.artefacts || path.join(opt.site, '..', 'web-test-artefacts');
fs.mkdirSync(artefacts, { recursive: true });

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures.push(what);
}

async function main() {
  const { server, url } = await startServer({ mounts: { '/': opt.site } });
  const browser = await launchBrowser();
  try {
    const query = new URLSearchParams({
      demo: '1', 'demo-games': 't3', 'demo-count': '1', 'demo-no-pause': '1', seed: opt.seed,
      'time-scale': opt.scale, 'demo-strength': opt.strength, 'table-log': '/table.log', lang: 'en', country: 'US',
    });
    const t0 = Date.now();
    // A small page: its frames cost mostly their drawing on the software renderer.
    const game = await openGame(browser, `${url}?${query}`, { width: 192, height: 320 });
    const { page } = game;
    let finished = true;
    await page.waitForFunction(() => Module._ferrolin_demo_finished() === 1, { timeout: 240000, polling: 200 })
      .catch(() => { finished = false; });
    const seconds = ((Date.now() - t0) / 1000).toFixed(1);
    // The game time the page ran (its frames are 1/60 s each), against the time it took.
    const stats = JSON.parse(await page.evaluate(() => UTF8ToString(Module._ferrolin_frame_stats())));
    const frames = stats.frames;
    console.log(`frames: median ${stats.all[0].toFixed(2)} ms, p99 ${stats.all[1].toFixed(2)} ms`);
    console.log(`the page ran ${(frames / 60).toFixed(0)} s of game time in ${seconds} s (${(frames / 60 / seconds).toFixed(1)} times)`);
    await page.screenshot({ path: path.join(artefacts, 'demo-finished.png') });
    // Every screen the frames showed, in order (the result shows for a moment of the page's time).
    const seen = (await page.evaluate(() => UTF8ToString(Module._ferrolin_screen_history()))).split(' ');
    const log = await game.readFile('/table.log');
    const turns = log ? log.split('\n').filter((l) => /^game 1 shot \d+ turn \d+ kind 3 /.test(l)).length : 0;
    check(finished, `the demo finishes its one game and ends (${seconds} s at ${opt.scale} times)`);
    check(seen.includes('two3-result'), `the two-player game reaches its result (screens: ${[...new Set(seen)].join(' ')})`);
    check(turns >= 2, `the table log has a line for each settled turn (${turns})`);
    const result = seen.indexOf('two3-result');
    check(result > 0 && seen.indexOf('title', result) > result && (await game.screen()) === 'title',
          'the demo comes back to the title after the result');
    check(game.errors.length === 0, `no console error (${game.errors.slice(0, 5).join(' | ')})`);
  } finally {
    await browser.close();
    server.close();
  }
  if (failures.length) {
    console.log(`${failures.length} check(s) failed`);
    return 1;
  }
  return 0;
}

main().then((code) => process.exit(code), (e) => { console.error(`demo_test.js: ${e.stack || e}`); process.exit(1); });
