// Headless Chromium (Debian's /usr/bin/chromium) through puppeteer-core, with WebGL on SwiftShader.
'use strict';
const puppeteer = require('puppeteer-core');

const kChromium = process.env.FERROLIN_CHROMIUM || '/usr/bin/chromium';

async function launchBrowser() {
  return puppeteer.launch({
    executablePath: kChromium,
    headless: true,
    args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--disable-gpu-sandbox', '--no-first-run', '--no-default-browser-check',
           '--autoplay-policy=no-user-gesture-required'],
  });
}

// A page of the game at `url` (480 x 800, the design size), with its console errors collected and
// every console line kept (the game's log); resolves once the game has started, or, with
// `started: false`, once the page is loaded (a form to fill first).
async function openGame(browser, url, { started = true, timeout = 60000, width = 480, height = 800 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  const errors = [];
  const lines = [];
  page.on('console', (m) => {
    lines.push(m.text());
    if (m.type() === 'error') errors.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('requestfailed', (r) => errors.push(`request failed: ${r.url()}`));
  await page.goto(url);
  const game = {
    page, errors, lines,
    waitStarted: (ms = timeout) => page.waitForFunction(() => !!window.ferrolinStarted, { timeout: ms, polling: 50 }),
    screen: () => page.evaluate(() => window.ferrolinStarted ? UTF8ToString(Module._ferrolin_screen_name()) : ''),
    // A file of the page's memory (MEMFS or the save folder); null when there is none.
    readFile: (name) => page.evaluate((n) => {
      try { return FS.readFile(n, { encoding: 'utf8' }); } catch (e) { return null; }
    }, name),
  };
  if (started) await game.waitStarted();
  return game;
}

module.exports = { launchBrowser, openGame, kChromium };
