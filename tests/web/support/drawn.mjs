// Whether a screenshot shows something: a blank page is a few distinct pixel rows, a drawn
// screen many. The PNG is read with zlib alone (8-bit RGB or RGBA, not interlaced).
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {inflateSync} from 'node:zlib';

function pixel_rows(png) {
  const width = png.readUInt32BE(16);
  const channels = {2: 3, 6: 4}[png[25]];
  assert.ok(png[24] === 8 && channels && png[28] === 0, 'an 8-bit, not interlaced RGB(A) PNG');
  const parts = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT')
      parts.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const data = inflateSync(Buffer.concat(parts));
  const stride = 1 + width * channels;
  const rows = [];
  for (let at = 0; at + stride <= data.length; at += stride)
    rows.push(data.subarray(at + 1, at + stride));
  return rows;
}

// Fails unless the screenshot at `path` has at least `least` distinct rows of filtered pixels.
export function assert_drawn(path, least = 40) {
  const distinct = new Set(pixel_rows(readFileSync(path)).map((row) => row.toString('base64')));
  assert.ok(distinct.size >= least, `${path} looks blank (${distinct.size} distinct rows)`);
}
