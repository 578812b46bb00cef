// The page's side of the web host (WebHost.cpp, WebMain.cpp, WebAudioBackend.cpp, WebStorage.cpp):
// the functions they call, linked with --js-library.
mergeInto(LibraryManager.library, {
  ferrolin_open_tab: function(url) {
    // With noopener the browser hands back no window even when it opens one: nothing to check.
    window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
    return 1;
  },
  ferrolin_online: function() {
   return (typeof navigator === 'undefined' || navigator.onLine) ? 1 : 0; 
  },
  ferrolin_audio_init: function() {
    const Ctx = (typeof AudioContext !== 'undefined') ? AudioContext
              : (typeof webkitAudioContext !== 'undefined') ? webkitAudioContext : null;
    if (!Ctx) return 0;
    const ctx = new Ctx();
    const effects = ctx.createGain(), music = ctx.createGain();
    effects.connect(ctx.destination);
    music.connect(ctx.destination);
    const A = Module.ferrolinAudio = { ctx, effects, music, buffers: new Map(), loading: new Map(), voices: new Map() };
    const resume = () => { if (ctx.state === 'suspended') ctx.resume(); };
    for (const e of ['pointerdown', 'touchstart', 'keydown']) window.addEventListener(e, resume, { capture: true });
    A.load = (path) => {
      if (A.buffers.has(path)) return Promise.resolve(A.buffers.get(path));
      if (A.loading.has(path)) return A.loading.get(path);
      let bytes;
      try { bytes = FS.readFile(path); } catch (e) { return null; }
      const copy = bytes.slice().buffer;
      const p = new Promise((resolve) => ctx.decodeAudioData(copy, (b) => { A.buffers.set(path, b); A.loading.delete(path); resolve(b); },
                                                             () => { A.loading.delete(path); resolve(null); }));
      A.loading.set(path, p);
      return p;
    };
    A.start = (id, path, loop, offset, bus) => {
      const voice = { path, loop, bus, source: null, startedAt: 0, offset: offset || 0, paused: false, stopped: false };
      A.voices.set(id, voice);
      const begin = (buffer) => {
        if (voice.stopped || voice.paused || A.voices.get(id) !== voice) return;
        if (!buffer) { A.voices.delete(id); return; }
        const s = ctx.createBufferSource();
        s.buffer = buffer;
        s.loop = loop;
        s.connect(bus);
        s.onended = () => { if (A.voices.get(id) === voice && !voice.paused) A.voices.delete(id); };
        voice.source = s;
        voice.startedAt = ctx.currentTime - voice.offset;
        s.start(0, voice.offset % buffer.duration);
      };
      const p = A.load(path);
      if (!p) { A.voices.delete(id); return 0; }
      p.then(begin);
      return 1;
    };
    A.stop = (id) => {
      const v = A.voices.get(id);
      if (!v) return;
      v.stopped = true;
      A.voices.delete(id);
      if (v.source) { v.source.onended = null; try { v.source.stop(); } catch (e) {} }
    };
    A.pause = (id) => {
      const v = A.voices.get(id);
      if (!v || v.paused) return;
      v.paused = true;
      if (v.source) {
        v.offset = ctx.currentTime - v.startedAt;
        v.source.onended = null;
        try { v.source.stop(); } catch (e) {}
        v.source = null;
      }
    };
    A.resume = (id) => {
      const v = A.voices.get(id);
      if (!v || !v.paused) return;
      A.start(id, v.path, v.loop, v.offset, v.bus);
    };
    return 1;
  },
  ferrolin_audio_load: function(path) {
    const A = Module.ferrolinAudio;
    return A && A.load(UTF8ToString(path)) ? 1 : 0;
  },
  ferrolin_audio_unload: function(path) {
    const A = Module.ferrolinAudio;
    if (A) A.buffers.delete(UTF8ToString(path));
  },
  ferrolin_audio_play: function(id, path, loop, music) {
    const A = Module.ferrolinAudio;
    if (!A) return 0;
    A.stop(id);
    return A.start(id, UTF8ToString(path), !!loop, 0, music ? A.music : A.effects);
  },
  ferrolin_audio_stop: function(id) {
   const A = Module.ferrolinAudio; if (A) A.stop(id); 
  },
  ferrolin_audio_pause: function(id) {
   const A = Module.ferrolinAudio; if (A) A.pause(id); 
  },
  ferrolin_audio_resume: function(id) {
   const A = Module.ferrolinAudio; if (A) A.resume(id); 
  },
  ferrolin_audio_playing: function(id) {
    const A = Module.ferrolinAudio;
    return A && A.voices.has(id) ? 1 : 0;
  },
  ferrolin_audio_volume: function(music, v) {
    const A = Module.ferrolinAudio;
    if (A) (music ? A.music : A.effects).gain.value = Math.max(0, Math.min(1, v));
  },
  ferrolin_page_param: function(name) {
    const v = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (v === null) return 0;
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  },
  // The account the page signed in with for online play (index.html's form): "name" or
  // "password"; 0 when there is none. The password is handed over once and not kept on the page.
  ferrolin_account: function(field) {
    const account = Module.ferrolinAccount;
    const key = UTF8ToString(field);
    const v = account && typeof account[key] === 'string' ? account[key] : null;
    if (key === 'password' && account) delete account.password;
    if (v === null) return 0;
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  },
  ferrolin_browser_language: function() {
    const v = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  },
  ferrolin_pixel_ratio: function() {
   return window.devicePixelRatio || 1; 
  },
  ferrolin_copy_text: function(text) {
    if (!navigator.clipboard || !window.isSecureContext) return 0;
    navigator.clipboard.writeText(UTF8ToString(text)).catch(() => {});
    return 1;
  },
  ferrolin_page_ready: function(firstScene) {
    if (Module.onGameStarted) Module.onGameStarted(UTF8ToString(firstScene));
  },
  ferrolin_storage_sync: function() {
    if (Module.ferrolinStorage) Module.ferrolinStorage.request();
  },
});
