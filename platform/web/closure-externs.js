/**
 * @fileoverview The names that the Closure compiler must leave alone in zomberquatix.js, since
 * code it does not see uses them: the page's interface that the program calls (Module.zq, made
 * by zomberquatix-page.js), and what the page and the web tests reach in Emscripten's runtime.
 * @externs
 */

/** @type {!Object} */
var ZomberquatixPage = {};

// Module.zq, the page as the program sees it.
ZomberquatixPage.zq;
ZomberquatixPage.say;
ZomberquatixPage.ask;
ZomberquatixPage.waitForEvent;
ZomberquatixPage.wake;
ZomberquatixPage.showCanvas;
ZomberquatixPage.hideCanvas;
ZomberquatixPage.focusCanvas;
ZomberquatixPage.showCursor;
ZomberquatixPage.frameShown;
ZomberquatixPage.fullscreenGranted;
ZomberquatixPage.leaveFullscreen;
// Module.zq.sound, the audio worklet's side.
ZomberquatixPage.sound;
ZomberquatixPage.open;
ZomberquatixPage.attach;
ZomberquatixPage.detach;
ZomberquatixPage.close;
// Module.zq.net, the data channel to the other player's page.
ZomberquatixPage.net;
ZomberquatixPage.send;
ZomberquatixPage.receive;

// Module.FS, which the page writes a recording to replay into and reads saved runs from.
ZomberquatixPage.writeFile;
ZomberquatixPage.readFile;
ZomberquatixPage.unlink;
// Module.calledRun, which tells the page's Save recording that the program has started.
ZomberquatixPage.calledRun;
// Module.PThread, whose workers the tests count after the program ends.
ZomberquatixPage.runningWorkers;
