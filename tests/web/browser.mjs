// Drives Debian's Chromium for the browser tests, one command a line on standard input and one
// answer a line on standard output, both JSON. The tests (in Python, beside the desktop ones)
// ask for what a player does: open a page, press and release keys, take a screenshot of the
// canvas; and read what the page exports for them.
//
//   {"op": "open", "url": "...", "flags": [...], "script": "..."}  script runs before the page's
//   {"op": "keydown" | "keyup" | "press", "key": "F1"}
//   {"op": "screenshot", "path": "shot.png"}  the canvas's 800 by 600 pixels
//   {"op": "eval", "expression": "..."}       its value, as JSON
//   {"op": "log"}                              the page's console lines and errors so far
//   {"op": "close"}
// Each answer is {"ok": true, "value": ...} or {"ok": false, "error": "..."}.
import puppeteer from "puppeteer-core";
import readline from "node:readline";

const CHROMIUM = process.env.ZQ_CHROMIUM || "/usr/bin/chromium";
// What a sandboxed machine without a GPU or a network needs: no sandbox (it may run as root),
// software WebGL, and nothing that calls home.
const FLAGS = [
  "--no-sandbox", "--disable-gpu", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
  "--no-first-run", "--disable-quic", "--disable-renderer-backgrounding",
  "--disable-background-timer-throttling", "--disable-backgrounding-occluded-windows",
];

let browser = null;
let page = null;
const log = [];

async function open(command) {
  browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: FLAGS.concat(command.flags || []),
  });
  page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  page.on("console", (message) => log.push(`console.${message.type()}: ${message.text()}`));
  page.on("pageerror", (error) => log.push(`pageerror: ${error.message}`));
  if (command.script) await page.evaluateOnNewDocument(command.script);
  await page.goto(command.url, { waitUntil: "load" });
  return null;
}

async function screenshot(command) {
  const canvas = await page.$("#screen");
  const box = await canvas.boundingBox();
  await page.screenshot({
    path: command.path,
    clip: { x: box.x, y: box.y, width: 800, height: 600 },
  });
  return null;
}

async function run(command) {
  switch (command.op) {
    case "open": return open(command);
    case "keydown": await page.keyboard.down(command.key); return null;
    case "keyup": await page.keyboard.up(command.key); return null;
    case "press": await page.keyboard.press(command.key); return null;
    case "screenshot": return screenshot(command);
    case "eval": return page.evaluate(command.expression);
    case "log": return log.splice(0);
    case "close":
      if (browser !== null) await browser.close();
      browser = null;
      return null;
    default: throw new Error(`unknown command ${command.op}`);
  }
}

const lines = readline.createInterface({ input: process.stdin });
for await (const line of lines) {
  let answer;
  try {
    answer = { ok: true, value: (await run(JSON.parse(line))) ?? null };
  } catch (error) {
    answer = { ok: false, error: String(error && error.stack || error) };
  }
  process.stdout.write(JSON.stringify(answer) + "\n");
}
if (browser !== null) await browser.close();
