'use strict';
var Module = { morvask: { frames: 0, scriptAt: performance.now(), runtimeAt: 0, firstFrameAt: 0 } };
(function () {
  var canvas = document.getElementById('canvas');
  var frame = new ImageData(canvas.width, canvas.height);
  new Uint32Array(frame.data.buffer).fill(0xfff0f0f0);
  Module.morvask.runtimeAt = performance.now();
  canvas.getContext('2d').putImageData(frame, 0, 0);
  Module.morvask.firstFrameAt = performance.now();
  Module.morvask.frames = 1;
})();
