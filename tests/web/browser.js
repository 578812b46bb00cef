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

module.exports = { launchBrowser, kChromium };
