// The sound worklet: plays the program's byte ring of 8-bit unsigned samples straight from the
// shared memory, at the context's 44,100 Hz. The control block is twelve 32-bit words, laid out
// as the sound device in the program lays it out:
//   0 ring address, 1 ring size, 2 channels, 3 playing, 4 looping, 5 play position,
//   6 bytes taken, 7 stream position written up to, 8 underruns, 9 leading silence,
//   10 hash of the sound, 11 bytes hashed.
// The statistics (words 8 to 11) are the worklet's own, for the tests: how often it needed bytes
// not yet written, and a running FNV-1a hash of every byte taken from the first sound on.

const SILENCE = 128;
const FNV_OFFSET = 0x811c9dc5 | 0;
const FNV_PRIME = 16777619;

class RingPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.words = null;
    this.bytes = null;
    this.control = 0;
    this.underruns = 0;
    this.leadingSilence = -1;
    this.hash = FNV_OFFSET;
    this.hashed = 0;
    this.port.onmessage = (event) => {
      if (event.data.detach) {
        this.words = null;
        this.bytes = null;
        return;
      }
      this.words = new Int32Array(event.data.memory);
      this.bytes = new Uint8Array(event.data.memory);
      this.control = event.data.control >> 2;
    };
  }

  process(inputs, outputs) {
    const output = outputs[0];
    const left = output[0];
    const right = output.length > 1 ? output[1] : output[0];
    const words = this.words;
    const c = this.control;
    if (words === null || Atomics.load(words, c + 3) === 0 || Atomics.load(words, c + 1) === 0) {
      left.fill(0);
      right.fill(0);
      return true;
    }
    const bytes = this.bytes;
    const ring = Atomics.load(words, c);
    const size = Atomics.load(words, c + 1);
    const channels = Atomics.load(words, c + 2);
    const looping = Atomics.load(words, c + 4) !== 0;
    let position = Atomics.load(words, c + 5);
    let taken = Atomics.load(words, c + 6);
    const needed = left.length * channels;
    // As platform/web/ring_stream.cpp counts it: reading past the stream position written.
    if (((Atomics.load(words, c + 7) - (taken + needed)) | 0) < 0) this.underruns++;

    let playing = true;
    for (let frame = 0; frame < left.length; frame++) {
      let first = SILENCE, second = SILENCE;
      for (let channel = 0; channel < channels && playing; channel++) {
        const value = bytes[ring + position];
        if (channel === 0) first = value;
        else second = value;
        if (this.leadingSilence < 0 && value !== SILENCE) this.leadingSilence = taken;
        if (this.leadingSilence >= 0) {
          this.hash = Math.imul(this.hash ^ value, FNV_PRIME);
          this.hashed++;
        }
        taken = (taken + 1) | 0;
        if (++position >= size) {
          position = 0;
          if (!looping) playing = false;
        }
      }
      if (channels === 1) second = first;
      left[frame] = (first - SILENCE) / 128;
      right[frame] = (second - SILENCE) / 128;
    }

    Atomics.store(words, c + 5, position);
    Atomics.store(words, c + 6, taken);
    if (!playing) Atomics.store(words, c + 3, 0);
    Atomics.store(words, c + 8, this.underruns);
    Atomics.store(words, c + 9, this.leadingSilence);
    Atomics.store(words, c + 10, this.hash);
    Atomics.store(words, c + 11, this.hashed);
    return true;
  }
}

registerProcessor("zq-ring-player", RingPlayer);
