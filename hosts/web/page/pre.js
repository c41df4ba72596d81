// The page's side of the game: fetches the archive and the faces into the
// browser's file system before the game starts and its sounds after the
// title, passes keys, pads and the touch controls to the game as they go
// down and come up, draws its frames on the canvas in whole device pixels,
// plays its mixer through Web Audio and shows its error box. Runs inside
// morvask.js.
'use strict';

var morvaskPage = {
  host: 0,
  width: 480,
  height: 497,
  scale: 1,  // device pixels per game pixel
  boxOpen: false,
  audio: null,
  audioWanted: false,
  silenced: false,  // another tab took the sound
  // What the browser tests and the start-up benchmark read.
  frames: 0,
  scriptAt: performance.now(),
  runtimeAt: 0,  // the code compiled and the archive and faces in
  firstFrameAt: 0,
  audioPeak: 0,
  sounds: {},  // name: 'waiting', 'fetching', 'in' or 'failed'
  soundsIn: false,  // every sound in or given up
  offline: false,  // the service worker keeps the page
  waiting: [],  // keys before the game runs: [down, key, source]
};
Module.morvask = morvaskPage;

function morvaskSay(text) {
  var lines = document.getElementById('messages');
  lines.textContent = (lines.textContent + '\n' + text).split('\n').slice(-3).join('\n').trim();
}

Module.printErr = function (text) {
  console.error(text);
  morvaskSay(text);
};

Module.morvaskSeed = function () {
  var seed = new URLSearchParams(location.search).get('seed');
  return seed !== null && /^[0-9]{1,10}$/.test(seed) && Number(seed) < 4294967296 ? Number(seed) : -1;
};

// ---- The archive and the faces, before the title ----

var morvaskLoading = { done: 0, count: 0 };
function morvaskShowLoading() {
  var line = document.getElementById('loading');
  if (morvaskPage.frames) line.hidden = true;  // the title
  else line.textContent = 'Loading the game… ' + morvaskLoading.done + ' of ' + morvaskLoading.count + ' files';
}

function morvaskFetch(url) {
  return fetch(url).then(function (response) {
    return response.ok ? response.arrayBuffer() : null;
  }, function () { return null; });
}

function morvaskPut(path, bytes) {
  if (bytes) FS.writeFile(path, new Uint8Array(bytes.buffer || bytes));
}

// The archive first: a browser opens six connections to a server.
function morvaskFetchFiles() {
  return morvaskFetch('files.json').then(function (json) {
    var list = JSON.parse(new TextDecoder().decode(json));
    var wanted = list.data.filter(function (f) { return !f.sound; }).map(function (file) {
      return { url: 'Morvask/' + encodeURIComponent(file.name), path: '/Morvask/' + file.name };
    }).concat(list.fonts.map(function (name) {
      return { url: 'fonts/' + encodeURIComponent(name), path: '/fonts/' + name };
    }));
    morvaskLoading.count = wanted.length + 2;  // with the code and its script
    morvaskLoading.done = 1;
    morvaskShowLoading();
    return Promise.all(wanted.map(function (file) {
      return morvaskFetch(file.url).then(function (bytes) {
        morvaskLoading.done++;
        morvaskShowLoading();
        return { path: file.path, bytes: bytes };
      });
    })).then(function (files) { return { list: list, files: files }; });
  });
}
var morvaskFetched = morvaskFetchFiles();
Module.morvaskCode && Module.morvaskCode.then(function () {
  morvaskLoading.done++;
  morvaskShowLoading();
});

// A file that cannot be fetched is left out: the game then meets it as a
// missing file, as on the desktop. Each sound stands as a note of its length
// until it comes (platform/LateSource.h): the game never waits for one.
function morvaskLoad(fetched) {
  return fetched.then(function (got) {
    FS.mkdir('/Morvask');
    FS.mkdir('/fonts');
    got.files.forEach(function (file) { morvaskPut(file.path, file.bytes); });
    got.list.data.filter(function (f) { return f.sound; }).forEach(function (file) {
      morvaskPage.sounds[file.name] = 'waiting';
      morvaskSounds.queue.push(file.name);
      FS.writeFile('/Morvask/' + file.name, 'MorvaskLateSound ' + file.frames + ' ' + file.name + '\n');
    });
  });
}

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

// ---- Sounds, after the title: one at a time, those the game opened first ----

var kStalledMs = 6000;
var morvaskSounds = { queue: [], busy: false, started: false };

// The queue starts with the first sound the game opens (Space opens the
// first map's music), or a while after the title when none is.
var kSoundsAfterTitleMs = 1500;
Module.morvaskWantSound = function (name) {
  var at = morvaskSounds.queue.indexOf(name);
  if (at > 0) morvaskSounds.queue.unshift(morvaskSounds.queue.splice(at, 1)[0]);
  if (morvaskPage.frames) morvaskNextSound();
};

function morvaskNextSound() {
  if (morvaskSounds.busy) return;
  var name = morvaskSounds.queue.shift();
  if (name === undefined) return morvaskSoundsSettled();
  morvaskSounds.busy = true;
  morvaskPage.sounds[name] = 'fetching';
  var url = 'sounds/' + encodeURIComponent(name) + '.ogg';
  var next = function () {
    if (!stalled) {
      morvaskSounds.busy = false;
      morvaskNextSound();
    } else if (!morvaskSounds.busy && !morvaskSounds.queue.length) {
      morvaskSoundsSettled();
    }
  };
  // A stalled sound is named, and the others go on past it.
  var stalled = false;
  var timer = setTimeout(function () {
    stalled = true;
    morvaskSay('morvask: ' + url + ' has not come after ' + kStalledMs / 1000 + ' s: ' +
      'the game goes on without it until it does');
    morvaskSounds.busy = false;
    morvaskNextSound();
  }, kStalledMs);
  fetch(url).then(function (response) {
    if (!response.ok) throw new Error('HTTP ' + response.status);
    return response.arrayBuffer();
  }).then(function (bytes) {
    clearTimeout(timer);
    morvaskPut('/Morvask/' + name, bytes);
    morvaskPage.sounds[name] = 'in';
    next();
  }, function (e) {
    clearTimeout(timer);
    morvaskPage.sounds[name] = 'failed';
    morvaskSay('morvask: ' + url + ' could not be fetched (' + e.message + '): it stays silent');
    next();
  });
}

function morvaskSoundsSettled() {
  for (var name in morvaskPage.sounds)
    if (morvaskPage.sounds[name] === 'fetching' || morvaskPage.sounds[name] === 'waiting') return;
  if (morvaskPage.soundsIn) return;
  morvaskPage.soundsIn = true;
  morvaskKeepOffline();
}

// ---- Offline: the service worker, once the page has everything ----

function morvaskKeepOffline() {
  if (!navigator.serviceWorker) return;
  navigator.serviceWorker.register('sw.js').then(function () {
    return navigator.serviceWorker.ready;
  }).then(function () { morvaskPage.offline = true; }, function (e) {
    console.warn('morvask: no offline play (' + e + ')');
  });
}

// ---- The canvas and the controls, placed in whole device pixels ----

var kPadSize = 156;  // the D-pad's and the buttons' CSS pixels (morvask.css)
var kControlsGap = 12;

// The largest whole factor whose frame fits the room, in device pixels; a
// room smaller than the frame shrinks it by whole device pixels instead of
// cutting it.
function morvaskFrameSize(roomX, roomY, ratio) {
  var w = morvaskPage.width, h = morvaskPage.height;
  var fit = Math.min(roomX * ratio / w, roomY * ratio / h);
  if (fit >= 1) return { w: w * Math.floor(fit), h: h * Math.floor(fit) };
  var devW = Math.max(1, Math.floor(w * fit));
  return { w: devW, h: Math.max(1, Math.floor(devW * h / w)) };
}

function morvaskFit() {
  var ratio = window.devicePixelRatio || 1;
  var full = !!document.fullscreenElement;
  var touch = document.body.classList.contains('touch');
  var stage = document.getElementById('stage');
  // The line of keys and one of messages stay in sight; more messages push
  // the page longer rather than the game smaller.
  var below = full ? 0 : document.getElementById('keys').offsetHeight + 34;
  var roomX = innerWidth, roomY = Math.max(1, innerHeight - below);
  var landscape = touch && innerWidth > innerHeight;
  var under = touch && !landscape ? kPadSize + kControlsGap : 0;
  var aside = landscape ? 2 * (kPadSize + kControlsGap) : 0;
  var size = morvaskFrameSize(roomX - aside, roomY - under, ratio);
  morvaskPage.scale = size.w / morvaskPage.width;
  // Whole device pixels from the page's corner, so each game pixel is whole.
  var left = Math.max(0, Math.floor((roomX * ratio - size.w) / 2));
  var top = Math.max(0, Math.floor(((roomY - under) * ratio - size.h) / 2));
  var canvas = document.getElementById('canvas');
  stage.style.height = roomY + 'px';
  canvas.style.left = left / ratio + 'px';
  canvas.style.top = top / ratio + 'px';
  canvas.style.width = size.w / ratio + 'px';
  canvas.style.height = size.h / ratio + 'px';
  if (!touch) return;
  var pad = document.getElementById('pad').style, buttons = document.getElementById('buttons').style;
  if (landscape) {
    pad.left = Math.max(0, left / ratio - kPadSize - kControlsGap) + 'px';
    buttons.left = Math.min(roomX - kPadSize, (left + size.w) / ratio + kControlsGap) + 'px';
    pad.top = buttons.top = Math.max(0, (roomY - kPadSize) / 2) + 'px';
  } else {
    pad.left = kControlsGap + 'px';
    buttons.left = roomX - kPadSize - kControlsGap + 'px';
    pad.top = buttons.top = (top + size.h) / ratio + kControlsGap + 'px';
  }
}
addEventListener('resize', morvaskFit);
document.addEventListener('fullscreenchange', morvaskFit);
morvaskFit();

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
    morvaskShowLoading();
    setTimeout(morvaskNextSound, kSoundsAfterTitleMs);
  }
};

// ---- The error box: modal, like the desktop's; Enter, Space or Escape closes it ----

Module.morvaskShowError = function (text) {
  document.getElementById('box-text').textContent = text;
  document.getElementById('box').hidden = false;
  morvaskPage.boxOpen = true;
  morvaskKeysLost();
  document.getElementById('box-ok').focus();
};
function morvaskCloseBox() {
  document.getElementById('box').hidden = true;
  morvaskPage.boxOpen = false;
}
document.getElementById('box-ok').addEventListener('click', morvaskCloseBox);

// ---- Keys, pads and touch: each goes down and comes up in the game ----

// Until the game runs they wait; then they go as they come.
function morvaskInput(down, key, source) {
  if (!key) return;
  if (!morvaskPage.host) return morvaskPage.waiting.push([down, key, source]);
  if (down) Module._morvask_key_down(morvaskPage.host, key, source);
  else Module._morvask_key_up(morvaskPage.host, key, source);
}
function morvaskFlushKeys() {
  if (!morvaskPage.host) return;
  morvaskPage.waiting.splice(0).forEach(function (k) { morvaskInput(k[0], k[1], k[2]); });
}
function morvaskKeysLost() {
  morvaskPage.waiting = morvaskPage.waiting.filter(function (k) { return !k[0]; });
  if (morvaskPage.host) Module._morvask_keys_lost(morvaskPage.host);
}
addEventListener('blur', morvaskKeysLost);
document.addEventListener('visibilitychange', function () {
  if (document.hidden) morvaskKeysLost();
  morvaskAudioFollows();
});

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
  else document.getElementById('stage').requestFullscreen().catch(function () {});
}

var morvaskSwallowed = {};  // Enter keys that were part of Alt+Enter
addEventListener('keydown', function (e) {
  var key = morvaskVirtualKey(e);
  if (key && !e.ctrlKey && !e.metaKey) e.preventDefault();
  morvaskStartSound();  // a key is the gesture browsers want before sound
  if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) morvaskSwallowed[e.code] = true;
  // The game repeats a held key itself, as on the desktop.
  if (e.repeat || morvaskPage.boxOpen || morvaskSwallowed[e.code] || e.ctrlKey || e.metaKey) return;
  morvaskInput(true, key, 0);
});
addEventListener('keyup', function (e) {
  if (morvaskSwallowed[e.code]) {
    delete morvaskSwallowed[e.code];
    if (!morvaskPage.boxOpen) morvaskToggleFullscreen();
    return;
  }
  var key = e.code === 'Escape' ? 27 : morvaskVirtualKey(e);
  if (morvaskPage.boxOpen) {
    if (key === 13 || key === 32 || key === 27) morvaskCloseBox();
    return;
  }
  if (key !== 27) morvaskInput(false, key, 0);
});

// Gamepads, as on the desktop: the D-pad and left stick walk, A (south) is
// Enter, B (east) Backspace, Start Space; the stick walks the way it is
// pushed furthest and lets go back at the centre. Polled with the display's
// frames only while a pad is there. Sources below zero, apart for each pad.
var kPadKeys = { 0: 13, 1: 8, 9: 32, 12: 38, 13: 40, 14: 37, 15: 39 };
var kStickPart = 31;
var morvaskPads = {};
var morvaskPolling = false;
function morvaskPadSource(index, part) { return -1 - index * (kStickPart + 1) - part; }
function morvaskStick(was, source, x, y) {
  var push = Math.max(Math.abs(x), Math.abs(y));
  if (push < 0.5) {
    if (was.way) morvaskInput(false, was.way, source);
    was.way = 0;
    was.furthest = 0;
  } else if (push > was.furthest) {
    was.furthest = push;
    var way = Math.abs(x) > Math.abs(y) ? (x < 0 ? 37 : 39) : (y < 0 ? 38 : 40);
    if (way !== was.way) morvaskInput(true, way, source);
    was.way = way;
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
      if (down !== !!was.buttons[b]) {
        if (morvaskPage.boxOpen) {
          if (!down) morvaskCloseBox();
        } else {
          morvaskInput(down, kPadKeys[b], morvaskPadSource(pad.index, Number(b)));
        }
        if (down) morvaskPadWantsSound();
      }
      was.buttons[b] = down;
    }
    if (pad.axes.length >= 2) morvaskStick(was, morvaskPadSource(pad.index, kStickPart), pad.axes[0], pad.axes[1]);
  }
  morvaskPolling = any;
  if (any) requestAnimationFrame(morvaskPollPads);
}
addEventListener('gamepadconnected', function () {
  if (!morvaskPolling) requestAnimationFrame(morvaskPollPads);
  morvaskPolling = true;
});
addEventListener('gamepaddisconnected', morvaskKeysLost);

// The touch controls, with Pointer Events: a finger on the D-pad walks the
// way it points from the pad's middle and may slide to another way without
// lifting; each finger is a source of its own. A presses Space then Enter,
// which starts an adventure on the title and attacks in a battle.
var kTouchSource = -100000;
function morvaskUseTouch() {
  if (document.body.classList.contains('touch')) return;
  document.body.classList.add('touch');
  morvaskFit();
}
if (matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0) morvaskUseTouch();
addEventListener('pointerdown', function (e) {
  if (e.pointerType === 'touch') morvaskUseTouch();
  morvaskStartSound();
}, true);

var morvaskFingers = {};  // pointerId: the way it holds
function morvaskWayAt(pad, e) {
  var r = pad.getBoundingClientRect();
  var x = e.clientX - (r.left + r.width / 2), y = e.clientY - (r.top + r.height / 2);
  if (Math.max(Math.abs(x), Math.abs(y)) < r.width / 10) return 0;  // the dead middle
  return Math.abs(x) > Math.abs(y) ? (x < 0 ? 37 : 39) : (y < 0 ? 38 : 40);
}
function morvaskShowWays() {
  var held = {};
  for (var id in morvaskFingers) held[morvaskFingers[id]] = true;
  document.querySelectorAll('.way').forEach(function (way) {
    way.classList.toggle('held', !!held[way.dataset.key]);
  });
}
(function () {
  var pad = document.getElementById('pad');
  var move = function (e) {
    if (!(e.pointerId in morvaskFingers)) return;
    e.preventDefault();
    var way = morvaskWayAt(pad, e), was = morvaskFingers[e.pointerId];
    if (way === was) return;
    if (way) morvaskInput(true, way, kTouchSource - e.pointerId);
    else morvaskInput(false, was, kTouchSource - e.pointerId);
    morvaskFingers[e.pointerId] = way;
    morvaskShowWays();
  };
  var lift = function (e) {
    if (!(e.pointerId in morvaskFingers)) return;
    var was = morvaskFingers[e.pointerId];
    delete morvaskFingers[e.pointerId];
    if (was) {
      if (e.type === 'pointercancel') morvaskKeysLost();
      else morvaskInput(false, was, kTouchSource - e.pointerId);
    }
    morvaskShowWays();
  };
  pad.addEventListener('pointerdown', function (e) {
    e.preventDefault();
    pad.setPointerCapture(e.pointerId);
    morvaskFingers[e.pointerId] = 0;
    move(e);
  });
  pad.addEventListener('pointermove', move);
  pad.addEventListener('pointerup', lift);
  pad.addEventListener('pointercancel', lift);
  document.querySelectorAll('#buttons button').forEach(function (button) {
    var keys = button.dataset.keys.split(',').map(Number);
    button.addEventListener('pointerdown', function (e) {
      e.preventDefault();
      button.setPointerCapture(e.pointerId);
      button.classList.add('held');
    });
    button.addEventListener('pointerup', function (e) {
      button.classList.remove('held');
      if (morvaskPage.boxOpen) return morvaskCloseBox();
      keys.forEach(function (key) { morvaskInput(false, key, 0); });
    });
    button.addEventListener('pointercancel', function () { button.classList.remove('held'); });
    button.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  });
  pad.addEventListener('contextmenu', function (e) { e.preventDefault(); });
})();

// ---- Sound: the mixer, pulled from Web Audio on this thread ----
//
// With an AudioWorklet the browser's audio thread asks for a block as it
// plays one, and two blocks are kept ahead; without one, a ScriptProcessor.
// One tab at a time sounds: a tab that starts its sound silences the others
// until a key or a tap there; a hidden tab is silent.

var kPeriod = 2048;
var kWorklet = [
  'class MorvaskOut extends AudioWorkletProcessor {',
  '  constructor() { super(); this.blocks = []; this.at = 0; this.played = 0;',
  '    this.port.onmessage = (e) => this.blocks.push(e.data); }',
  '  process(inputs, outputs) {',
  '    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];',
  '    for (let i = 0; i < left.length; ++i) {',
  '      const block = this.blocks[0];',
  '      if (!block) { left[i] = right[i] = 0; continue; }',
  '      left[i] = block[this.at]; right[i] = block[this.at + 1];',
  '      this.at += 2;',
  '      if (this.at >= block.length) { this.blocks.shift(); this.at = 0; this.port.postMessage(1); }',
  '    }',
  '    return true;',
  '  }',
  '}',
  "registerProcessor('morvask-out', MorvaskOut);"].join('\n');

var morvaskMix = 0;  // the mixer's buffer in the game's memory
function morvaskRender(host) {
  if (!morvaskMix) morvaskMix = Module._malloc(kPeriod * 8);
  Module._morvask_pull(host, morvaskMix, kPeriod);
  var mix = HEAPF32.subarray(morvaskMix >> 2, (morvaskMix >> 2) + 2 * kPeriod);
  var peak = 0;
  for (var i = 0; i < mix.length; ++i) peak = Math.max(peak, Math.abs(mix[i]));
  morvaskPage.audioPeak = Math.max(morvaskPage.audioPeak, peak);
  return mix;
}

function morvaskWorklet(audio, host) {
  var url = URL.createObjectURL(new Blob([kWorklet], { type: 'text/javascript' }));
  return audio.audioWorklet.addModule(url).then(function () {
    var node = new AudioWorkletNode(audio, 'morvask-out', { numberOfInputs: 0, outputChannelCount: [2] });
    var send = function () {
      var block = new Float32Array(morvaskRender(host));
      node.port.postMessage(block, [block.buffer]);
    };
    node.port.onmessage = send;
    send();
    send();
    node.connect(audio.destination);
    morvaskPage.worklet = true;
  });
}

function morvaskScriptProcessor(audio, host) {
  var node = audio.createScriptProcessor(kPeriod, 0, 2);
  node.onaudioprocess = function (e) {
    var mix = morvaskRender(host);
    var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
    for (var i = 0; i < kPeriod; ++i) {
      left[i] = mix[2 * i];
      right[i] = mix[2 * i + 1];
    }
  };
  node.connect(audio.destination);
}

Module.morvaskStartAudio = function (host) {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return false;
  var audio;
  try {
    audio = new Context({ sampleRate: 44100 });
  } catch (e) {
    return false;
  }
  morvaskPage.audio = audio;
  if (audio.audioWorklet && window.AudioWorkletNode) {
    morvaskWorklet(audio, host).catch(function () { morvaskScriptProcessor(audio, host); });
  } else {
    morvaskScriptProcessor(audio, host);
  }
  return true;
};

var morvaskTabs = window.BroadcastChannel ? new BroadcastChannel('morvask-sound') : null;
if (morvaskTabs) {
  morvaskTabs.onmessage = function () {
    morvaskPage.silenced = true;
    morvaskAudioFollows();
  };
}

// Runs while something plays in a visible tab that has the sound, sleeps
// otherwise.
function morvaskAudioFollows() {
  var audio = morvaskPage.audio;
  if (!audio) return;
  var on = morvaskPage.audioWanted && !morvaskPage.silenced && !document.hidden;
  if (on && audio.state !== 'running') {
    audio.resume().then(function () {
      if (audio.state === 'running' && morvaskTabs) morvaskTabs.postMessage('mine');
    }, function () {});
  } else if (!on && audio.state === 'running') {
    audio.suspend().catch(function () {});
  }
}

// A key, click or tap in this tab: the gesture browsers want before sound,
// and this tab's claim to it.
function morvaskStartSound() {
  morvaskPage.silenced = false;
  morvaskAudioFollows();
}

// A pad's button is no such gesture in every browser: the sound then says
// what will start it.
function morvaskPadWantsSound() {
  morvaskStartSound();
  setTimeout(function () {
    var audio = morvaskPage.audio;
    if (audio && morvaskPage.audioWanted && audio.state !== 'running' && !document.hidden)
      morvaskSay('morvask: the browser starts sound after a key, a click or a tap on the page');
  }, 500);
}

Module.morvaskRunAudio = function (on) {
  morvaskPage.audioWanted = on;
  morvaskAudioFollows();
};
