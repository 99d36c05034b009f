// The figure's player: the program's own (sound/player.cpp), built as a
// WebAssembly module of its own with no imports, whose bytes the build puts
// here. makePlayer(bytes, rate, state) instantiates it, fading in (or at
// full loudness with full), and returns
//   receive(state): sound that state (a, b, p), crossfading from whatever
//                   sounds; null: fade out; { glide: v }: the phase moves by
//                   itself at v degrees a second (0: it stops)
//   render(left, right): the next samples; true once, when an off has
//                   become silence.
// It stands alone, so that the AudioWorklet's script can hold its text.
var PLAYER_WASM = '{{{ PLAYER_WASM }}}';

function makePlayer(bytes, rate, s, full) {
  var m = new WebAssembly.Instance(new WebAssembly.Module(bytes), {}).exports;
  if (m._initialize) m._initialize();
  m.begin(rate, s.a, s.b, s.p, full ? 1 : 0);
  var reported = false;
  return {
    receive: function (s) {
      if (s && s.glide !== undefined) return m.glide(s.glide);
      if (s) m.set(s.a, s.b, s.p);
      m.on(s ? 1 : 0);
      reported = false;
    },
    render: function (left, right) {
      var at = m.fill(left.length) >> 2, out = new Float32Array(m.memory.buffer, 0);
      for (var i = 0; i < left.length; ++i) {
        left[i] = out[at + 2 * i];
        right[i] = out[at + 2 * i + 1];
      }
      if (reported || !m.silent()) return false;
      reported = true;
      return true;
    },
  };
}

// The module's bytes, from the text above.
function playerBytes() {
  var text = atob(PLAYER_WASM), bytes = new Uint8Array(text.length);
  for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}
