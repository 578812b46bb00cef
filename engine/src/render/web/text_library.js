// The page's side of the engine's text (FontCacheWeb.cpp): lays text out and draws it on a 2-D
// canvas. Linked with --js-library.
//
// ferrolin_text_run lays the text out and, when `draw` is set, draws it. Writes into `out` (ints):
//   [0] box width, [1] box height, [2] line count, [3] pixels wide, [4] pixels high, [5] left, [6] top,
//   [7] glyphs, [8] unknown glyphs, then per line (at most `maxLines`): start, length (UTF-8 bytes),
//   left, width, ink left, top, right, bottom.
// Returns the coverage (malloc'ed, pixels wide x high bytes) when drawn, else 0.
mergeInto(LibraryManager.library, {
  ferrolin_text_run: function(textPtr, familyPtr, px, boxWidth, boxHeight, hAlign, vAlign, langPtr, draw, out, maxLines) {
  const text = UTF8ToString(textPtr);
  const family = UTF8ToString(familyPtr);
  const lang = UTF8ToString(langPtr);
  const T = Module.ferrolinText || (Module.ferrolinText = (() => {
    const canvas = (typeof OffscreenCanvas !== 'undefined') ? new OffscreenCanvas(16, 16)
                                                             : document.createElement('canvas');
    const ctx = canvas.getContext('2d', { willReadFrequently: true });
    const enc = new TextEncoder();
    return { canvas, ctx, enc,
             graphemes: (typeof Intl !== 'undefined' && Intl.Segmenter) ? new Intl.Segmenter(undefined, { granularity: 'grapheme' }) : null,
             words: (typeof Intl !== 'undefined' && Intl.Segmenter) ? new Intl.Segmenter(undefined, { granularity: 'word' }) : null };
  })());
  const ctx = T.ctx;
  const quoted = family.replace(/["\\]/g, '');
  const font = px + 'px "' + quoted + '", "DejaVu Sans", "Noto Sans", "Noto Sans CJK KR", sans-serif';
  ctx.font = font;
  ctx.textBaseline = 'alphabetic';
  ctx.textAlign = 'left';
  const probe = ctx.measureText('Hg');
  const ascent = Math.round(probe.fontBoundingBoxAscent || px * 0.93);
  const lineHeight = Math.ceil((probe.fontBoundingBoxAscent || px * 0.93) + (probe.fontBoundingBoxDescent || px * 0.24));
  const width = (s) => ctx.measureText(s).width;
  const isSpace = (s) => /^\s+$/.test(s);
  const isHangul = (s) => /[\u1100-\u11ff\u3130-\u318f\uac00-\ud7af]/.test(s);
  const graphemes = (s) => T.graphemes ? Array.from(T.graphemes.segment(s), (g) => g.segment) : Array.from(s);
  // Break opportunities: words (a run of Hangul stays whole, as Korean breaks at its spaces), each
  // with the spaces after it; ideographs and kana break between any two.
  const pieces = (para) => {
    const segs = T.words ? Array.from(T.words.segment(para), (w) => w.segment) : para.split(/(\s+)/).filter((x) => x.length);
    const out = [];
    for (const seg of segs) {
      if (isSpace(seg) && out.length) { out[out.length - 1] += seg; continue; }
      if (/[\u3040-\u30ff\u3400-\u9fff\uf900-\ufaff]/.test(seg) && !isHangul(seg)) {
        for (const g of graphemes(seg)) out.push(g);
        continue;
      }
      // Korean: the word segmenter may split a run of syllables; glue until a space.
      if (out.length && isHangul(seg) && isHangul(out[out.length - 1]) && !/\s$/.test(out[out.length - 1])) {
        out[out.length - 1] += seg;
        continue;
      }
      out.push(seg);
    }
    return out;
  };
  // Lines as [start, end) in UTF-16 indices of `text`.
  const lines = [];
  let at = 0;
  for (const para of text.split('\n')) {
    if (boxWidth <= 0 || width(para) <= boxWidth) {
      lines.push([at, at + para.length]);
    } else {
      let start = at, cur = '', pos = at;
      const flush = () => { lines.push([start, pos]); start = pos; cur = ''; };
      for (const piece of pieces(para)) {
        const trimmed = (cur + piece).replace(/\s+$/, '');
        if (cur.length && width(trimmed) > boxWidth) flush();
        if (!cur.length && width(piece.replace(/\s+$/, '')) > boxWidth) {
          // Wider than a line alone: it breaks inside, between graphemes.
          for (const g of graphemes(piece)) {
            if (cur.length && width((cur + g).replace(/\s+$/, '')) > boxWidth) flush();
            cur += g;
            pos += g.length;
          }
          continue;
        }
        cur += piece;
        pos += piece.length;
      }
      if (cur.length || start === at) lines.push([start, pos]);
    }
    at += para.length + 1;
  }
  const textHeight = lines.length * lineHeight;
  const boxW = boxWidth > 0 ? boxWidth : Math.ceil(Math.max(0, ...lines.map(([a, b]) => width(text.slice(a, b).replace(/\s+$/, '')))));
  const boxH = boxHeight > 0 ? boxHeight : textHeight;
  let top0 = 0;
  if (vAlign === 1) top0 = Math.trunc((boxH - textHeight) / 2);
  if (vAlign === 2) top0 = boxH - textHeight;
  const placed = [];
  let padL = 0, padT = 0, padR = 0, padB = 0, glyphs = 0;
  lines.forEach(([a, b], i) => {
    const s = text.slice(a, b);
    const shown = s.replace(/\s+$/, '');
    const m = ctx.measureText(shown);
    const w = Math.round(m.width);
    let x = 0;
    if (hAlign === 1) x = Math.trunc((boxW - w) / 2);
    if (hAlign === 2) x = boxW - w;
    const lineTop = top0 + i * lineHeight, baseline = lineTop + ascent;
    let ink = [0, 0, 0, 0];
    if (shown.length && (m.actualBoundingBoxRight + m.actualBoundingBoxLeft) > 0) {
      ink = [Math.floor(x - m.actualBoundingBoxLeft), Math.floor(baseline - m.actualBoundingBoxAscent),
             Math.ceil(x + m.actualBoundingBoxRight), Math.ceil(baseline + m.actualBoundingBoxDescent)];
      // Lines a fixed height cuts stay cut; the others may grow the coverage.
      if (lineTop >= 0 && lineTop + lineHeight <= boxH) {
        padL = Math.max(padL, -ink[0]); padT = Math.max(padT, -ink[1]);
        padR = Math.max(padR, ink[2] - boxW); padB = Math.max(padB, ink[3] - boxH);
      }
    }
    glyphs += graphemes(s).length;
    const startBytes = T.enc.encode(text.slice(0, a)).length;
    placed.push({ startBytes, bytes: T.enc.encode(s).length, x, w, baseline, shown, ink });
  });
  const pw = boxW > 0 && boxH > 0 ? boxW + padL + padR : 0;
  const ph = boxW > 0 && boxH > 0 ? boxH + padT + padB : 0;
  const ints = [boxW, boxH, lines.length, pw, ph, padL, padT, glyphs, 0];
  for (const l of placed.slice(0, maxLines)) ints.push(l.startBytes, l.bytes, l.x, l.w, l.ink[0], l.ink[1], l.ink[2], l.ink[3]);
  HEAP32.set(ints, out >> 2);
  if (!draw || pw <= 0 || ph <= 0) return 0;
  if (T.canvas.width < pw || T.canvas.height < ph) {
    T.canvas.width = Math.max(T.canvas.width, pw);
    T.canvas.height = Math.max(T.canvas.height, ph);
  }
  ctx.font = font;
  ctx.textBaseline = 'alphabetic';
  ctx.textAlign = 'left';
  ctx.clearRect(0, 0, pw, ph);
  ctx.fillStyle = '#fff';
  if (lang) { try { ctx.lang = lang.replace('_', '-'); } catch (e) {} }
  for (const l of placed) if (l.shown.length) ctx.fillText(l.shown, padL + l.x, padT + l.baseline);
  const data = ctx.getImageData(0, 0, pw, ph).data;
  const ptr = _malloc(pw * ph);
  if (!ptr) return 0;
  // The coverage is made whole first and copied into the heap at once (one look at the heap's
  // current view, which may have grown).
  const alpha = new Uint8Array(pw * ph);
  for (let i = 0, n = pw * ph; i < n; ++i) alpha[i] = data[i * 4 + 3];
  // A fixed height cuts the lines that reach past it, as the desktop's does.
  if (boxHeight > 0) {
    for (let y = 0; y < ph; ++y) {
      if (y >= padT && y < padT + boxH) continue;
      alpha.fill(0, y * pw, (y + 1) * pw);
    }
  }
  HEAPU8.set(alpha, ptr);
  return ptr;
},
});
