#!/usr/bin/env node
// Every text the game ships (the string tables and the terms in the page's resource tree, read
// back from the page's own files) drawn in Chromium without a missing glyph, as the offscreen
// tests check them on the desktop.
//
// A canvas does not say that no font had a character: it draws the first font's missing-glyph
// box. So each character of each table is drawn alone, with the font list and language the
// game's canvas text uses, and compared with the drawing of characters that no font has
// (unassigned code points): a character drawn like them has no glyph. The same check runs on a
// planted text with such a character, which must be found, so that a check that cannot fail is
// itself a failure.
//
//   glyph_test.js --site DIR
// Exits 0 when every check holds, 1 with the failures listed.
'use strict';
const { startServer } = require('../../web/serve.js');
const { launchBrowser, openGame } = require('./browser.js');

const args = process.argv.slice(2);
const opt = { site: '' };
for (let i = 0; i < args.length; i += 2) opt[args[i].replace(/^--/, '')] = args[i + 1];
if (!opt.site) {
  console.error('usage: glyph_test.js --site DIR');
  process.exit(2);
}

// Each table with the text language the launch sets for it and the family its labels ask for.
const kTables = {
  'string_e.xml': 'en', 'string_de.xml': 'de', 'string_es.xml': 'es', 'string_fr.xml': 'fr',
  'string_it.xml': 'it', 'string_pt.xml': 'pt', 'string_ru.xml': 'ru', 'string_tr.xml': 'tr',
  'string_in.xml': 'in', 'string_vi.xml': 'vi', 'string_k.xml': 'ko', 'string_j.xml': 'ja',
  'string_zh.xml': 'zh_TW', 'string_zh_cn.xml': 'zh_CN', 'string_th.xml': 'th', 'string_hi.xml': 'hi',
  'agree_k.xml': 'ko',
};
// Code points no font has: not assigned to any character.
const kUnassigned = [0x0378, 0x0379, 0x0530, 0x05ff, 0x1c8f, 0x2fff];
// A text with one of them, which the check must report.
const kPlanted = { file: '(planted)', key: 'planted', language: 'en', text: 'Score 10 \u0378 points' };

// In the page: the tables, each character of each, drawn and compared.
function checkInPage(tables, unassigned, planted) {
  const decoder = new DOMParser();
  const read = (file) => {
    const xml = decoder.parseFromString(FS.readFile('/res/raw/' + file, { encoding: 'utf8' }), 'application/xml');
    const dict = xml.querySelector('plist > dict');
    const out = new Map();  // the last of a repeated key, as the game's reader keeps it
    if (!dict) return out;
    let key = null;
    for (const el of dict.children) {
      if (el.tagName === 'key') key = el.textContent;
      else if (key !== null) { out.set(key, el.tagName === 'string' ? el.textContent : ''); key = null; }
    }
    return out;
  };
  const files = FS.readdir('/res/raw').filter((f) => /\.xml$/.test(f)).sort();
  const canvas = document.createElement('canvas');
  canvas.width = 96;
  canvas.height = 64;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  // The font list of the game's canvas text (engine/src/render/web/text_library.js) for a label
  // of the default family.
  const font = '32px "DejaVu Sans", "DejaVu Sans", "Noto Sans", "Noto Sans CJK KR", sans-serif';
  const picture = (text, lang) => {
    ctx.font = font;
    ctx.lang = lang.replace('_', '-');
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    ctx.fillStyle = '#fff';
    ctx.textBaseline = 'alphabetic';
    ctx.fillText(text, 16, 44);
    const d = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
    let h = 2166136261;
    for (let i = 3; i < d.length; i += 4) h = Math.imul(h ^ d[i], 16777619) >>> 0;
    return `${Math.round(ctx.measureText(text).width * 64)}:${h}`;
  };
  // The missing-glyph drawing, per language (its box comes from the first font, whatever the language).
  const missingFor = new Map();
  const missing = (lang) => {
    if (!missingFor.has(lang)) {
      const pictures = new Set(unassigned.map((cp) => picture(String.fromCodePoint(cp), lang)));
      missingFor.set(lang, pictures);
    }
    return missingFor.get(lang);
  };
  const without = (text, lang) => {
    const seen = new Set();
    const out = [];
    for (const ch of text) {
      if (seen.has(ch) || /\s/.test(ch) || ch === '|' || ch.codePointAt(0) < 0x20) continue;
      seen.add(ch);
      if (missing(lang).has(picture(ch, lang))) out.push('U+' + ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0'));
    }
    return out;
  };
  const report = { files, tables: [], texts: 0, characters: 0, missing: [], references: {}, planted: null };
  const checked = new Set();
  for (const [file, lang] of Object.entries(tables)) {
    if (!files.includes(file)) { report.tables.push({ file, texts: -1 }); continue; }
    let texts = 0;
    for (const [key, text] of read(file)) {
      if (!text) continue;
      ++texts;
      for (const ch of text) checked.add(lang + ch);
      const gaps = without(text, lang);
      if (gaps.length) report.missing.push(`${file} ${key}: ${gaps.join(' ')} in "${text.slice(0, 60)}"`);
    }
    report.tables.push({ file, texts });
    report.texts += texts;
  }
  report.characters = checked.size;
  for (const [lang, pictures] of missingFor) report.references[lang] = pictures.size;
  report.planted = without(planted.text, planted.language);
  return report;
}

async function main() {
  const failures = [];
  const check = (ok, what) => {
    console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
    if (!ok) failures.push(what);
  };
  const { server, url } = await startServer({ mounts: { '/': opt.site } });
  const browser = await launchBrowser();
  try {
    const game = await openGame(browser, `${url}?lang=en&country=US`);
    const t0 = Date.now();
    const r = await game.page.evaluate(checkInPage, kTables, kUnassigned, kPlanted);
    console.log(`checked ${r.texts} texts of ${r.tables.length} tables (${r.characters} characters by language) ` +
                `in ${Date.now() - t0} ms`);
    const stringTables = r.files.filter((f) => /^string_/.test(f));
    check(stringTables.length === 16, `the page ships the 16 string tables (${stringTables.join(' ')})`);
    for (const t of r.tables) check(t.texts > 0, `${t.file}: ${t.texts < 0 ? 'not in the page' : `${t.texts} texts`}`);
    // The unassigned code points all draw one box: the drawing the check looks for is the one a
    // missing glyph gets, not a glyph of some font.
    const references = Object.entries(r.references).filter(([, n]) => n !== 1);
    check(references.length === 0, `unassigned code points draw one missing-glyph box in every language ` +
                                   `(${JSON.stringify(r.references)})`);
    check(r.planted.length === 1 && r.planted[0] === 'U+0378',
          `the planted missing glyph is found (${r.planted.join(' ') || 'nothing found'})`);
    check(r.missing.length === 0, `every shipped text has a glyph for each character` +
                                  (r.missing.length ? `; missing:\n  ${r.missing.slice(0, 20).join('\n  ')}` : ''));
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

main().then((code) => process.exit(code), (e) => { console.error(`glyph_test.js: ${e.stack || e}`); process.exit(1); });
