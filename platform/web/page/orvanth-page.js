'use strict';
// The page around the demo: reads the link, checks the browser, fetches the demo and its data files, waits for
// the click that lets the page play sound (and asks for full screen), starts the program and says how it ended.
// Whatever keeps the demo from running is said in one sentence on the page, never left to the console.
//
// What the page hands the program (Module.orvanth): the link's moment (startMs, paused), the decoded soundtrack
// under the name the demo opens (sounds) and the audio context that plays it; the program reports each frame
// (onFrame) and keeps its playing sounds in `playing`; its exit status is what main returns. window.orvanthPage shows the page's state to people
// testing it.
(function () {
  const SHOW_SECONDS = 290;                   // the length of the demo's script
  const DATA_FILES = 'data-files.json';      // the names the demo opens its data files under, from the build
  const DEMO_FACTS = 'demo-facts.json';      // the demo's exit statuses, from the build
  // A file of the site that sends nothing for this long counts as one that could not be fetched. Tests set
  // window.orvanthFetchTimeoutMs before the page loads so as not to wait this long.
  const FETCH_TIMEOUT_MS = 30_000;
  const fetchTimeoutMs = window.orvanthFetchTimeoutMs > 0 ? window.orvanthFetchTimeoutMs : FETCH_TIMEOUT_MS;

  const page = window.orvanthPage = {
    state: 'loading', sentence: '', exitStatus: null, errors: [],
    frames: 0, frameTimes: [], clickAt: null, firstFrameAt: null,
    // Seconds into the music the page is playing now, or null when none plays.
    audioTime() {
      const orvanth = window.Module && Module.orvanth;
      const sound = orvanth && orvanth.playing[orvanth.playing.length - 1];
      if (!sound || orvanth.audio.state !== 'running') return null;
      return orvanth.audio.currentTime - sound.startedAt + sound.offset;
    },
  };

  const element = id => document.getElementById(id);

  // One notice at a time: the loading line, the overlay that asks for the click, or the ending; none while the
  // show runs.
  function showNotice(id) {
    for (const notice of ['loading', 'overlay', 'ending']) element(notice).hidden = notice !== id;
  }

  // The first ending stands: a later failure (a file still arriving, the runtime's own report of an abort it has
  // already announced) does not replace the sentence.
  function say(sentence, state, offerAgain) {
    if (page.state === 'ended' || page.state === 'failed') return;
    page.state = state;
    page.sentence = sentence;
    element('sentence').textContent = sentence;
    element('again').hidden = !offerAgain;
    showNotice('ending');
    silence();
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  }
  const fail = sentence => say(sentence, 'failed', false);

  // However the show ends, its music stops with it and the audio context is closed (playing again loads the page
  // anew, with a context of its own).
  function silence() {
    const orvanth = window.Module && Module.orvanth;
    if (!orvanth || !orvanth.audio) return;
    for (const sound of orvanth.playing) {
      sound.source.onended = null;
      sound.source.stop();
    }
    if (orvanth.audio.state !== 'closed') orvanth.audio.close().catch(() => {});
  }

  class PageProblem extends Error {}

  // ?t=SECONDS starts the show at that moment (to the millisecond); &paused holds it as a silent still.
  function readLink(search) {
    const params = new URLSearchParams(search);
    const badLink = new PageProblem('This link asks for a moment the demo does not have: t must be a number of ' +
      `seconds from 0 to ${SHOW_SECONDS}, with at most three decimals (for example ?t=95.5, or ?t=95.5&paused ` +
      'for a still).');
    let startMs = 0;
    if (params.has('t')) {
      const [text, ...more] = params.getAll('t');
      if (more.length > 0 || !/^\d{1,3}(\.\d{1,3})?$/.test(text) || Number(text) > SHOW_SECONDS) throw badLink;
      startMs = Math.round(Number(text) * 1000);
    }
    if (params.has('paused') && params.get('paused') !== '') throw badLink;
    return { startMs, paused: params.has('paused') };
  }

  const notFetched = (name, why) => new PageProblem(`The demo's file "${name}" could not be fetched from this ` +
    `site${why ? ` (${why})` : ''}, so the demo cannot start.`);
  const nothingFor = `nothing arrived for ${fetchTimeoutMs / 1000} seconds`;

  // A file of the site, whole. One that does not come is a PageProblem naming it when the demo cannot start
  // without it, and null otherwise. It has not come when the site refuses it, when nothing of it arrives for
  // fetchTimeoutMs (a slow file that keeps arriving is waited for), or when fewer bytes arrive than it announced.
  async function fetchFile(name, { required }) {
    try {
      return await download(name);
    } catch (problem) {
      if (required) throw problem;
      return null;
    }
  }

  async function download(name) {
    const quiet = new AbortController();
    let timer;
    const waitAgain = () => {
      clearTimeout(timer);
      timer = setTimeout(() => quiet.abort(), fetchTimeoutMs);
    };
    waitAgain();
    try {
      let response;
      try {
        response = await fetch(name, { signal: quiet.signal });
      } catch (error) {
        throw notFetched(name, quiet.signal.aborted ? nothingFor : 'no answer from the site');
      }
      if (!response.ok) {
        quiet.abort();
        throw notFetched(name, `${response.status ? response.status + ' ' : ''}${response.statusText || 'refused'}`);
      }
      const chunks = [];
      let received = 0;
      const reader = response.body.getReader();
      try {
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          chunks.push(value);
          received += value.length;
          waitAgain();
        }
      } catch (error) {
        throw notFetched(name, quiet.signal.aborted ? nothingFor : 'the connection closed before all of it arrived');
      }
      // A length announced for an encoded body counts the encoded bytes, not the ones read here.
      const announced = response.headers.get('content-length');
      const encoded = !['', 'identity'].includes(response.headers.get('content-encoding') || '');
      if (announced !== null && !encoded && received < Number(announced)) {
        throw notFetched(name, `only ${received} of its ${announced} bytes arrived`);
      }
      const whole = new Uint8Array(received);
      chunks.reduce((at, chunk) => { whole.set(chunk, at); return at + chunk.length; }, 0);
      return whole.buffer;
    } finally {
      clearTimeout(timer);
    }
  }

  // A JSON file the build wrote for the page, with every one of `keys` of the kind `given` accepts; `what` says
  // what it gives when it does not.
  async function buildFacts(name, keys, given, what) {
    const text = new TextDecoder().decode(await fetchFile(name, { required: true }));
    let facts;
    try {
      facts = JSON.parse(text);
    } catch (error) {
      throw notFetched(name, 'what arrived is not readable JSON');
    }
    if (facts === null || !keys.every(key => given(facts[key]))) {
      throw notFetched(name, `what arrived does not ${what}`);
    }
    return facts;
  }
  // { strip, soundtrack, browser_soundtrack }: the strip is fetched under its own name; the soundtrack is fetched
  // as browsers decode it (browser_soundtrack) and handed to the program under the name the demo opens.
  const dataFileNames = () => buildFacts(DATA_FILES, ['strip', 'soundtrack', 'browser_soundtrack'],
    value => typeof value === 'string' && value !== '', 'name the demo\'s data files');
  // { escape_status, quit_status }: what main returns when Escape ends the demo, and when its window goes or its
  // music ends.
  const exitStatuses = () => buildFacts(DEMO_FACTS, ['escape_status', 'quit_status'], Number.isInteger,
                                        'give the demo\'s exit statuses');

  // The program, checked whole before the runtime is handed it: one cut short is a file that did not come.
  async function fetchProgram(name) {
    const wasm = await fetchFile(name, { required: true });
    if (!WebAssembly.validate(wasm)) throw notFetched(name, 'what arrived is not a whole WebAssembly program');
    return wasm;
  }

  // The runtime's script, small, loaded by the browser itself (so any policy the site sets for scripts holds);
  // it counts as not fetched when it has not come within the fetch timeout.
  function loadScript(name) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      const timer = setTimeout(() => reject(notFetched(name, `it had not arrived after ${fetchTimeoutMs / 1000} ` +
        'seconds')), fetchTimeoutMs);
      const settle = then => () => { clearTimeout(timer); then(); };
      script.src = name;
      script.onload = settle(resolve);
      script.onerror = settle(() => reject(notFetched(name, '')));
      document.body.appendChild(script);
    });
  }

  function clicked() {
    return new Promise(resolve => {
      showNotice('overlay');
      page.state = 'waiting for a click';
      element('overlay').addEventListener('click', () => { page.clickAt = performance.now(); resolve(); },
                                          { once: true });
    });
  }

  // Full screen is asked for; the show starts once the browser has answered (or has not, after a moment).
  function askForFullScreen() {
    const asked = document.documentElement.requestFullscreen
      ? document.documentElement.requestFullscreen({ navigationUI: 'hide' }).catch(() => {})
      : Promise.resolve();
    return Promise.race([asked, new Promise(resolve => setTimeout(resolve, 1500))]);
  }

  function endingSentence(status, statuses) {
    if (status === statuses.escape_status) return 'Escape ended the show.';
    if (status === statuses.quit_status) {
      const playing = Module.orvanth.playing || [];
      return playing.some(sound => sound.ended) ? 'The music has ended, and with it the show.'
        : 'The show ended: its window was closed.';
    }
    const reason = page.errors.join(' ');
    if (reason.includes('no suitable GL')) {
      return 'This browser\'s WebGL2 is below what the demo needs (its textures cannot be as wide as the ' +
        'greetings), so the demo cannot be shown.';
    }
    if (reason.includes('no GL context')) return noWebGL2;
    return `The demo stopped (status ${status})${reason ? ': ' + reason : '.'}`;
  }
  const noWebGL2 = 'This page needs WebGL2, which this browser does not offer or has turned off, so the demo ' +
    'cannot be shown.';

  async function start() {
    const link = readLink(window.location.search);
    if (!document.createElement('canvas').getContext('webgl2')) throw new PageProblem(noWebGL2);

    const audio = link.paused ? null : new AudioContext();
    const runtimeReady = new Promise(resolve => { window.Module = makeModule(link, audio, resolve); });
    const [names, statuses] = await Promise.all([dataFileNames(), exitStatuses()]);
    const [wasm, strip, soundtrack] = await Promise.all([
      fetchProgram('orvanth.wasm'),
      fetchFile(names.strip, { required: false }),
      link.paused ? null : fetchFile(names.browser_soundtrack, { required: true }),
    ]);
    Module.wasmBinary = wasm;
    if (soundtrack) {
      try {
        Module.orvanth.sounds[names.soundtrack] = await audio.decodeAudioData(soundtrack);
      } catch (error) {
        throw new PageProblem(`This browser cannot decode the demo's soundtrack ("${names.browser_soundtrack}"), so the demo ` +
          'cannot start.');
      }
    }
    await loadScript('orvanth.js');
    await runtimeReady;
    // Without the strip the demo runs on with an empty greetings texture, as it does anywhere else.
    if (strip) Module.FS.writeFile(names.strip, new Uint8Array(strip));

    if (!link.paused) {
      await clicked();
      await audio.resume();
      await askForFullScreen();
    }
    showNotice(null);
    page.state = 'running';
    // main's promise settles when the program ends, after all the frames it waited for.
    const status = await Module.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true });
    page.exitStatus = status;
    const ended = status === statuses.escape_status || status === statuses.quit_status;
    say(endingSentence(status, statuses), ended ? 'ended' : 'failed', ended);
  }

  function makeModule(link, audio, runtimeReady) {
    return {
      canvas: element('canvas'),
      print: line => console.log(line),
      printErr: line => { console.error(line); page.errors.push(line.replace(/^orvanth: /, '')); },
      onRuntimeInitialized: runtimeReady,
      onAbort: what => fail(stoppedSentence(what)),
      orvanth: {
        startMs: link.startMs, paused: link.paused, audio, sounds: {}, playing: [],
        onFrame() {
          const now = performance.now();
          if (page.frames === 0) page.firstFrameAt = now;
          page.frames += 1;
          page.frameTimes.push(now);
          if (page.frameTimes.length > 240) page.frameTimes.shift();
        },
      },
    };
  }

  const stoppedSentence = what => `The demo stopped with an error in this browser (${what}).`;

  element('again').addEventListener('click', () => window.location.reload());
  start().catch(error => {
    if (error instanceof PageProblem) return fail(error.message);
    const what = error && error.message ? error.message : error;
    // An error from inside the running program ends a show that had started.
    fail(page.state === 'running' ? stoppedSentence(what) : `The demo could not start in this browser (${what}).`);
  });
})();
