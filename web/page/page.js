// The page around the game (quorvane.js / quorvane.wasm / quorvane.data, the
// web build of the same sources as the desktop game):
// - one copy per browser: a second tab says the game is open elsewhere and
//   leaves the save alone (the Web Locks API, else a BroadcastChannel);
// - the data directory /data lives in IndexedDB (IDBFS): read before the
//   game starts, written through whenever the game saved (the game asks,
//   Module.qvPersist) and when the page is hidden or left;
// - input: the canvas's touches and mouse reach the game through SDL; Enter
//   and Space press the focused button (else tap), the arrows and Tab move the
//   focus, Escape and the browser's back gesture are the back key;
// - sound starts with the first touch or key, as browsers require; a tab in
//   the background gets no frames, so the game clock stands still there;
// - window.quorvane.request(line) answers one automation-protocol line (as
//   `quorvane sim` does) and window.quorvane.ready settles once the game runs;
//   window.quorvane.stored() settles once what the game saved is in IndexedDB;
// - the address's query: ?seed=N, ?lang=CODE, ?drive=1 (only requests advance
//   the game), ?offline=1 (no server);
// - a service worker (sw.js) keeps the build for offline play.
'use strict';
(function () {
  // The build's stamp (scripts/web writes it): the game's files are asked for with it, so a
  // browser's cached copy of an older build is never mixed with this one.
  const BUILD = '@BUILD@';
  const screen = document.getElementById('screen');
  const message = document.getElementById('message');
  const bar = document.getElementById('bar');
  const fill = document.getElementById('fill');
  const again = document.getElementById('again');
  const canvas = document.getElementById('canvas');
  const query = new URLSearchParams(location.search);

  let readyResolve, readyReject;
  const ready = new Promise((resolve, reject) => { readyResolve = resolve; readyReject = reject; });
  ready.catch(() => {});  // a page that cannot start says so on screen; a caller may still listen
  let started = false;
  let ended = false;

  function show(text, withBar) {
    screen.hidden = false;
    message.textContent = text;
    bar.hidden = !withBar;
  }
  function fail(text) {
    show(text, false);
    readyReject(new Error(text));
  }

  // --- the automation protocol ------------------------------------------------------------
  // Requests are answered one after the other, in order, once the game runs.
  let queue = ready;
  window.quorvane = {
    ready,
    stored: () => stored(),
    request(line) {
      const answer = queue.then(() => {
        if (ended) return JSON.stringify({ok: false, error: 'the game has ended'});
        return Module.ccall('qv_request', 'string', ['string'], [String(line)]);
      });
      queue = answer.catch(() => {});
      return answer;
    },
  };

  // --- the saves ---------------------------------------------------------------------------
  // One write to IndexedDB at a time; a save during one is written by the next.
  let syncing = false, persistAgain = false;
  let idle = [];  // the callers of stored(), told when no write is left
  function persist() {
    if (!started) return;
    if (syncing) { persistAgain = true; return; }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) {
        const text = (err && (err.message || err.name || err.errno)) || String(err);
        if (!ended) Module.ccall('qv_storage_failed', null, ['string'], ['IndexedDB: ' + text]);
      }
      if (persistAgain) { persistAgain = false; persist(); return; }
      const waiting = idle; idle = [];
      waiting.forEach((f) => f());
    });
  }
  // A Promise that settles once everything the game saved so far is in IndexedDB.
  function stored() {
    return queue.then(() => new Promise((resolve) => {
      if (!syncing && !persistAgain) resolve(); else idle.push(resolve);
    }));
  }

  // --- the game module -----------------------------------------------------------------------
  const args = [];
  if (query.has('seed')) args.push('--seed', query.get('seed'));
  if (query.has('lang')) args.push('--lang', query.get('lang'));
  if (query.get('drive') === '1') args.push('--drive');
  // The server is the one that served the page; opened from a file there is none.
  if (query.get('offline') !== '1' && location.protocol.startsWith('http')) args.push('--server', location.origin);

  window.Module = {
    canvas,
    locateFile: (path, prefix) => (prefix || '') + path + '?v=' + BUILD,
    arguments: args,
    noExitRuntime: true,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus(text) {
      if (started || !text) return;
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
      if (m) fill.style.width = Math.min(100, (100 * Number(m[1])) / Number(m[2])) + '%';
    },
    preRun: [() => {
      // The data directory comes from IndexedDB before the game reads it; if it
      // cannot be read the game does not start, so nothing can overwrite it.
      FS.mkdir('/data');
      FS.mount(IDBFS, {}, '/data');
      Module.addRunDependency('qv-data');
      FS.syncfs(true, (err) => {
        if (err) {
          fail('The saved game in this browser cannot be read (' + (err.message || err) +
               '), so the game does not start and leaves it as it is.');
          return;
        }
        Module.removeRunDependency('qv-data');
      });
    }],
    qvPersist: persist,
    qvStarted() {
      // Milliseconds from the start of the page's loading to the game's first frame (docs/NUMBERS.md).
      window.quorvane.firstFrameMs = performance.now();
      started = true;
      screen.hidden = true;
      canvas.focus();
      readyResolve();
    },
    qvFailed(text) { fail('The game cannot start: ' + text); },
    qvEnded(saveError) {
      ended = true;
      persist();
      canvas.hidden = true;
      show(saveError ? 'The game ended, but its data could not be saved: ' + saveError
                     : 'Thanks for playing.', false);
      again.hidden = false;
    },
    onAbort(what) { fail('The game stopped: ' + what); },
  };
  again.addEventListener('click', () => location.reload());

  // --- input the canvas does not give SDL ------------------------------------------------------
  let sound = false;
  function firstInput() {
    // Browsers start sound only from a touch or a key: the game opens its sound output here,
    // inside the handler of the first one.
    if (started && !ended) Module._qv_input();
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
    if (!sound && sdl && sdl.audioContext) sound = true;
    armBack();
  }
  // (A finger's touch activates the page only when it lifts: the sound resumes then.)
  window.addEventListener('pointerdown', firstInput, true);
  window.addEventListener('pointerup', firstInput, true);
  window.addEventListener('touchend', firstInput, true);
  window.addEventListener('keydown', (e) => {
    firstInput();
    if (!started || ended) return;
    if (e.repeat) return;
    // Escape is the back key; Enter and Space press the focused button (else tap), the arrows
    // and Tab move the focus, as on the desktop (the numbers of WebPlatform::Key).
    const keys = {Enter: 1, ' ': 1, ArrowUp: 2, ArrowDown: 3, ArrowLeft: 4, ArrowRight: 5, Tab: e.shiftKey ? 7 : 6};
    if (e.key === 'Escape') { e.preventDefault(); Module._qv_back(); }
    else if (e.key in keys) { e.preventDefault(); Module._qv_key(keys[e.key]); }
  });
  // The back gesture: a history entry of our own that the gesture takes back.
  let armed = false;
  function armBack() {
    if (armed || ended) return;
    history.pushState({quorvane: true}, '');
    armed = true;
  }
  window.addEventListener('popstate', () => {
    if (!armed || ended || !started) return;
    armed = false;
    Module._qv_back();
    armBack();
  });
  document.addEventListener('visibilitychange', () => {
    if (!started || ended) return;
    Module._qv_visible(document.hidden ? 0 : 1);
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext) {
      if (document.hidden) sdl.audioContext.suspend(); else if (sound) sdl.audioContext.resume();
    }
    if (document.hidden) persist();
  });
  window.addEventListener('pagehide', persist);
  // No pinch or double-tap zoom, no pull-to-refresh.
  document.addEventListener('touchmove', (e) => e.preventDefault(), {passive: false});
  document.addEventListener('gesturestart', (e) => e.preventDefault());

  // --- one copy per browser ---------------------------------------------------------------------
  const ALREADY_OPEN = 'Quorvane is already open in another tab or window of this browser. ' +
                       'Play there, or close it and reload this page (two copies would overwrite each other\'s saves).';
  function load() {
    show('Loading…', true);
    const script = document.createElement('script');
    script.src = 'quorvane.js?v=' + BUILD;
    script.onerror = () => fail('The game could not be downloaded.');
    document.body.appendChild(script);
  }
  function withOneCopy(start) {
    if (navigator.locks && navigator.locks.request) {
      navigator.locks.request('quorvane-data', {ifAvailable: true}, (lock) => {
        if (!lock) { fail(ALREADY_OPEN); return undefined; }
        start();
        return new Promise(() => {});  // held for the page's life
      });
      return;
    }
    // Without Web Locks (a page served over plain http to another machine): ask the others.
    const channel = new BroadcastChannel('quorvane-data');
    let state = 'asking';  // then 'running', or 'refused' when another copy answered
    channel.onmessage = (e) => {
      if (e.data === 'here?' && state === 'running') channel.postMessage('here');
      else if (e.data === 'here' && state === 'asking') state = 'refused';
    };
    channel.postMessage('here?');
    setTimeout(() => {
      if (state === 'refused') { channel.close(); fail(ALREADY_OPEN); return; }
      state = 'running';
      start();
    }, 300);
  }

  // --- offline after the first visit ----------------------------------------------------------------
  if ('serviceWorker' in navigator && window.isSecureContext && query.get('nosw') !== '1') {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('no offline copy: ' + e));
  }

  withOneCopy(load);
})();
