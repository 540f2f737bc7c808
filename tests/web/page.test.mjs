// The demo's page in a real browser: Debian's chromium, headless, drawing WebGL2 with Mesa's llvmpipe through the X
// display it runs under (scripts/test-web.sh starts one). Run with `node --test` from this folder.
//
// Environment: ORVANTH_SITE (the built site), ORVANTH_CAPTURE (the native orvanth-capture, run in its run folder),
// ORVANTH_SHORT_SOUNDTRACK (a soundtrack of a few seconds, Opus like the site's), ORVANTH_WORK (a scratch folder).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

const site = process.env.ORVANTH_SITE;
const capture = process.env.ORVANTH_CAPTURE;
const shortSoundtrack = process.env.ORVANTH_SHORT_SOUNDTRACK;
const work = process.env.ORVANTH_WORK;
// The strip under the name the build gave the page.
const DATA_FILES = JSON.parse(fs.readFileSync(path.join(site, 'data-files.json'), 'utf8'));
const STRIP = DATA_FILES.strip;
const SOUNDTRACK = DATA_FILES.browser_soundtrack;
// The exit statuses the build gave the page.
const DEMO_FACTS = JSON.parse(fs.readFileSync(path.join(site, 'demo-facts.json'), 'utf8'));
const WIDTH = 320;
const HEIGHT = 180;

// Ways the test's site serves a file wrong, each given the file it stands for.
const faults = {
  // announces the whole file, sends half of it and closes the connection
  'cut short': (file, response) => {
    const bytes = fs.readFileSync(file);
    response.writeHead(200, { 'content-length': bytes.length });
    response.write(bytes.subarray(0, bytes.length >> 1), () => response.destroy());
  },
  // sends the first half of the file as a whole file
  'half a file': (file, response) => {
    const bytes = fs.readFileSync(file);
    const half = bytes.subarray(0, bytes.length >> 1);
    response.writeHead(200, { 'content-length': half.length }).end(half);
  },
  // answers with JSON that names no soundtrack
  'not the file': (file, response) => response.writeHead(200).end('{"strip": "a.png"}'),
  // takes the request and never answers
  'no answer': () => {},
};

// The slow variant keeps the program back until the test lets it go.
const slowProgram = {};
slowProgram.arrived = new Promise(resolve => {
  slowProgram.serve = (file, response) => {
    slowProgram.release = () => sendFile(file, response);
    resolve();
  };
});

// The site, and variants of it under their own prefixes: /no-strip/ lacks the strip, /no-soundtrack/, /no-wasm/,
// /no-data-files/ and /no-demo-facts/ lack a file the demo cannot start without, /short-soundtrack/ serves a
// soundtrack of a few seconds, /slow/ holds the program back; faulty variants (faultyVariant) serve one file
// wrong. A variant maps a file's name to the file served instead, null for none, or a function that serves it.
const variants = {
  '': {},
  'no-strip': { [STRIP]: null },
  'no-soundtrack': { [SOUNDTRACK]: null },
  'no-wasm': { 'orvanth.wasm': null },
  'no-data-files': { 'data-files.json': null },
  'no-demo-facts': { 'demo-facts.json': null },
  'short-soundtrack': { [SOUNDTRACK]: shortSoundtrack },
  'slow': { 'orvanth.wasm': slowProgram.serve },
};

// The prefix of a variant of the site whose file `name` is served with `fault`.
function faultyVariant(name, fault) {
  const prefix = `faulty-${Object.keys(variants).length}`;
  variants[prefix] = { [name]: (file, response) => faults[fault](file, response) };
  return prefix;
}

function sendFile(file, response) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream',
                            'content-length': fs.statSync(file).size });
  fs.createReadStream(file).pipe(response);
}

function serveSite() {
  const server = http.createServer((request, response) => {
    const parts = decodeURIComponent(new URL(request.url, 'http://page').pathname).split('/').slice(1);
    const variant = parts.length > 1 && parts[0] in variants ? parts.shift() : '';
    const name = parts.join('/') || 'index.html';
    const replaced = variants[variant][name];
    const siteFile = path.join(site, path.basename(name));
    if (typeof replaced === 'function') {
      replaced(siteFile, response);
      return;
    }
    const file = replaced === undefined ? siteFile : replaced;
    if (file === null || !fs.existsSync(file)) {
      response.writeHead(404).end('not here');
      return;
    }
    sendFile(file, response);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const chromiumFlags = [
  '--use-gl=angle', '--use-angle=gl', '--ignore-gpu-blocklist',  // WebGL2 on llvmpipe through the X display
  '--disable-background-networking', '--disable-component-update', '--disable-default-apps', '--disable-sync',
  '--no-first-run', '--no-default-browser-check', '--disable-features=Translate,MediaRouter',
  ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
];

function launch(extraFlags = []) {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,  // the new headless mode, which draws WebGL2 through the GL given below
    args: [...chromiumFlags, ...extraFlags],
    defaultViewport: { width: WIDTH, height: HEIGHT },
    protocolTimeout: 600_000,
  });
}

let server;
let browser;
let base;

before(async () => {
  for (const [name, value] of Object.entries({ site, capture, shortSoundtrack, work }))
    assert.ok(value, `the environment does not name ${name} (scripts/test-web.sh sets it)`);
  server = await serveSite();
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.closeAllConnections();
  server?.close();
});

// `prepare` runs in the page, with `prepareArgs`, before the page's own scripts.
async function openPage(address, { prepare, prepareArgs = [] } = {}) {
  const page = await browser.newPage();
  page.setDefaultTimeout(300_000);
  const problems = [];
  page.on('pageerror', error => problems.push(String(error)));
  if (prepare) await page.evaluateOnNewDocument(prepare, ...prepareArgs);
  await page.goto(`${base}${address}`);
  return { page, problems };
}

const pageState = page => page.evaluate(() => ({ ...window.orvanthPage }));

// Marks, through Web Audio itself, every sound source the page starts and whether it was stopped.
function watchSources() {
  window.startedSources = [];
  const { start, stop } = AudioBufferSourceNode.prototype;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.startedSources.push(this);
    return start.apply(this, args);
  };
  AudioBufferSourceNode.prototype.stop = function (...args) {
    this.stopped = true;
    return stop.apply(this, args);
  };
}

// Once the page's audio context (if it made one) is closed: how many sources had started and how many of those
// were never stopped (watchSources counts them).
async function silenced(page) {
  await page.waitForFunction(() => !(window.Module && Module.orvanth.audio) || Module.orvanth.audio.state === 'closed',
                             { polling: 100 });
  return page.evaluate(() => {
    const started = window.startedSources || [];
    return { started: started.length, playing: started.filter(source => !source.stopped).length };
  });
}

const escapeRegExp = text => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
// The sentence for a file of the site that could not be fetched, with its reason when one is given.
const notFetched = (name, reason) => new RegExp(`^The demo's file "${escapeRegExp(name)}" could not be fetched ` +
  `from this site${reason ? ` \\(${escapeRegExp(reason)}\\)` : ''}, so the demo cannot start\\.$`);

async function waitForState(page, states) {
  await page.waitForFunction(wanted => wanted.includes(window.orvanthPage.state), { polling: 100 }, states);
  return pageState(page);
}

// The page's canvas as pixels, once the still has been drawn twice (the second time at the same moment).
async function stillOf(page) {
  await page.waitForFunction(() => window.orvanthPage.frames >= 2, { polling: 100 });
  const shot = await page.screenshot({ clip: { x: 0, y: 0, width: WIDTH, height: HEIGHT }, type: 'png' });
  return PNG.sync.read(Buffer.from(shot));
}

function nativeStill(seconds) {
  const out = path.join(work, `native-${seconds}.png`);
  if (!fs.existsSync(out)) {
    execFileSync(capture, ['--at', String(seconds), '--size', `${WIDTH}x${HEIGHT}`, '--out', out, '--quiet'],
                 { cwd: path.dirname(capture) });
  }
  return PNG.sync.read(fs.readFileSync(out));
}

// How many of the pixels have every colour channel within `tolerance` of the other picture's, and the largest
// difference seen.
function closeness(a, b, tolerance) {
  assert.equal(a.width, b.width);
  assert.equal(a.height, b.height);
  let close = 0;
  let largest = 0;
  for (let i = 0; i < a.width * a.height; ++i) {
    let worst = 0;
    for (let c = 0; c < 3; ++c) worst = Math.max(worst, Math.abs(a.data[i * 4 + c] - b.data[i * 4 + c]));
    if (worst <= tolerance) close += 1;
    largest = Math.max(largest, worst);
  }
  return { share: close / (a.width * a.height), largest };
}

// The share of pixels whose channels are all above 200 of 255.
function whiteShare(picture) {
  let white = 0;
  for (let i = 0; i < picture.width * picture.height; ++i) {
    if (picture.data[i * 4] > 200 && picture.data[i * 4 + 1] > 200 && picture.data[i * 4 + 2] > 200) white += 1;
  }
  return white / (picture.width * picture.height);
}

describe('a still at a moment matches the native capture of that moment', () => {
  const moments = [
    { seconds: 9, what: 'the title in the intro' },
    { seconds: 150, what: 'inside the sculpture' },
    { seconds: 240, what: 'the greetings' },
  ];
  for (const { seconds, what } of moments) {
    test(`${seconds} s: ${what}`, async () => {
      const { page, problems } = await openPage(`/?t=${seconds}&paused`);
      const picture = await stillOf(page);
      const state = await pageState(page);
      await page.close();
      fs.writeFileSync(path.join(work, `page-${seconds}.png`), PNG.sync.write(picture));
      const { share, largest } = closeness(picture, nativeStill(seconds), 8);
      console.log(`# ${seconds} s: ${(share * 100).toFixed(3)} % of pixels within 8/255, largest difference ${largest}`);
      assert.equal(state.state, 'running');
      assert.deepEqual(problems, []);
      assert.ok(share >= 0.99, `only ${(share * 100).toFixed(2)} % of pixels within 8/255 of the native still`);
    });
  }
});

describe('the show with its music', () => {
  test('the overlay names the demo and its click starts the music', async () => {
    const { page, problems } = await openPage('/');
    await waitForState(page, ['waiting for a click']);
    const overlay = await page.$eval('#overlay', element => element.innerText);
    assert.match(overlay, /Orvanth I/);
    assert.match(overlay, /[Cc]lick/);
    await page.click('#overlay');
    await page.waitForFunction(() => window.orvanthPage.frames >= 1, { polling: 100 });
    const heard = await page.evaluate(() => window.orvanthPage.audioTime());
    await new Promise(resolve => setTimeout(resolve, 1500));
    const later = await page.evaluate(() => window.orvanthPage.audioTime());
    await page.close();
    assert.ok(heard !== null && later - heard > 1, `the music's clock went from ${heard} to ${later}`);
    assert.deepEqual(problems, []);
  });

  // However the show ends, its sentence is said and its music stops: no source plays on, the audio context is
  // closed and the page's music clock is gone.
  const endings = [
    { how: 'Escape', address: '/', end: page => page.keyboard.press('Escape'),
      state: 'ended', exitStatus: DEMO_FACTS.escape_status, sentence: 'Escape ended the show.' },
    { how: 'leaving full screen', address: '/',
      end: async page => {
        await page.waitForFunction(() => document.fullscreenElement !== null, { polling: 100 });
        await page.evaluate(() => document.exitFullscreen());
      },
      state: 'ended', exitStatus: DEMO_FACTS.escape_status, sentence: 'Escape ended the show.' },
    { how: 'the music\'s end', address: '/short-soundtrack/', end: null,
      state: 'ended', exitStatus: DEMO_FACTS.quit_status, sentence: 'The music has ended, and with it the show.' },
    { how: 'an error inside the running program', address: '/',
      end: page => page.evaluate(() => {
        WebGL2RenderingContext.prototype.drawArrays = () => { throw new Error('the GL is gone'); };
      }),
      state: 'failed', exitStatus: null, sentence: 'The demo stopped with an error in this browser (the GL is gone).' },
  ];
  for (const { how, address, end, state, exitStatus, sentence } of endings) {
    test(`${how} ends the show and its music`, async () => {
      const { page, problems } = await openPage(address, { prepare: watchSources });
      await waitForState(page, ['waiting for a click']);
      await page.click('#overlay');
      await page.waitForFunction(() => window.orvanthPage.frames >= 1, { polling: 100 });
      if (end) await end(page);
      const ended = await waitForState(page, ['ended', 'failed']);
      const again = await page.$eval('#again', element => !element.hidden);
      const sources = await silenced(page);
      const clock = await page.evaluate(() => window.orvanthPage.audioTime());
      await page.close();
      assert.equal(ended.state, state);
      assert.equal(ended.exitStatus, exitStatus);
      assert.equal(ended.sentence, sentence);
      assert.equal(again, state === 'ended', 'the page offers to play it again only after an ending');
      assert.ok(sources.started >= 1, 'the page started no sound source');
      assert.equal(sources.playing, 0, 'a sound source plays on after the show');
      assert.equal(clock, null);
      assert.deepEqual(problems, []);
    });
  }
});

test('while the files load a line says so, and the show follows them', async () => {
  const { page, problems } = await openPage('/slow/?t=9&paused');
  await slowProgram.arrived;
  const loading = await page.$eval('#loading',
                                   element => ({ visible: element.checkVisibility(), text: element.innerText }));
  const before = await pageState(page);
  slowProgram.release();
  const running = await waitForState(page, ['running', 'failed']);
  const loadingAfter = await page.$eval('#loading', element => element.checkVisibility());
  await page.close();
  assert.equal(before.state, 'loading');
  assert.ok(loading.visible, 'the loading line is not shown');
  assert.match(loading.text, /^The demo is loading its files\.$/);
  assert.equal(running.state, 'running');
  assert.ok(!loadingAfter, 'the loading line stays over the show');
  assert.deepEqual(problems, []);
});

test('without the strip the intro is all white and the show goes on', async () => {
  const { page, problems } = await openPage('/no-strip/?t=9&paused');
  const picture = await stillOf(page);
  const framesThen = (await pageState(page)).frames;
  await page.waitForFunction(then => window.orvanthPage.frames > then + 1, { polling: 100 }, framesThen);
  const state = await pageState(page);
  await page.close();
  assert.ok(whiteShare(picture) > 0.95, `white on ${whiteShare(picture)} of the picture`);
  assert.equal(state.state, 'running');
  assert.deepEqual(problems, []);
});

describe('what keeps the demo from running is said in one sentence', () => {
  // Files of the site served wrong; a file that does not answer is given up on after SHORT_TIMEOUT_MS here.
  const SHORT_TIMEOUT_MS = 2000;
  const seconds = SHORT_TIMEOUT_MS / 1000;
  // The runtime's script is loaded by the browser, which tells the page no reason.
  const fileFaults = [
    ...['data-files.json', 'orvanth.wasm', SOUNDTRACK].flatMap(name => [
      { name, fault: 'cut short', reason: 'the connection closed before all of it arrived' },
      { name, fault: 'no answer', reason: `nothing arrived for ${seconds} seconds` },
    ]),
    { name: 'orvanth.js', fault: 'cut short', reason: null },
    { name: 'orvanth.js', fault: 'no answer', reason: `it had not arrived after ${seconds} seconds` },
    { name: 'data-files.json', fault: 'half a file', reason: 'what arrived is not readable JSON' },
    { name: 'data-files.json', fault: 'not the file', reason: 'what arrived does not name the demo\'s data files' },
    { name: 'demo-facts.json', fault: 'half a file', reason: 'what arrived is not readable JSON' },
    { name: 'demo-facts.json', fault: 'not the file', reason: 'what arrived does not give the demo\'s exit statuses' },
    { name: 'orvanth.wasm', fault: 'half a file', reason: 'what arrived is not a whole WebAssembly program' },
  ];
  const wasmBytes = fs.statSync(path.join(site, 'orvanth.wasm')).size;
  const cases = [
    { why: 'the soundtrack cannot be fetched', address: '/no-soundtrack/',
      sentence: notFetched(SOUNDTRACK, '404 Not Found') },
    { why: 'the program cannot be fetched', address: '/no-wasm/',
      sentence: notFetched('orvanth.wasm', '404 Not Found') },
    { why: 'the data files\' names cannot be fetched', address: '/no-data-files/',
      sentence: notFetched('data-files.json', '404 Not Found') },
    { why: 'the exit statuses cannot be fetched', address: '/no-demo-facts/',
      sentence: notFetched('demo-facts.json', '404 Not Found') },
    ...fileFaults.map(({ name, fault, reason }) => ({
      why: `${name}: ${fault}`, address: `/${faultyVariant(name, fault)}/`, sentence: notFetched(name, reason),
      ...(fault === 'no answer'
        ? { prepare: ms => { window.orvanthFetchTimeoutMs = ms; }, prepareArgs: [SHORT_TIMEOUT_MS] } : {}),
    })),
    { why: 'orvanth.wasm: cut short, and the browser hands on what came', address: '/',
      sentence: notFetched('orvanth.wasm', `only ${wasmBytes >> 1} of its ${wasmBytes} bytes arrived`),
      prepare: name => {
        const real = window.fetch;
        window.fetch = async (...args) => {
          const response = await real(...args);
          if (!String(args[0]).endsWith(name)) return response;
          const whole = await response.arrayBuffer();
          return new Response(whole.slice(0, whole.byteLength >> 1),
                              { status: response.status, headers: response.headers });
        };
      },
      prepareArgs: ['orvanth.wasm'] },
    ...['?t=soon', '?t=-1', '?t=291', '?t=9.1234', '?t=', '?t=9&paused=1', '?t=10&t=300', '?t=10&t=20'].map(query => ({
      why: `the link ${query}`, address: `/${query}`, sentence: /^This link asks for a moment the demo does not have/ })),
    { why: 'the WebGL2 is too small for the greetings strip', address: '/?t=9&paused',
      sentence: /^This browser's WebGL2 is below what the demo needs/,
      prepare: () => {
        const real = WebGL2RenderingContext.prototype.getParameter;
        WebGL2RenderingContext.prototype.getParameter = function (name) {
          return name === this.MAX_TEXTURE_SIZE ? 2048 : real.call(this, name);
        };
      } },
  ];
  for (const { why, address, sentence, prepare, prepareArgs } of cases) {
    test(why, async () => {
      const { page, problems } = await openPage(address, { prepare, prepareArgs });
      const state = await waitForState(page, ['failed', 'ended']);
      const shown = await page.$eval('#sentence', element => element.innerText);
      await silenced(page);
      await page.close();
      assert.match(state.sentence, sentence);
      assert.equal(shown, state.sentence);
      assert.deepEqual(problems, []);
    });
  }

  test('a browser without WebGL2', async () => {
    const plain = await launch(['--disable-webgl']);
    try {
      const page = await plain.newPage();
      await page.goto(`${base}/`);
      await page.waitForFunction(() => window.orvanthPage.state === 'failed', { polling: 100 });
      const shown = await page.$eval('#sentence', element => element.innerText);
      assert.match(shown, /^This page needs WebGL2, which this browser does not offer or has turned off/);
    } finally {
      await plain.close();
    }
  });
});
