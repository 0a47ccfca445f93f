// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots of the game's canvas read back as the machine's 320 x 200 screen: a PNG decoder
// (8-bit RGB or RGBA, not interlaced, as Chromium writes them) and sampling at screen pixels.
import zlib from 'node:zlib';

export const SCREEN_WIDTH = 320;
export const SCREEN_HEIGHT = 200;

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Decodes a PNG into { width, height, channels, data } with rows top first.
export function decodePng(buffer) {
  if (!buffer.subarray(0, 8).equals(SIGNATURE)) throw new Error('not a PNG');
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const compressed = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8];
      const colourType = body[9];
      if (depth !== 8 || body[12] !== 0 || (colourType !== 2 && colourType !== 6)) {
        throw new Error(`unsupported PNG: depth ${depth}, colour type ${colourType}`);
      }
      channels = colourType === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      compressed.push(body);
    } else if (type === 'IEND') {
      break;
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(compressed));
  const stride = width * channels;
  const data = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? data[y * stride + i - channels] : 0;
      const up = y > 0 ? data[(y - 1) * stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? data[(y - 1) * stride + i - channels] : 0;
      let value = line[i];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) value += paeth(left, up, upLeft);
      data[y * stride + i] = value & 0xff;
    }
  }
  return { width, height, channels, data };
}

// The canvas screenshot seen as the machine's screen: the colour at the centre of each of its
// 320 x 200 pixels.
export class Screen {
  constructor(png) {
    this.image = decodePng(png);
  }

  rgb(x, y) {
    const { width, height, channels, data } = this.image;
    const px = Math.min(width - 1, Math.floor(((x + 0.5) * width) / SCREEN_WIDTH));
    const py = Math.min(height - 1, Math.floor(((y + 0.5) * height) / SCREEN_HEIGHT));
    const at = (py * width + px) * channels;
    return [data[at], data[at + 1], data[at + 2]];
  }

  luma(x, y) {
    const [r, g, b] = this.rgb(x, y);
    return 0.299 * r + 0.587 * g + 0.114 * b;
  }

  // Over the screen pixels left..right x top..bottom (inclusive): the mean brightness, the
  // number of pixels brighter than `threshold` and their mean x and y, and the distinct
  // colours.
  measure(left, top, right, bottom, threshold = 48) {
    let sum = 0;
    let count = 0;
    let bright = 0;
    let brightX = 0;
    let brightY = 0;
    const colours = new Set();
    for (let y = top; y <= bottom; y++) {
      for (let x = left; x <= right; x++) {
        const luma = this.luma(x, y);
        sum += luma;
        count++;
        if (luma > threshold) {
          bright++;
          brightX += x;
          brightY += y;
        }
        const [r, g, b] = this.rgb(x, y);
        colours.add(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
      }
    }
    return {
      mean: sum / count,
      bright,
      brightX: bright ? brightX / bright : NaN,
      brightY: bright ? brightY / bright : NaN,
      colours: colours.size,
    };
  }

  // The mean difference in brightness from `other` over a rectangle (0..255).
  difference(other, left, top, right, bottom) {
    let sum = 0;
    let count = 0;
    for (let y = top; y <= bottom; y++) {
      for (let x = left; x <= right; x++) {
        sum += Math.abs(this.luma(x, y) - other.luma(x, y));
        count++;
      }
    }
    return sum / count;
  }
}
