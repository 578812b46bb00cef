#!/usr/bin/env node
// A browser player against a desktop player: the broker, its websocket listener and the lobby of
// scripts/online on loopback ports, the page signed in with alice's account through its form, the
// desktop game headless as bob, each playing its side of one online three-cushion game in demo
// mode on a clock a few times real time. After every turn both tables hold the same bits, and each
// side's own simulation agreed with the shooter's table. A page with a wrong password is refused.
//
//   online_test.js --site DIR --game FERROLIN --lobby LOBBY --resources RES [--scale X] [--desktop-scale X]
//                  [--artefacts DIR]
// The page's clock runs at most --scale times real time (as fast as it can draw, on a loaded
// machine), the desktop's at --desktop-scale: the desktop's waits for the page stay long in real time.
// Exits 0 when every check holds, 1 with the failures listed, 77 when the broker or websockify is
// not installed.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { startServer } = require('../../web/serve.js');
const { launchBrowser, openGame } = require('./browser.js');

const args = process.argv.slice(2);
const opt = { site: '', game: '', lobby: '', resources: '', scale: '8', 'desktop-scale': '4', artefacts: '' };
for (let i = 0; i < args.length; i += 2) opt[args[i].replace(/^--/, '')] = args[i + 1];
if (!opt.site || !opt.game || !opt.lobby || !opt.resources) {
  console.error('usage: online_test.js --site DIR --game FERROLIN --lobby LOBBY --resources RES [--scale X]');
  process.exit(2);
}
const kOnlineScript = path.join(__dirname, '..', '..', 'scripts', 'online');
const artefacts = opt.artefacts || path.join(opt.site, '..', 'web-test-artefacts');
fs.mkdirSync(artefacts, { recursive: true });

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The page at 0.4 of the design size each way: its frames cost mostly their drawing on the
// software renderer, and the game is the same at any size.
const kSmallPage = { width: 192, height: 320 };
const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures.push(what);
}
const count = (text, what) => text.split(what).length - 1;
// The balls of a table-log line: what follows "game G shot S turn T kind K".
const balls = (line) => line.split(' ').slice(8).join(' ');
const lines = (text) => (text || '').split('\n').filter((l) => l.length);

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

function accepts(port) {
  return new Promise((resolve) => {
    const c = net.connect(port, '127.0.0.1');
    c.once('connect', () => { c.destroy(); resolve(true); });
    c.once('error', () => resolve(false));
  });
}

async function waitFor(test, ms, every = 100) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await test()) return true;
    await sleep(every);
  }
  return false;
}

// A child process with its output in a log file, ended with TERM (then KILL) by stop().
function spawnLogged(argv, logPath) {
  const log = fs.openSync(logPath, 'w');
  const child = childProcess.spawn(argv[0], argv.slice(1), { stdio: ['ignore', log, log] });
  fs.closeSync(log);
  child.exitCode_ = null;
  child.on('exit', (code, signal) => { child.exitCode_ = code === null ? `signal ${signal}` : code; });
  child.stop = async () => {
    if (child.exitCode_ !== null) return;
    child.kill('SIGTERM');
    if (!(await waitFor(() => child.exitCode_ !== null, 5000, 50))) child.kill('SIGKILL');
  };
  return child;
}

function haveCommand(name) {
  return childProcess.spawnSync('sh', ['-c', `command -v ${name}`], { stdio: 'ignore' }).status === 0;
}

async function main() {
  if (!haveCommand('mosquitto') || childProcess.spawnSync('/usr/bin/python3', ['-c', 'import websockify']).status !== 0) {
    console.log('SKIPPED: mosquitto or websockify not installed');
    return 77;
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'carom-web-online-'));
  const port = await freePort();
  const wsPort = await freePort();
  const serverLog = path.join(dir, 'server.log');
  const service = spawnLogged([kOnlineScript, 'run', '--dir', path.join(dir, 'server'), '--port', String(port),
                               '--websockets', String(wsPort), '--player', 'alice', '--player', 'bob',
                               '--lobby', opt.lobby], serverLog);
  const readLog = (p) => { try { return fs.readFileSync(p, 'utf8'); } catch (e) { return ''; } };
  const credential = (name) => readLog(path.join(dir, 'server', 'credentials', name)).split('\n')[0];
  let desktop = null;
  const { server, url } = await startServer({ mounts: { '/': opt.site } });
  const browser = await launchBrowser();
  try {
    const up = await waitFor(async () => /lobby: ready/.test(readLog(serverLog)) && await accepts(wsPort), 20000);
    check(up, 'the broker, its websocket listener and the lobby are up');
    if (!up) return 1;

    // A page with a wrong password: the broker refuses the account, as it refuses a desktop.
    const base = { server: `127.0.0.1:${wsPort}`, lang: 'en', country: 'US' };
    const refused = await openGame(browser, `${url}?${new URLSearchParams({ ...base, name: 'alice' })}`, { started: false });
    await refused.page.type('#password', credential('alice') + 'x');
    await refused.page.click('#signin-button');
    await refused.waitStarted();
    const refusal = await waitFor(() => refused.lines.some((l) => /online: sign-in refused/.test(l)), 15000);
    check(refusal, 'a wrong password is refused by the broker');
    if (!refusal) console.log(refused.lines.filter((l) => /online|ferrolin/.test(l)).join('\n'));
    await refused.page.close();

    // Alice in the page, signed in through the form; then bob on the desktop.
    const demo = { 'demo-games': 'o3', 'demo-count': '1', 'demo-rematches': '0', 'demo-no-pause': '1',
                   'demo-strength': 'easy', 'time-scale': opt.scale };
    const query = new URLSearchParams({ ...base, ...demo, name: 'alice', demo: '1', seed: '3', 'table-log': '/table.log',
                                        'online-trace': '1' });
    const t0 = Date.now();
    const alice = await openGame(browser, `${url}?${query}`, { started: false, ...kSmallPage });
    await alice.page.type('#password', credential('alice'));
    await alice.page.click('#signin-button');
    await alice.waitStarted();
    check(await waitFor(() => alice.lines.some((l) => /online: sign-in accepted/.test(l)), 15000),
          'the page signs in through the broker\'s websocket');
    const bobDir = path.join(dir, 'bob');
    fs.mkdirSync(bobDir);
    const bobTable = path.join(dir, 'bob.table');
    const bobLog = path.join(dir, 'bob.log');
    desktop = spawnLogged([opt.game, '--headless', '--resources', opt.resources, '--writable', bobDir, '--name', 'bob',
                           '--server', `127.0.0.1:${port}`, '--password-file', path.join(dir, 'server', 'credentials', 'bob'),
                           '--time-scale', opt['desktop-scale'], '--online-trace', '--demo', '--demo-no-pause', '--demo-strength', 'easy',
                           '--demo-games', 'o3', '--demo-count', '1', '--demo-rematches', '0', '--seed', '4',
                           '--table-log', bobTable, '--frames', '100000000', '--language', 'en', '--country', 'US'], bobLog);

    // Both play the game to its result and leave; each demo then ends by itself.
    const pageDone = () => alice.page.evaluate(() => Module._ferrolin_demo_finished() === 1);
    const bothDone = await waitFor(async () => desktop.exitCode_ !== null && await pageDone(), 360000, 500);
    const seconds = ((Date.now() - t0) / 1000).toFixed(1);
    // The game time the page ran (its frames are 1/60 s each), against the time it took.
    const frames = JSON.parse(await alice.page.evaluate(() => UTF8ToString(Module._ferrolin_frame_stats()))).frames;
    console.log(`the page ran ${(frames / 60).toFixed(0)} s of game time in ${seconds} s (${(frames / 60 / seconds).toFixed(1)} times)`);
    await alice.page.screenshot({ path: path.join(artefacts, 'online-finished.png') });
    check(bothDone, `the page's and the desktop's demos play the game and end (${seconds} s at ${opt.scale} times)`);
    check(desktop.exitCode_ === 0, `the desktop game ends by itself (${desktop.exitCode_})`);

    const pageLog = alice.lines.join('\n');
    const desktopLog = readLog(bobLog);
    const a = lines(await alice.readFile('/table.log'));
    const b = lines(readLog(bobTable));
    check(a.length >= 2 && b.length >= 2, `both tables logged the turns (page ${a.length}, desktop ${b.length})`);
    check(Math.abs(a.length - b.length) <= 1, 'a turn end at most in flight');
    const firstDiff = a.slice(0, Math.min(a.length, b.length)).findIndex((line, i) => balls(line) !== balls(b[i]));
    check(firstDiff < 0, firstDiff < 0 ? 'after every turn both tables hold the same bits'
                                       : `the tables part at turn line ${firstDiff}:\n  ${a[firstDiff]}\n  ${b[firstDiff]}`);
    for (const [who, log] of [['page', pageLog], ['desktop', desktopLog]]) {
      check(count(log, 'turn end received: same as this table') > 0 && count(log, 'turn end received: differs') === 0,
            `${who}: its own simulation of the other's shots agrees with the shooter's table`);
      check(count(log, 'WAIT TIME ERROR') === 0, `${who}: no wait ran out`);
    }
    const seen = (await alice.page.evaluate(() => UTF8ToString(Module._ferrolin_screen_history()))).split(' ');
    check(seen.includes('online3-result'), `the page's game reaches its result (screens: ${[...new Set(seen)].join(' ')})`);
    check(alice.errors.length === 0, `no console error in the page (${alice.errors.slice(0, 5).join(' | ')})`);
    if (failures.length) {
      fs.writeFileSync(path.join(artefacts, 'online-page.log'), pageLog);
      fs.copyFileSync(bobLog, path.join(artefacts, 'online-desktop.log'));
      fs.copyFileSync(serverLog, path.join(artefacts, 'online-server.log'));
      console.log(`logs in ${artefacts}`);
    }
  } finally {
    await browser.close();
    server.close();
    if (desktop) await desktop.stop();
    await service.stop();
    if (!process.env.CAROM_ONLINE_KEEP) fs.rmSync(dir, { recursive: true, force: true });
  }
  if (failures.length) {
    console.log(`${failures.length} check(s) failed`);
    return 1;
  }
  return 0;
}

main().then((code) => process.exit(code), (e) => { console.error(`online_test.js: ${e.stack || e}`); process.exit(1); });
