// The page around the game: the canvas, the message-box dialog, the lines that say what went
// wrong, and the sound output. The program calls in through Module.zq.
"use strict";

var Module = (function () {
  const canvas = document.getElementById("canvas");
  const dialog = document.getElementById("dialog");
  const notes = document.getElementById("notes");
  const said = new Set();

  function say(line) {
    if (said.has(line)) return;
    said.add(line);
    const paragraph = document.createElement("p");
    paragraph.textContent = line;
    notes.appendChild(paragraph);
  }

  // Answers as the program numbers them.
  const FAILED = 0, OK = 1, YES = 2, NO = 3;

  let fullscreenRequest = null;
  // Whether the game went full screen, as it last heard from the browser.
  let gameFullscreen = false;

  function requestCanvasFullscreen() {
    return canvas.requestFullscreen
      ? canvas.requestFullscreen().then(() => true, () => false)
      : Promise.resolve(false);
  }
  let wakeUp = null;

  // The sound output: an audio worklet playing the program's byte ring from shared memory.
  const sound = {
    context: null,
    node: null,
    control: 0,
    workletReady: null,
    blockedTold: false,
    failed: false,

    // Made in the key press or click that answers the start-up question where possible, since
    // a browser lets only such a context start at once.
    makeContext() {
      if (this.context !== null || this.failed) return this.context !== null;
      if (typeof AudioWorkletNode === "undefined" || typeof AudioContext === "undefined") {
        this.failed = true;
        say("This browser has no audio worklets, so the game plays without music.");
        return false;
      }
      try {
        this.context = new AudioContext({ sampleRate: 44100, latencyHint: "interactive" });
      } catch (error) {
        this.failed = true;
        say("The browser gave the game no sound output (" + error.message + "); it plays without music.");
        return false;
      }
      return true;
    },

    open() {
      if (!this.makeContext()) return false;
      this.workletReady = this.context.audioWorklet.addModule("ring-player.js");
      this.workletReady.catch(() => say("The sound player did not load; the game plays without music."));
      return true;
    },

    attach(control) {
      this.control = control;
      this.workletReady.then(() => {
        if (this.context === null) return;
        this.node = new AudioWorkletNode(this.context, "zq-ring-player",
          { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
        this.node.port.postMessage({ memory: Module.wasmMemory.buffer, control: control });
        this.node.connect(this.context.destination);
      }, () => {});
    },

    detach() {
      if (this.node === null) return;
      this.node.port.postMessage({ detach: true });
      this.node.disconnect();
      this.node = null;
    },

    close() {
      this.detach();
      if (this.context !== null) {
        this.context.close();
        this.context = null;
      }
    },

    // Browsers start sound only after a key press or click (Escape does not count); asked again
    // on each until it runs. Only a refusal right after one is the browser keeping it off.
    resume() {
      const context = this.context;
      if (context === null || context.state !== "suspended") return;
      context.resume();
      const activation = navigator.userActivation;
      if (activation !== undefined && !activation.isActive) return;
      setTimeout(() => {
        if (this.context === context && context.state !== "running" && !this.blockedTold) {
          this.blockedTold = true;
          say("The browser keeps the sound off; the game plays on without music.");
        }
      }, 1000);
    },

    // What the worklet has taken from the ring, for the tests.
    stats() {
      if (this.control === 0) return null;
      const words = new Int32Array(Module.wasmMemory.buffer, this.control, 12);
      return {
        state: this.context === null ? "closed" : this.context.state,
        taken: words[6] >>> 0,
        underruns: words[8],
        leadingSilence: words[9],
        soundHash: words[10] >>> 0,
        soundBytes: words[11] >>> 0,
      };
    },
  };

  const zq = {
    say: say,
    sound: sound,
    frameTimes: [],
    frames: 0,
    exitCode: null,
    waiting: 0,

    showCanvas(title) {
      document.title = title;
      canvas.classList.add("shown");
    },
    hideCanvas() {
      canvas.classList.remove("shown");
    },
    focusCanvas() {
      canvas.focus();
    },
    showCursor(show) {
      canvas.classList.toggle("no-cursor", !show);
    },

    frameShown() {
      zq.frames++;
      if (zq.frameTimes.length < 100000) zq.frameTimes.push(performance.now());
    },

    // The message loop's wait: ends after the time or at the next event.
    waitForEvent(milliseconds) {
      zq.waiting++;
      return new Promise((resolve) => {
        const done = () => {
          clearTimeout(timer);
          wakeUp = null;
          zq.waiting--;
          resolve();
        };
        // Whole milliseconds, rounded up: a browser cuts the fraction off, which would end the
        // wait just before the timer is due, and the wait after that would cost the 4 ms that
        // browsers make every deeply nested timeout last.
        const timer = setTimeout(done, Math.max(0, Math.ceil(milliseconds)));
        wakeUp = done;
      });
    },
    wake() {
      if (wakeUp !== null) wakeUp();
    },

    // A message box as a dialog over the canvas. Return chooses the first button, Escape the
    // last; the buttons can be clicked.
    ask(text, caption, yesNo, icon, asksFullscreen) {
      return new Promise((resolve) => {
        document.getElementById("dialog-caption").textContent = caption;
        document.getElementById("dialog-text").textContent = text;
        const row = document.getElementById("dialog-buttons");
        row.textContent = "";
        const choices = yesNo ? [["Yes", YES], ["No", NO]] : [["OK", OK]];
        const buttons = choices.map(([label, answer]) => {
          const button = document.createElement("button");
          button.type = "button";
          button.textContent = label;
          button.addEventListener("click", () => answerWith(answer));
          row.appendChild(button);
          return button;
        });

        function onKey(event) {
          // The dialog is modal: the game sees no key while it is up.
          event.stopImmediatePropagation();
          if (event.type !== "keydown") return;
          if (event.key === "Enter") {
            event.preventDefault();
            const focused = buttons.indexOf(document.activeElement);
            answerWith(choices[focused >= 0 ? focused : 0][1]);
          } else if (event.key === "Escape") {
            event.preventDefault();
            answerWith(choices[choices.length - 1][1]);
          } else if (yesNo && (event.key === "y" || event.key === "Y")) {
            answerWith(YES);
          } else if (yesNo && (event.key === "n" || event.key === "N")) {
            answerWith(NO);
          }
        }

        function answerWith(answer) {
          window.removeEventListener("keydown", onKey, true);
          window.removeEventListener("keyup", onKey, true);
          dialog.hidden = true;
          // Full screen is granted only inside the key press or click that asks for it.
          if (asksFullscreen && answer === YES) fullscreenRequest = requestCanvasFullscreen();
          sound.makeContext();
          sound.resume();
          resolve(answer);
        }

        window.addEventListener("keydown", onKey, true);
        window.addEventListener("keyup", onKey, true);
        dialog.hidden = false;
        buttons[0].focus();
      });
    },

    fullscreenGranted() {
      const request = fullscreenRequest;
      fullscreenRequest = null;
      return (request === null ? Promise.resolve(false) : request).then((granted) => {
        gameFullscreen = granted;
        return granted;
      });
    },
    leaveFullscreen() {
      gameFullscreen = false;
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    },

    ended(code) {
      zq.exitCode = code;
      zq.hideCanvas();
      sound.close();
      document.title = "Zomberquatix";
      say("The game has ended. Reload the page to play again.");
    },
  };

  // The program's end unwinds its stack with an exception of Emscripten's own, which reaches the
  // page from the wait it returned from; it is no error.
  window.addEventListener("unhandledrejection", (event) => {
    if (event.reason && event.reason.name === "ExitStatus") event.preventDefault();
  });

  window.addEventListener("keydown", () => sound.resume(), true);
  // Alt+Enter: the game switches between its window and full screen, and a browser grants full
  // screen only inside the key press that asks for it, so the page asks here for a game that is
  // in its window; the game, which sees the same key, takes the answer. Leaving needs no asking.
  window.addEventListener("keydown", (event) => {
    if (event.key !== "Enter" || !event.altKey || event.repeat || !dialog.hidden) return;
    if (!gameFullscreen) fullscreenRequest = requestCanvasFullscreen();
  }, true);
  window.addEventListener("mousedown", () => sound.resume(), true);
  // A finger's lifting is what counts as the player's on a touch screen.
  window.addEventListener("pointerup", () => sound.resume(), true);

  // Phones, tablets and windows narrower than the canvas get the canvas scaled to fit (the CSS
  // does it under html.fit); touch screens also get buttons for the keys.
  const touchScreen = matchMedia("(pointer: coarse)").matches ||
    ("ontouchstart" in window && navigator.maxTouchPoints > 0);
  const narrow = matchMedia("(max-width: 799px)");
  const fitToWindow = () => document.documentElement.classList.toggle("fit",
    touchScreen || narrow.matches);
  document.documentElement.classList.toggle("touch", touchScreen);
  narrow.addEventListener("change", fitToWindow);
  fitToWindow();

  // A touch button is the key that a keyboard would press, sent where the program listens for
  // keys, so the game cannot tell them apart. It stays down while any finger holds it, and at
  // least until a frame has been drawn after it went down: a tap shorter than a frame still
  // reaches the game.
  function sendKey(type, key) {
    const code = key.length === 1 ? "Key" + key.toUpperCase() : key;
    window.dispatchEvent(new KeyboardEvent(type, { key: key, code: code, cancelable: true }));
  }

  for (const button of document.querySelectorAll(".touch-pad button[data-key]")) {
    const key = button.dataset.key;
    const fingers = new Set();
    let down = false;
    let pressedAtFrame = 0;

    const release = () => {
      if (!down || fingers.size > 0) return;
      if (zq.frames > pressedAtFrame || zq.exitCode !== null) {
        down = false;
        sendKey("keyup", key);
      } else {
        setTimeout(release, 5);
      }
    };
    const lift = (event) => {
      if (!fingers.delete(event.pointerId) || fingers.size > 0) return;
      button.classList.remove("held");
      release();
    };

    button.addEventListener("pointerdown", (event) => {
      event.preventDefault();
      if (event.pointerType === "mouse") button.setPointerCapture(event.pointerId);
      fingers.add(event.pointerId);
      button.classList.add("held");
      if (down) return;
      down = true;
      pressedAtFrame = zq.frames;
      sendKey("keydown", key);
    });
    button.addEventListener("pointerup", lift);
    button.addEventListener("pointercancel", lift);
    button.addEventListener("lostpointercapture", lift);
    button.addEventListener("contextmenu", (event) => event.preventDefault());
  }

  // A game with a friend in another browser: the two pages meet through the signalling of the
  // page's own server (scripts/serve-web.py), which passes each page's whole WebRTC description
  // to the other once, and then play over one data channel, unordered and never resent, as the
  // desktop builds play over UDP. The program finds the channel as Module.zq.net.
  const friend = {
    connection: null,
    game: null,
    key: null,

    // The channel as the program's socket: a datagram each way, or nothing.
    attach(channel) {
      const incoming = [];
      channel.binaryType = "arraybuffer";
      channel.addEventListener("message", (event) => {
        // What the program has not taken in a second or two is stale: the session resends.
        if (event.data instanceof ArrayBuffer && incoming.length < 256) {
          incoming.push(new Uint8Array(event.data));
        }
      });
      channel.addEventListener("open", () => {
        document.getElementById("invite").hidden = true;
      });
      zq.net = {
        send(bytes) {
          if (channel.readyState !== "open" || channel.bufferedAmount > 65536) return false;
          try {
            channel.send(bytes);
            return true;
          } catch (error) {
            return false;
          }
        },
        receive() {
          return incoming.length > 0 ? incoming.shift() : null;
        },
      };
    },

    // Another machine's addresses are found through a STUN server, and a TURN server relays
    // where no direct way exists; a site lists its own in ice-servers.json. Without one, two
    // browsers on one network still find each other.
    iceServers() {
      return fetch("ice-servers.json").then((response) => response.ok ? response.json() : [],
        () => []).then((servers) => Array.isArray(servers) ? servers : [], () => []);
    },

    newConnection(servers) {
      this.connection = new RTCPeerConnection({ iceServers: servers });
      return this.connection;
    },

    // The description once every address is in it (or after a few seconds, with those found).
    wholeDescription() {
      const connection = this.connection;
      return new Promise((resolve) => {
        const done = () => resolve(connection.localDescription.sdp);
        if (connection.iceGatheringState === "complete") return done();
        const timer = setTimeout(done, 5000);
        connection.addEventListener("icegatheringstatechange", () => {
          if (connection.iceGatheringState !== "complete") return;
          clearTimeout(timer);
          done();
        });
      });
    },

    signal(what, message) {
      return fetch("signal/" + what, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(message),
      }).then((response) => response.json().catch(() => ({})).then((answer) => {
        if (!response.ok) {
          const error = new Error(answer.error || response.status + " " + response.statusText);
          error.status = response.status;
          throw error;
        }
        return answer;
      }));
    },

    // Tells the signalling that this page gives up, so a waiting game is not kept for nobody.
    leaveOnClose() {
      window.addEventListener("pagehide", () => {
        if (this.game === null || !navigator.sendBeacon) return;
        navigator.sendBeacon("signal/leave", JSON.stringify({ game: this.game, key: this.key }));
      });
    },

    forget() {
      this.game = null;
    },

    // ?friend: the page hosts a game and shows the link for the friend; the program waits for
    // the other player as a desktop host does.
    host() {
      if (typeof RTCPeerConnection === "undefined") {
        say("This browser cannot play with a friend (it has no WebRTC); the game starts on its own.");
        return Promise.resolve();
      }
      return this.iceServers().then((servers) => {
        const connection = this.newConnection(servers);
        this.attach(connection.createDataChannel("zomberquatix",
          { ordered: false, maxRetransmits: 0 }));
        return connection.createOffer().then((offer) => connection.setLocalDescription(offer));
      }).then(() => this.wholeDescription())
        .then((offer) => this.signal("new", { offer: offer }))
        .then((answer) => {
          this.game = answer.game;
          this.key = answer.key;
          this.leaveOnClose();
          this.showInvite(new URL("?join=" + encodeURIComponent(answer.game), location.href).href);
          this.waitForAnswer();
          module.arguments = ["--host"];
        }, (error) => {
          zq.net = undefined;
          say(error.status === 404 || error.status === 405 || error.status === 501
            ? "This site cannot bring two browsers together (it serves no signalling); the game " +
              "starts on its own."
            : "The game for your friend could not be made (" + error.message + "); the game " +
              "starts on its own.");
        });
    },

    showInvite(link) {
      const field = document.getElementById("invite-link");
      field.value = link;
      document.getElementById("invite-copy").addEventListener("click", () => {
        field.select();
        if (navigator.clipboard) navigator.clipboard.writeText(link).catch(() => {});
      });
      document.getElementById("invite").hidden = false;
    },

    // The friend's answer, asked for twice a second until it comes or the game is gone.
    waitForAnswer() {
      if (this.game === null) return;
      this.signal("wait", { game: this.game, key: this.key }).then((answer) => {
        if (answer.answer === undefined) {
          setTimeout(() => this.waitForAnswer(), 500);
          return;
        }
        this.forget();
        this.connection.setRemoteDescription({ type: "answer", sdp: answer.answer })
          .catch((error) => say("Your friend's browser could not be reached (" + error.message +
            ")."));
      }, (error) => {
        this.forget();
        document.getElementById("invite").hidden = true;
        say(error.status === 404 ? "Nobody came through the link in time; reload the page " +
          "with ?friend for a new one." : "The link for your friend stopped working (" +
          error.message + ").");
      });
    },

    // ?join=GAME: the page answers the friend's page and plays as player 2.
    join(game) {
      if (typeof RTCPeerConnection === "undefined") {
        say("This browser cannot play with a friend (it has no WebRTC); the game starts on its own.");
        return Promise.resolve();
      }
      let servers;
      return this.iceServers().then((found) => {
        servers = found;
        return this.signal("join", { game: game });
      }).then((answer) => {
        this.game = game;
        this.key = answer.key;
        this.leaveOnClose();
        const connection = this.newConnection(servers);
        connection.addEventListener("datachannel", (event) => this.attach(event.channel));
        return connection.setRemoteDescription({ type: "offer", sdp: answer.offer })
          .then(() => connection.createAnswer())
          .then((description) => connection.setLocalDescription(description))
          .then(() => this.wholeDescription())
          .then((description) => this.signal("answer",
            { game: game, key: this.key, answer: description }));
      }).then(() => {
        this.forget();
        // The channel appears once the friend's page has the answer; the program's messages
        // wait for it, as a desktop joiner's wait for the host.
        if (zq.net === undefined) zq.net = { send: () => false, receive: () => null };
        module.arguments = ["--join", "friend"];
      }, (error) => {
        this.forget();
        say(error.status === 404 ? "That game is over or its link is old; ask your friend for " +
            "a new one. The game starts on its own."
          : error.status === 409 ? "Someone else has already joined that game; the game starts " +
            "on its own."
          : "The friend's game could not be joined (" + error.message + "); the game starts " +
            "on its own.");
      });
    },
  };

  // Recordings. The program always records its run into its own file system, so that Save
  // recording can hand the player the run so far at any moment; Open recording keeps the
  // chosen file across one reload, since a running program cannot be started again.
  const REPLAY_FILE = "/replay.zqr";
  const RUN_RECORDING = "/run.zqr";
  // Where the program's zq_save_recording_so_far writes (app/main.cpp).
  const RECORDING_SO_FAR = "/recording-so-far.zqr";
  const OPENED_RECORDING = "zomberquatix-opened-recording";
  // Far more than an hour of play; anything larger is no recording of this game.
  const OPENED_LIMIT = 1 << 20;
  const RECORDING_HEADER = "zomberquatix-recording";
  let replayName = null;
  let lastProgramLine = null;

  function keepTheRunRecorded() {
    module.arguments = (module.arguments || []).concat(["--record", RUN_RECORDING]);
  }

  function heardFromTheProgram(text) {
    if (text.startsWith("zomberquatix: ")) lastProgramLine = text.slice(14);
    // A replay hands over to the player for good when it ends or goes out of step.
    if (text.includes("the game goes on live"))
      document.documentElement.classList.remove("replaying");
  }

  // A program that ends at once with an error (a recording it cannot play) said why on its
  // terminal, which on a page is the console: the page says it too, naming the file as the
  // player knows it.
  function tellWhyTheProgramStopped(code) {
    if (code === 0 || lastProgramLine === null) return;
    let line = lastProgramLine;
    if (replayName !== null) line = line.split(REPLAY_FILE).join(replayName);
    say("The game stopped: " + line);
  }

  function localStamp(date) {
    const two = (number) => String(number).padStart(2, "0");
    return date.getFullYear() + "-" + two(date.getMonth() + 1) + "-" + two(date.getDate()) + "-" +
      two(date.getHours()) + two(date.getMinutes());
  }

  function download(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // The recording's text so far: while the program runs, a copy it makes between two frames with
  // an end line at the frame reached; once it has ended, its finished recording. Null, said why,
  // when there is none.
  function recordingSoFar() {
    if (module.calledRun !== true) {
      say("The game has not started yet, so there is no recording to save.");
      return null;
    }
    try {
      if (zq.exitCode !== null) {
        const finished = module.FS.readFile(RUN_RECORDING);
        if (finished.length > 0) return finished;
        say("The game ended before a run began, so there is no recording to save.");
        return null;
      }
      const result = module._zq_save_recording_so_far();
      if (result === 0) {
        const bytes = module.FS.readFile(RECORDING_SO_FAR);
        module.FS.unlink(RECORDING_SO_FAR);
        return bytes;
      }
      if (result === 1)
        say("No run has begun yet (it begins once the question is answered), so there is no " +
            "recording to save.");
      else if (result === 2)
        say("This run is not recorded, so there is no recording to save.");
      else
        say("The recording could not be saved: " + (lastProgramLine || "the console says why") +
            ".");
    } catch (error) {
      say("The recording could not be saved (" + error.message + ").");
    }
    return null;
  }

  function saveRecording() {
    const bytes = recordingSoFar();
    if (bytes === null) return;
    const name = "zomberquatix-" + localStamp(new Date()) + ".zqr";
    download(bytes, name);
    const lines = new TextDecoder().decode(bytes).trimEnd().split("\n");
    const end = /^end (\d+) /.exec(lines[lines.length - 1]);
    say("Saved the run " + (end ? "to frame " + end[1] + " " : "") + "as " + name + ".");
  }

  // A file the player chose, kept for the reload into its replay: bytes as a string of char
  // codes 0 to 255, which session storage keeps as it is.
  function openRecording(file) {
    if (file.size > OPENED_LIMIT) {
      say(file.name + " is too large to be a recording (over 1 MB); it was not opened.");
      return;
    }
    file.arrayBuffer().then((buffer) => {
      const bytes = new Uint8Array(buffer);
      let text = "";
      for (let i = 0; i < bytes.length; i += 8192)
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      // A file that does not even begin as a recording leaves the game running as it was.
      if (!text.startsWith(RECORDING_HEADER + " ")) {
        say(file.name + " is not a Zomberquatix recording (its first line is not \"" +
            RECORDING_HEADER + " ...\"); it was not opened.");
        return;
      }
      try {
        sessionStorage.setItem(OPENED_RECORDING, JSON.stringify({ name: file.name, text: text }));
      } catch (error) {
        say("The browser would not keep " + file.name + " for the reload that replays it (" +
            error.message + "); it was not opened.");
        return;
      }
      // The page again, with the recording and without an address's ?replay=.
      const address = new URL(location.href);
      address.searchParams.delete("replay");
      if (address.href === location.href) location.reload();
      else location.replace(address);
    }, (error) => say(file.name + " could not be read (" + error.message + ")."));
  }

  // The recording opened before the reload, taken once: a later reload starts a live game.
  // Null when there is none.
  function takeOpenedRecording() {
    let kept;
    try {
      kept = sessionStorage.getItem(OPENED_RECORDING);
      sessionStorage.removeItem(OPENED_RECORDING);
    } catch (error) {
      return null;
    }
    if (kept === null) return null;
    let opened;
    try {
      opened = JSON.parse(kept);
    } catch (error) {
      return null;
    }
    replayName = opened.name;
    say("Replaying " + opened.name + ".");
    return Promise.resolve(Uint8Array.from(opened.text, (char) => char.charCodeAt(0)));
  }

  (function recordingButtons() {
    const picker = document.getElementById("recording-file");
    // The buttons give the keys back to the game at once (Space or Return on a focused button
    // would press it again), unless the start-up question is up.
    const backToTheGame = () => {
      if (dialog.hidden) canvas.focus();
    };
    document.getElementById("save-recording").addEventListener("click", () => {
      saveRecording();
      backToTheGame();
    });
    document.getElementById("open-recording").addEventListener("click", () => {
      picker.value = "";
      picker.click();
      backToTheGame();
    });
    picker.addEventListener("change", () => {
      if (picker.files.length > 0) openRecording(picker.files[0]);
    });
  })();

  const module = {
    canvas: canvas,
    zq: zq,
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      heardFromTheProgram(text);
    },
    onExit: (code) => {
      tellWhyTheProgramStopped(code);
      zq.ended(code);
    },
    onAbort: (what) => {
      zq.hideCanvas();
      say("The game stopped with an error: " + what);
    },
  };

  // Set across the one reload that the service worker needs, so a page that is still not
  // isolated after it says so instead of reloading again.
  const RELOADED = "zomberquatix-isolation-reload";

  // Threads share the program's memory, which browsers allow only to a page that is isolated
  // from other origins: by its server's headers, or else by a service worker of its own that adds
  // them to every answer.
  if (typeof WebAssembly !== "object") {
    say("This browser cannot run WebAssembly, which the game is built as.");
  } else if (!self.crossOriginIsolated) {
    isolateThenReload();
  } else {
    forgetReload();
    const search = new URLSearchParams(location.search);
    const start = search.has("friend") ? friend.host()
      : search.has("join") ? friend.join(search.get("join"))
      : (takeOpenedRecording() || loadReplay()).then((recording) => {
        if (recording !== null) {
          // The program reads the recording from its own file system, as --replay FILE.
          module.arguments = ["--replay", REPLAY_FILE];
          module.preRun = [() => module.FS.writeFile(REPLAY_FILE, recording)];
          document.documentElement.classList.add("replaying");
        }
      });
    start.then(() => {
      keepTheRunRecorded();
      const script = document.createElement("script");
      script.src = "zomberquatix.js";
      script.onerror = () => say("The game's script did not load.");
      document.body.appendChild(script);
    });
  }

  function forgetReload() {
    try {
      sessionStorage.removeItem(RELOADED);
    } catch (error) {
      // No session storage: nothing was kept.
    }
  }

  function cannotIsolate(why) {
    say("This page needs cross-origin isolation to run, and " + why + ". Open it from an " +
        "https:// site or from localhost, in a browser that allows service workers, or serve it " +
        "with scripts/serve-web.sh and open http://127.0.0.1:8000/ (a file:// page cannot share " +
        "memory between the game's threads).");
  }

  // Registers the worker that isolates the page and reloads once it is active, since it serves
  // only pages loaded after that.
  function isolateThenReload() {
    let reloadedBefore;
    try {
      reloadedBefore = sessionStorage.getItem(RELOADED) !== null;
      sessionStorage.removeItem(RELOADED);
    } catch (error) {
      reloadedBefore = true; // nothing to guard the reload with: none at all
    }
    if (!("serviceWorker" in navigator) || !window.isSecureContext) {
      cannotIsolate("here it can have it neither from its server nor through a service worker");
      return;
    }
    if (reloadedBefore) {
      cannotIsolate("its service worker did not give it that");
      return;
    }
    navigator.serviceWorker.register("coi-serviceworker.js")
      .then(() => navigator.serviceWorker.ready)
      .then(() => {
        sessionStorage.setItem(RELOADED, "1");
        location.reload();
      }, (error) => cannotIsolate("the browser refused its service worker (" + error.message + ")"));
  }

  // A page opened with ?replay=NAME plays the recording NAME, fetched from the page's own site,
  // in place of a live game's start. Null when there is none to play.
  function loadReplay() {
    const name = new URLSearchParams(location.search).get("replay");
    if (name === null) return Promise.resolve(null);
    replayName = name;
    let address;
    try {
      address = new URL(name, location.href);
    } catch (error) {
      address = null;
    }
    if (address === null || address.origin !== location.origin) {
      say("The recording to replay must come from this site; the game starts without it.");
      return Promise.resolve(null);
    }
    return fetch(address).then((response) => {
      if (!response.ok) throw new Error(response.status + " " + response.statusText);
      return response.arrayBuffer();
    }).then((bytes) => new Uint8Array(bytes), (error) => {
      say("The recording " + name + " could not be loaded (" + error.message +
          "); the game starts without it.");
      return null;
    });
  }
  return module;
})();
