// The page's side of the game: fetches the data folder and the faces into
// the browser's file system before the game starts, turns key releases into
// the game's keys, draws its frames on the canvas, plays its mixer through
// Web Audio and shows its error box. Runs inside morvask.js.
'use strict';

var morvaskPage = {
  host: 0,
  width: 480,
  height: 497,
  boxOpen: false,
  audio: null,
  audioWanted: false,
  // What the browser tests and the start-up benchmark read.
  frames: 0,
  scriptAt: performance.now(),
  runtimeAt: 0,  // the code compiled and the archive and faces in
  firstFrameAt: 0,
  audioPeak: 0,
  soundsIn: false,
  waitingKeys: [],
};
Module.morvask = morvaskPage;

Module.printErr = function (text) {
  console.error(text);
  var lines = document.getElementById('messages');
  lines.textContent = (lines.textContent + '\n' + text).split('\n').slice(-3).join('\n').trim();
};

Module.morvaskSeed = function () {
  var seed = new URLSearchParams(location.search).get('seed');
  return seed !== null && /^[0-9]{1,10}$/.test(seed) && Number(seed) < 4294967296 ? Number(seed) : -1;
};

// ---- The data folder and the faces ----

function morvaskFetch(url) {
  return fetch(url).then(function (response) {
    return response.ok ? response.arrayBuffer() : null;
  }, function () { return null; });
}

// Sounds travel as OGG/Vorbis; the game reads them as 16-bit WAV files of
// the mixer's rate, under the names the adventure gives them.
function morvaskWav(buffer) {
  var frames = buffer.length, channels = 2, bytes = frames * channels * 2;
  var out = new DataView(new ArrayBuffer(44 + bytes));
  var text = function (at, s) { for (var i = 0; i < s.length; ++i) out.setUint8(at + i, s.charCodeAt(i)); };
  text(0, 'RIFF'); out.setUint32(4, 36 + bytes, true); text(8, 'WAVEfmt ');
  out.setUint32(16, 16, true); out.setUint16(20, 1, true); out.setUint16(22, channels, true);
  out.setUint32(24, buffer.sampleRate, true); out.setUint32(28, buffer.sampleRate * 4, true);
  out.setUint16(32, 4, true); out.setUint16(34, 16, true); text(36, 'data'); out.setUint32(40, bytes, true);
  var left = buffer.getChannelData(0), right = buffer.getChannelData(buffer.numberOfChannels > 1 ? 1 : 0);
  var at = 44;
  for (var i = 0; i < frames; ++i) {
    out.setInt16(at, Math.max(-32768, Math.min(32767, Math.round(left[i] * 32767))), true);
    out.setInt16(at + 2, Math.max(-32768, Math.min(32767, Math.round(right[i] * 32767))), true);
    at += 4;
  }
  return new Uint8Array(out.buffer);
}

function morvaskDecode(bytes) {
  var context = new OfflineAudioContext(2, 1, 44100);
  return context.decodeAudioData(bytes).then(morvaskWav, function () { return null; });
}

// A file that cannot be fetched (or decoded) is left out: the game then
// meets it as a missing file, as on the desktop. The game starts once the
// archive and the faces are in; the sounds follow its first frame, and keys
// released before they are all in wait for them, so no music is missed.
function morvaskLoad(fetched) {
  return fetched.then(function (got) {
    FS.mkdir('/Morvask');
    FS.mkdir('/fonts');
    got.files.forEach(function (file) { morvaskPut(file.path, file.bytes); });
    var sounds = got.list.data.filter(function (f) { return f.sound; });
    // Decoding takes the page's thread for a while: after the first frame.
    morvaskPage.loadSounds = function () {
      Promise.all(sounds.map(function (file) {
        return morvaskFetch('sounds/' + encodeURIComponent(file.name) + '.ogg')
          .then(function (b) { return b && morvaskDecode(b); })
          .then(function (wav) { morvaskPut('/Morvask/' + file.name, wav); });
      })).then(morvaskSoundsIn, morvaskSoundsIn);
    };
  });
}

function morvaskPut(path, bytes) {
  if (bytes) FS.writeFile(path, new Uint8Array(bytes.buffer || bytes));
}

// The archive and the faces, fetched while the game's code downloads.
function morvaskFetchFiles() {
  return morvaskFetch('files.json').then(function (json) {
    var list = JSON.parse(new TextDecoder().decode(json));
    var wanted = list.fonts.map(function (name) {
      return { url: 'fonts/' + encodeURIComponent(name), path: '/fonts/' + name };
    }).concat(list.data.filter(function (f) { return !f.sound; }).map(function (file) {
      return { url: 'Morvask/' + encodeURIComponent(file.name), path: '/Morvask/' + file.name };
    }));
    return Promise.all(wanted.map(function (file) {
      return morvaskFetch(file.url).then(function (bytes) { return { path: file.path, bytes: bytes }; });
    })).then(function (files) { return { list: list, files: files }; });
  });
}
var morvaskFetched = morvaskFetchFiles();

// The code the page's head compiled while it downloaded.
if (Module.morvaskCode) {
  Module.instantiateWasm = function (imports, done) {
    Module.morvaskCode.then(function (code) {
      return WebAssembly.instantiate(code, imports).then(function (instance) { done(instance, code); });
    }).catch(function (e) {
      Module.printErr('morvask: the page could not start its code (' + e + ')');
    });
    return {};
  };
}

Module.onRuntimeInitialized = function () { morvaskPage.runtimeAt = performance.now(); };

Module.preRun = (Module.preRun || []).concat(function () {
  addRunDependency('morvask-files');
  morvaskLoad(morvaskFetched).then(function () { removeRunDependency('morvask-files'); }, function (e) {
    Module.printErr('morvask: the page could not load its files (' + e + ')');
  });
});

function morvaskSoundsIn() {
  morvaskPage.soundsIn = true;
  morvaskFlushKeys();
  morvaskResumeAudio();
}

// ---- The canvas ----

function morvaskFit() {
  var full = document.fullscreenElement;
  var roomX = full ? innerWidth : innerWidth - 16;
  var roomY = full ? innerHeight : innerHeight - 90;
  var factor = Math.max(1, Math.floor(Math.min(roomX / morvaskPage.width, roomY / morvaskPage.height)));
  var canvas = document.getElementById('canvas');
  canvas.style.width = morvaskPage.width * factor + 'px';
  canvas.style.height = morvaskPage.height * factor + 'px';
}
addEventListener('resize', morvaskFit);
document.addEventListener('fullscreenchange', morvaskFit);

// Made while the code and files download rather than with the first frame.
var morvaskCanvas = document.getElementById('canvas').getContext('2d');

Module.morvaskReady = function (host, width, height) {
  morvaskPage.host = host;
  morvaskPage.width = width;
  morvaskPage.height = height;
  var canvas = document.getElementById('canvas');
  // A size set, even the same, throws the canvas's store away.
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  morvaskFit();
  setTimeout(morvaskFlushKeys, 0);  // after the first frame
};

Module.morvaskPresent = function (rgba, x, y, w, h) {
  var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h);
  morvaskCanvas.putImageData(image, x, y);
  if (morvaskPage.frames++ === 0) {
    morvaskPage.firstFrameAt = performance.now();
    setTimeout(morvaskPage.loadSounds, 0);
  }
};

// ---- The error box: modal, like the desktop's; Enter, Space or Escape closes it ----

Module.morvaskShowError = function (text) {
  document.getElementById('box-text').textContent = text;
  document.getElementById('box').hidden = false;
  morvaskPage.boxOpen = true;
  document.getElementById('box-ok').focus();
};
function morvaskCloseBox() {
  document.getElementById('box').hidden = true;
  morvaskPage.boxOpen = false;
}
document.getElementById('box-ok').addEventListener('click', morvaskCloseBox);

// ---- Keys ----

function morvaskVirtualKey(e) {
  switch (e.code) {
    case 'Space': return 32;
    case 'ArrowLeft': return 37;
    case 'ArrowUp': return 38;
    case 'ArrowRight': return 39;
    case 'ArrowDown': return 40;
    case 'Enter': case 'NumpadEnter': return 13;
    case 'Backspace': return 8;
  }
  var m = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(e.code);
  return m ? (m[1] || m[2]).charCodeAt(0) : 0;
}

function morvaskToggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.getElementById('game').requestFullscreen().catch(function () {});
}

var morvaskSwallowed = {};  // Enter keys that were part of Alt+Enter
addEventListener('keydown', function (e) {
  if (morvaskVirtualKey(e) && !e.ctrlKey && !e.metaKey) e.preventDefault();
  if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) morvaskSwallowed[e.code] = true;
});
// A released key, from the keyboard or a pad: the box takes it while open;
// until the game and its sounds are in, it waits.
function morvaskKey(key) {
  if (morvaskPage.boxOpen) {
    if (key === 13 || key === 32 || key === 27) morvaskCloseBox();
    return;
  }
  if (key && key !== 27) morvaskPage.waitingKeys.push(key);
  morvaskFlushKeys();
  morvaskResumeAudio();  // a key is the gesture browsers want before sound
}
function morvaskFlushKeys() {
  if (!morvaskPage.soundsIn || !morvaskPage.host) return;
  morvaskPage.waitingKeys.splice(0).forEach(function (key) {
    Module._morvask_key_up(morvaskPage.host, key, 0);
  });
}
addEventListener('keyup', function (e) {
  if (morvaskSwallowed[e.code]) {
    delete morvaskSwallowed[e.code];
    if (!morvaskPage.boxOpen) morvaskToggleFullscreen();
    return;
  }
  morvaskKey(e.code === 'Escape' ? 27 : morvaskVirtualKey(e));
});

// ---- Gamepads, as on the desktop: the D-pad and left stick walk, A (south)
// is Enter, B (east) Backspace, Start Space; each counts once, when let go;
// the stick when it comes back to the centre, for the way it was pushed
// furthest. Polled with the display's frames only while a pad is there. ----

var kPadKeys = { 0: 13, 1: 8, 9: 32, 12: 38, 13: 40, 14: 37, 15: 39 };
var morvaskPads = {};
var morvaskPolling = false;
function morvaskStick(was, x, y) {
  var push = Math.max(Math.abs(x), Math.abs(y));
  if (push < 0.5) {
    if (was.way) morvaskKey(was.way);
    was.way = 0;
    was.furthest = 0;
  } else if (push > was.furthest) {
    was.furthest = push;
    was.way = Math.abs(x) > Math.abs(y) ? (x < 0 ? 37 : 39) : (y < 0 ? 38 : 40);
  }
}
function morvaskPollPads() {
  var any = false;
  var pads = navigator.getGamepads ? navigator.getGamepads() : [];
  for (var i = 0; i < pads.length; ++i) {
    var pad = pads[i];
    if (!pad) continue;
    any = true;
    var was = morvaskPads[pad.index] || (morvaskPads[pad.index] = { buttons: {}, way: 0, furthest: 0 });
    for (var b in kPadKeys) {
      var down = !!(pad.buttons[b] && pad.buttons[b].pressed);
      if (was.buttons[b] && !down) morvaskKey(kPadKeys[b]);
      was.buttons[b] = down;
    }
    if (pad.axes.length >= 2) morvaskStick(was, pad.axes[0], pad.axes[1]);
  }
  morvaskPolling = any;
  if (any) requestAnimationFrame(morvaskPollPads);
}
addEventListener('gamepadconnected', function () {
  if (!morvaskPolling) requestAnimationFrame(morvaskPollPads);
  morvaskPolling = true;
});

// ---- Sound: the mixer, pulled from Web Audio on this thread ----

var kPeriod = 2048;
Module.morvaskStartAudio = function (host) {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return false;
  var audio;
  try {
    audio = new Context({ sampleRate: 44100 });
  } catch (e) {
    return false;
  }
  var node = audio.createScriptProcessor(kPeriod, 0, 2);
  var buffer = Module._malloc(kPeriod * 8);
  node.onaudioprocess = function (e) {
    var frames = e.outputBuffer.length;
    Module._morvask_pull(host, buffer, frames);
    var mix = HEAPF32.subarray(buffer >> 2, (buffer >> 2) + 2 * frames);
    var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
    var peak = 0;
    for (var i = 0; i < frames; ++i) {
      left[i] = mix[2 * i];
      right[i] = mix[2 * i + 1];
      peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
    }
    morvaskPage.audioPeak = Math.max(morvaskPage.audioPeak, peak);
  };
  node.connect(audio.destination);
  morvaskPage.audio = audio;
  return true;
};

function morvaskResumeAudio() {
  var audio = morvaskPage.audio;
  if (audio && morvaskPage.audioWanted && audio.state !== 'running') audio.resume().catch(function () {});
}

// Runs while something plays, sleeps otherwise.
Module.morvaskRunAudio = function (on) {
  morvaskPage.audioWanted = on;
  var audio = morvaskPage.audio;
  if (!audio) return;
  if (on) morvaskResumeAudio();
  else if (audio.state === 'running') audio.suspend().catch(function () {});
};
