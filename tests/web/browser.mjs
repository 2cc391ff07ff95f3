// Drives Debian's Chromium for the browser tests, one command a line on standard input and one
// answer a line on standard output, both JSON. The tests (in Python, beside the desktop ones)
// ask for what a player does: open a page, press and release keys, take a screenshot of the
// canvas; and read what the page exports for them.
//
//   {"op": "open", "url": "...", "flags": [...], "script": "...", "touch": [390, 844]}
//       script runs before the page's; touch makes the window a phone's screen of that size;
//       "window": [640, 700] gives a desktop window (no touch) of that size
//   {"op": "keydown" | "keyup" | "press", "key": "F1"}
//   {"op": "tap", "selector": "..."}          a finger taps the element's middle
//   {"op": "click", "selector": "..."}        the mouse clicks the element's middle
//   {"op": "choose", "selector": "...", "path": "..."}  clicks the element and picks the file
//                                             in the file chooser that the click opens
//   {"op": "downloads", "path": "..."}        what the page downloads goes into that folder
//   {"op": "touchstart", "selector": "...", "finger": 1}  a finger comes down on it and stays
//   {"op": "touchend", "finger": 1}           that finger lifts; the others stay
//   {"op": "screenshot", "path": "shot.png"}  the canvas's 800 by 600 pixels, scaled to that
//   {"op": "screenshot", "path": "shot.png", "whole": true}  the whole window
//   {"op": "eval", "expression": "..."}       its value, as JSON
//   {"op": "log"}                              the page's console lines and errors so far
//   {"op": "close"}
//   {"op": "another", "url": "..."}           a second page in a window and profile of its own;
//                                              answers its number for "page" in later commands
// Each command but open takes "page": the page's number (0, the first, when none is given).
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
// The open pages by number, each with its CDP session and its console lines not yet read.
const pages = [];
let page = null;
let session = null;
let log = [];
// The fingers on the screen by number, each a touch point; every touch event lists them all.
const fingers = new Map();

async function open(command) {
  browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: FLAGS.concat(command.flags || []),
  });
  await openPage(await browser.newPage(), command);
  return null;
}

async function openPage(newPage, command) {
  page = newPage;
  const entry = { page: newPage, session: null, log: [] };
  pages.push(entry);
  log = entry.log;
  if (command.touch) {
    const [width, height] = command.touch;
    await page.setViewport({ width, height, hasTouch: true, isMobile: true });
  } else {
    const [width, height] = command.window || [1000, 800];
    await page.setViewport({ width, height });
  }
  session = entry.session = await page.createCDPSession();
  const lines = entry.log;
  page.on("console", (message) => lines.push(`console.${message.type()}: ${message.text()}`));
  page.on("pageerror", (error) => lines.push(`pageerror: ${error.message}`));
  if (command.script) await page.evaluateOnNewDocument(command.script);
  await page.goto(command.url, { waitUntil: "load" });
  return pages.length - 1;
}

// A separate browser context is a window of its own that shares nothing with the first page, as
// another player's browser would.
async function another(command) {
  const context = await browser.createBrowserContext();
  return openPage(await context.newPage(), command);
}

async function screenshot(command) {
  if (command.whole) {
    await page.screenshot({ path: command.path });
    return null;
  }
  // The canvas as drawn: a canvas scaled by the page is scaled back.
  const canvas = await page.$("#screen");
  const box = await canvas.boundingBox();
  await page.screenshot({
    path: command.path,
    clip: { x: box.x, y: box.y, width: box.width, height: box.height, scale: 800 / box.width },
  });
  return null;
}

async function middleOf(selector) {
  const element = await page.$(selector);
  if (element === null) throw new Error(`nothing matches ${selector}`);
  const box = await element.boundingBox();
  return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
}

// A finger that lifts while others stay is a touch move that lists only the others.
async function touch(type) {
  const points = [...fingers.values()];
  await session.send("Input.dispatchTouchEvent", {
    type: points.length === 0 ? "touchEnd" : type,
    touchPoints: points,
  });
}

async function touchStart(command) {
  if (fingers.has(command.finger)) throw new Error(`finger ${command.finger} is already down`);
  fingers.set(command.finger, { ...(await middleOf(command.selector)), id: command.finger });
  await touch("touchStart");
  return null;
}

async function touchEnd(command) {
  if (!fingers.delete(command.finger)) throw new Error(`finger ${command.finger} is not down`);
  await touch("touchMove");
  return null;
}

async function tap(command) {
  const { x, y } = await middleOf(command.selector);
  await page.touchscreen.tap(x, y);
  return null;
}

// The file chooser is asked for before the click that opens it, so it cannot be missed.
async function choose(command) {
  const [chooser] = await Promise.all([
    page.waitForFileChooser({ timeout: 10000 }),
    page.click(command.selector),
  ]);
  await chooser.accept([command.path]);
  return null;
}

async function downloads(command) {
  const browserSession = await browser.target().createCDPSession();
  // Each page's own profile: a page of "another" has a browser context of its own.
  await browserSession.send("Browser.setDownloadBehavior", {
    behavior: "allow", downloadPath: command.path, browserContextId: page.browserContext().id,
  });
  return null;
}

async function run(command) {
  if (command.op !== "open" && command.op !== "another") {
    const entry = pages[command.page || 0];
    if (entry === undefined) throw new Error(`no page ${command.page}`);
    ({ page, session, log } = entry);
  }
  switch (command.op) {
    case "open": return open(command);
    case "another": return another(command);
    case "keydown": await page.keyboard.down(command.key); return null;
    case "keyup": await page.keyboard.up(command.key); return null;
    case "press": await page.keyboard.press(command.key); return null;
    case "tap": return tap(command);
    case "click": await page.click(command.selector); return null;
    case "choose": return choose(command);
    case "downloads": return downloads(command);
    case "touchstart": return touchStart(command);
    case "touchend": return touchEnd(command);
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
