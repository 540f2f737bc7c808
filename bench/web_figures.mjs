// Figures for the web page (never pass/fail): frame time in the page against the native passes at the same size
// and moment (both on Mesa's llvmpipe; rounds interleaved, minimum of each side), the site's size, and the time
// from the start click to the first frame. Needs the site (scripts/build-web.sh), the native build, tests/web's
// node modules (`npm ci` there) and an X display: xvfb-run -a node bench/web_figures.mjs [SECONDS] [WxH] [ROUNDS]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const puppeteer = createRequire(path.join(root, 'tests/web/package.json'))('puppeteer-core');
const site = path.join(root, 'build-web/site');
const capture = path.join(root, 'build/run/orvanth-capture');
const seconds = Number(process.argv[2] || 150);
const [width, height] = (process.argv[3] || '320x180').split('x').map(Number);
const rounds = Number(process.argv[4] || 3);
const framesPerRound = 6;

const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://page').pathname).slice(1) || 'index.html';
  const file = path.join(site, path.basename(name));
  if (!fs.existsSync(file)) return response.writeHead(404).end();
  response.writeHead(200);
  fs.createReadStream(file).pipe(response);
});
await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true, protocolTimeout: 600_000,
  args: ['--use-gl=angle', '--use-angle=gl', '--ignore-gpu-blocklist', '--disable-background-networking',
         '--no-first-run', ...(process.getuid() === 0 ? ['--no-sandbox'] : [])],
  defaultViewport: { width, height },
});

// The mean time between frames of the still over a run of frames after the first two. A single gap says little:
// the browser queues the GL's work and lets a few frames run ahead, so only a run shows what a frame costs.
async function pageFrameMs() {
  const page = await browser.newPage();
  await page.goto(`${base}/?t=${seconds}&paused`);
  const last = framesPerRound * 3 + 2;
  await page.waitForFunction(n => window.orvanthPage.frames >= n, { polling: 50, timeout: 600_000 }, last);
  const times = await page.evaluate(() => window.orvanthPage.frameTimes);
  await page.close();
  return (times[last - 1] - times[2]) / (last - 3);
}

// The native passes' shortest frame at the same moment and size (orvanth-capture's bench).
function nativeFrameMs() {
  const out = execFileSync(capture, ['--bench', String(framesPerRound), '--at', String(seconds), '--size',
                                     `${width}x${height}`, '--quiet', '--json'],
                          { cwd: path.dirname(capture), encoding: 'utf8' });
  return JSON.parse(out).milliseconds.all_passes.min;
}

async function clickToFirstFrameMs() {
  const page = await browser.newPage();
  await page.goto(`${base}/`);
  await page.waitForFunction(() => window.orvanthPage.state === 'waiting for a click', { polling: 50, timeout: 120_000 });
  await page.click('#overlay');
  await page.waitForFunction(() => window.orvanthPage.frames >= 1, { polling: 20, timeout: 120_000 });
  const ms = await page.evaluate(() => window.orvanthPage.firstFrameAt - window.orvanthPage.clickAt);
  await page.close();
  return ms;
}

const pageTimes = [];
const nativeTimes = [];
const clicks = [];
for (let round = 0; round < rounds; ++round) {
  pageTimes.push(await pageFrameMs());
  nativeTimes.push(nativeFrameMs());
  clicks.push(await clickToFirstFrameMs());
}
await browser.close();
server.close();

const siteBytes = fs.readdirSync(site).reduce((sum, name) => sum + fs.statSync(path.join(site, name)).size, 0);
const min = values => Math.min(...values);
console.log(`frame at ${seconds} s, ${width}x${height}: page ${min(pageTimes).toFixed(1)} ms, native ` +
            `${min(nativeTimes).toFixed(1)} ms, ratio ${(min(pageTimes) / min(nativeTimes)).toFixed(2)} ` +
            `(min of ${rounds} interleaved rounds; page: mean of ${framesPerRound * 3 - 1} frames, native: min of ${framesPerRound}; page ${pageTimes.map(t => t.toFixed(0))}, ` +
            `native ${nativeTimes.map(t => t.toFixed(0))})`);
console.log(`click to first frame: ${min(clicks).toFixed(0)} ms min, all ${clicks.map(t => t.toFixed(0))}`);
console.log(`site: ${siteBytes} bytes (${(siteBytes / 1048576).toFixed(2)} MiB)`);
