#!/usr/bin/env node
// The web build in headless Chromium, as a player uses it: the page loads without a console error,
// the title comes (a screenshot of it), the sound is switched off in the options, a single
// three-cushion game is played by clicks and drags to its game-over screen, and after a reload the
// settings, the save file and the best score are still there in the page's persistent storage.
// Then the page served without the cross-origin headers: the build on one thread, its hint. Prints the load time to the title and the frame times it saw.
//
//   game_test.js --site DIR [--artefacts DIR]
// Exits 0 when every check holds, 1 with the failures listed.
'use strict';
const fs = require('fs');
const path = require('path');
const { startServer } = require('../../web/serve.js');
const { launchBrowser } = require('./browser.js');

const args = process.argv.slice(2);
const opt = { site: '', artefacts: '' };
for (let i = 0; i < args.length; i += 2) opt[args[i].replace(/^--/, '')] = args[i + 1];
if (!opt.site) {
  console.error('usage: game_test.js --site DIR [--artefacts DIR]');
  process.exit(2);
}
const artefacts = opt.artefacts || path.join(opt.site, '..', 'web-test-artefacts');
fs.mkdirSync(artefacts, { recursive: true });

// Design points of the 480 x 800 area; the page is that size, so they are the page's pixels (y down).
const kSinglePlay = [240, 370];
const kThreeBall = [150, 600];
const kOptions = [437, 97];
const kSoundButton = [240, 243];
const kHint = [443, 210];
const kSliderTop = [443, 312];
const kSliderPull = 160;

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures.push(what);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A fingerprint of the table's picture (the slider and the panels left out), run in the page.
function tablePictureInPage() {
  const c = document.createElement('canvas');
  c.width = 40;
  c.height = 70;
  const g = c.getContext('2d');
  g.drawImage(document.getElementById('canvas'), 0, 80, 400, 700, 0, 0, 40, 70);
  const d = g.getImageData(0, 0, 40, 70).data;
  let h = 0;
  for (let i = 0; i < d.length; ++i) h = (h * 31 + d[i]) >>> 0;
  return h;
}

// The hint's search, then its showing of the shot on the cue: the picture changes from `first`,
// then stands still for 0.6 s. False when it never changes within 15 s.
async function waitForStill(picture, first) {
  const start = Date.now();
  let last = first, still = 0, changed = false;
  while (Date.now() - start < 15000) {
    await sleep(100);
    const now = await picture();
    if (now !== first) changed = true;
    still = now === last ? still + 1 : 0;
    last = now;
    if (changed && still >= 6) return true;
  }
  return false;
}

async function main() {
  const { server, url } = await startServer({ mounts: { '/': opt.site } });
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 480, height: 800 });
    const consoleErrors = [];
    page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
    page.on('pageerror', (e) => consoleErrors.push(String(e)));
    page.on('requestfailed', (r) => consoleErrors.push(`request failed: ${r.url()}`));

    const screen = () => page.evaluate(() => window.ferrolinStarted ? UTF8ToString(Module._ferrolin_screen_name()) : '');
    const waitScreen = (pattern, ms) => page.waitForFunction(
      (p) => window.ferrolinStarted && new RegExp(p).test(UTF8ToString(Module._ferrolin_screen_name())),
      { timeout: ms, polling: 50 }, pattern);
    const readSave = (name) => page.evaluate((n) => {
      try { return FS.readFile('/save/' + n, { encoding: 'utf8' }); } catch (e) { return null; }
    }, name);
    const flush = () => page.evaluate(() => Module.ferrolinStorage.flush());
    const tablePicture = () => page.evaluate(tablePictureInPage);
    const waitForHint = async () => waitForStill(tablePicture, await tablePicture());
    const drag = async (from, dy) => {
      await page.mouse.move(from[0], from[1]);
      await page.mouse.down();
      for (let i = 1; i <= 6; ++i) {
        await page.mouse.move(from[0], from[1] + dy * i / 6);
        await sleep(20);
      }
      await page.mouse.up();
    };

    // The load, to the title.
    const t0 = Date.now();
    await page.goto(url);
    await waitScreen('^title$', 60000);
    const loadMs = Date.now() - t0;
    const isolated = await page.evaluate(() => window.crossOriginIsolated);
    check(isolated, 'the page is cross-origin isolated (the server\'s headers)');
    await page.screenshot({ path: path.join(artefacts, 'title.png') });
    console.log(`load to the title: ${loadMs} ms`);

    // A setting: the sound off.
    await page.mouse.click(...kOptions);
    await waitScreen('^title-options$', 5000);
    await page.mouse.click(...kSoundButton);
    await sleep(300);
    await page.screenshot({ path: path.join(artefacts, 'options-sound-off.png') });
    await page.keyboard.press('Escape');
    await waitScreen('^title$', 5000);
    const settings = JSON.parse((await readSave('UserDefault.json')) || '{}');
    check(settings.snd_on === false, 'the sound switch is written to the settings (snd_on false)');

    // A single three-cushion game, each shot the hint's aim and a pull of the slider.
    await page.mouse.click(...kSinglePlay);
    await waitScreen('^title-choice$', 5000);
    await page.mouse.click(...kThreeBall);
    await waitScreen('^single3-aim$', 15000);
    await page.evaluate(() => Module._ferrolin_reset_frame_stats());
    let shots = 0;
    for (; shots < 40 && !/game-over/.test(await screen()); ++shots) {
      await page.mouse.click(...kHint);
      await waitForHint();
      await drag(kSliderTop, kSliderPull);
      await waitScreen('shot|game-over', 5000).catch(() => {});
      await waitScreen('aim$|game-over', 60000);
    }
    const over = /^single3-game-over$/.test(await screen());
    check(over, `the game reaches its game-over screen (${shots} shots)`);
    await page.screenshot({ path: path.join(artefacts, 'game-over.png') });
    const frames = JSON.parse(await page.evaluate(() => UTF8ToString(Module._ferrolin_frame_stats())));
    console.log(`frames while playing: ${frames.frames}, median ${frames.all[0].toFixed(2)} ms, p99 ${frames.all[1].toFixed(2)} ms; ` +
                `aiming ${frames.aim[0]} frames, median ${frames.aim[1].toFixed(2)} ms, p99 ${frames.aim[2].toFixed(2)} ms`);
    // The best score lives in the save file (written at the game over) and, when the game scored,
    // on the game service's first board.
    const service = JSON.parse((await readSave('game_service.json')) || '{}');
    const board = service.leaderboards && service.leaderboards['1'];
    const best = board ? board.best : null;
    check(best > 0, `the game scored and kept its best score (${best})`);
    const saveBefore = await readSave('qdgames.sav');
    check(saveBefore !== null && saveBefore.length > 0, 'the game over writes the save file with the best score');
    await flush();

    // The reload: the same settings, save file and best score, read back by the game.
    await page.reload();
    await waitScreen('^title$', 60000);
    const after = JSON.parse((await readSave('UserDefault.json')) || '{}');
    check(after.snd_on === false, 'the sound stays off after a reload');
    check(after.plcnt === (settings.plcnt || 0) + 1, `the launch count goes on (${settings.plcnt} then ${after.plcnt})`);
    const serviceAfter = JSON.parse((await readSave('game_service.json')) || '{}');
    const boardAfter = serviceAfter.leaderboards && serviceAfter.leaderboards['1'];
    const bestAfter = boardAfter ? boardAfter.best : null;
    check(bestAfter === best, `the best score on the board survives the reload (${bestAfter})`);
    check((await readSave('qdgames.sav')) === saveBefore, 'the save file (the best score) survives the reload unchanged');
    // The next single game's panel shows the best read back (a picture for the artefacts).
    await page.mouse.click(...kSinglePlay);
    await waitScreen('^title-choice$', 5000);
    await page.mouse.click(...kThreeBall);
    await waitScreen('^single3-aim$', 15000);
    await page.screenshot({ path: path.join(artefacts, 'after-reload-best.png') });

    check(consoleErrors.length === 0, `no console error (${consoleErrors.slice(0, 5).join(' | ')})`);
  } finally {
    await browser.close();
    server.close();
  }

  // Served without the two headers, the page takes the build that runs on one thread: it comes to
  // the title, and the hint's search runs on the page's thread and shows its shot on the cue.
  const plain = await startServer({ mounts: { '/': opt.site }, isolation: false });
  const browser2 = await launchBrowser();
  try {
    const page = await browser2.newPage();
    await page.setViewport({ width: 480, height: 800 });
    const consoleErrors = [];
    page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
    page.on('pageerror', (e) => consoleErrors.push(String(e)));
    const waitScreen = (pattern, ms) => page.waitForFunction(
      (p) => window.ferrolinStarted && new RegExp(p).test(UTF8ToString(Module._ferrolin_screen_name())),
      { timeout: ms, polling: 50 }, pattern);
    await page.goto(plain.url);
    await waitScreen('^title$', 60000);
    check(!(await page.evaluate(() => window.ferrolinThreads)), 'without the headers the page runs on one thread');
    await page.mouse.click(...kSinglePlay);
    await waitScreen('^title-choice$', 5000);
    await page.mouse.click(...kThreeBall);
    await waitScreen('^single3-aim$', 15000);
    const picture = () => page.evaluate(tablePictureInPage);
    const before = await picture();
    const t0 = Date.now();
    await page.mouse.click(...kHint);
    const shown = await waitForStill(picture, before);
    console.log(`one thread: the hint's search and its showing took ${Date.now() - t0} ms`);
    check(shown, 'on one thread the hint\'s search finds a shot and shows it on the cue');
    await page.screenshot({ path: path.join(artefacts, 'one-thread-hint.png') });
    check(consoleErrors.length === 0, `no console error on one thread (${consoleErrors.slice(0, 5).join(' | ')})`);
  } finally {
    await browser2.close();
    plain.server.close();
  }
  console.log(`artefacts: ${artefacts}`);
  if (failures.length) {
    console.log(`${failures.length} check(s) failed`);
    return 1;
  }
  return 0;
}

main().then((code) => process.exit(code), (e) => { console.error(`game_test.js: ${e.stack || e}`); process.exit(1); });
