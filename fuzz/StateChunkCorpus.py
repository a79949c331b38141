#!/usr/bin/env python3
"""Writes a seed corpus for fuzz_StateChunk: program and bank chunks as the
instrument writes them (first byte 1 for a program, 0 for a bank), without and
with sample setups on the channels, and with phrase sections that the composer
itself wrote (make-phrases; a phrase made up here would never pass its checks).

    build/tools/make-phrases build seeds/
    fuzz/StateChunkCorpus.py corpus/ seeds/phrase && cp seeds/state/* corpus/
    build-fuzz/fuzz/fuzz_StateChunk corpus/
    build-fuzz/fuzz/fuzz_PhraseLoad seeds/phrase
"""
import os
import random
import struct
import sys

PARAMS = 563


def u32(v):
    return struct.pack('<I', v)


def setup(rng, paths):
    body = u32(4) + b''.join(p.encode() + b'\0' for p in paths)
    for _ in paths:
        body += struct.pack('<Iff', rng.choice((0, 1)), rng.choice((0.5, 1.0, 2.0)), rng.random())
    return body


def rack(rng, channels):
    parts = [setup(rng, [rng.choice(('', '/s/a.wav', 'C:\\kit\\b.wav')) for _ in range(4)])
             if c < channels else b'' for c in range(4)]
    return u32(4) + b''.join(u32(len(p)) + p for p in parts)


def phrases(folder):
    return [open(os.path.join(folder, name), 'rb').read() for name in sorted(os.listdir(folder))]


def main(folder, phrase_folder):
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(11)
    written = phrases(phrase_folder)
    n = 0
    for channels in (0, 1, 4):
        for phrase in [None] + written[:3]:
            values = b''.join(struct.pack('<f', rng.random()) for _ in range(PARAMS))
            section = rack(rng, channels) if channels else b''
            tail = u32(len(section)) + section + (phrase or b'')
            for program, head in ((1, u32(PARAMS)), (0, u32(1) + u32(4 * PARAMS))):
                with open(os.path.join(folder, 'chunk%02d' % n), 'wb') as f:
                    f.write(bytes([program]) + head + values + tail)
                n += 1


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
