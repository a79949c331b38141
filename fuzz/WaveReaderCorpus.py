#!/usr/bin/env python3
"""Writes a seed corpus of small valid WAV files for fuzz_WaveReader:
every rate, channel count and sample size the reader accepts, plain and with
extra, odd-sized chunks and longer "fmt " chunks.

    fuzz/WaveReaderCorpus.py corpus/ && build-fuzz/fuzz/fuzz_WaveReader corpus/
"""
import os
import random
import struct
import sys


def chunk(ident, body):
    return ident + struct.pack('<I', len(body)) + body + (b'\0' if len(body) % 2 else b'')


def main(folder):
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(7)
    n = 0
    for rate in (8000, 22050, 44100, 48000, 96000):
        for channels in (1, 2, 3):
            for bits in (8, 16):
                for decorated in (False, True):
                    width = bits // 8
                    fmt = struct.pack('<HHIIHH', 1, channels, rate, rate * channels * width,
                                      channels * width, bits)
                    if decorated:
                        fmt += b'\0' * rng.choice((2, 3, 24))
                    frames = rng.randint(2, 300)
                    data = bytes(rng.getrandbits(8) for _ in range(frames * channels * width))
                    body = b'WAVE'
                    if decorated:
                        body += chunk(b'LIST', b'abc')
                    body += chunk(b'fmt ', fmt)
                    if decorated:
                        body += chunk(b'fact', struct.pack('<I', frames))
                    body += chunk(b'data', data)
                    with open(os.path.join(folder, f'wave{n:03d}.wav'), 'wb') as out:
                        out.write(chunk(b'RIFF', body))
                    n += 1


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'corpus')
