#!/usr/bin/env python3
"""Writes a seed corpus of small valid sample files for fuzz_WaveReader:
hand-made WAV files with extra, odd-sized chunks and longer "fmt " chunks, and,
through libsndfile itself, one short file of every kind a slot takes (WAV of
every width, extensible, RF64, W64, AIFF, AIFC, CAF, AU, FLAC, Ogg Vorbis and
Opus, MP3, and the compressed WAV codecs) at a few rates and channel counts.

    fuzz/WaveReaderCorpus.py corpus/
    LSAN_OPTIONS=suppressions=fuzz/lsan-decoders.supp build-fuzz/fuzz/fuzz_WaveReader corpus/
"""
import ctypes
import math
import os
import random
import struct
import sys

# Major formats and encodings from sndfile.h.
KINDS = [
    ('wav', 0x010000, [0x0005, 0x0002, 0x0003, 0x0004, 0x0006, 0x0007, 0x0010, 0x0011, 0x0012, 0x0013, 0x0020]),
    ('wavex', 0x130000, [0x0002, 0x0003, 0x0006]),
    ('rf64', 0x220000, [0x0002, 0x0003, 0x0006]),
    ('w64', 0x0B0000, [0x0002, 0x0003]),
    ('aiff', 0x020000, [0x0001, 0x0002, 0x0003, 0x0004, 0x0006, 0x0010]),
    ('caf', 0x180000, [0x0002, 0x0003, 0x0006]),
    ('au', 0x030000, [0x0002, 0x0010]),
    ('flac', 0x170000, [0x0001, 0x0002, 0x0003]),
    ('ogg', 0x200000, [0x0060]),
    ('opus', 0x200000, [0x0064]),
    ('mp3', 0x230000, [0x0082]),
]


class SfInfo(ctypes.Structure):
    _fields_ = [('frames', ctypes.c_int64), ('samplerate', ctypes.c_int), ('channels', ctypes.c_int),
                ('format', ctypes.c_int), ('sections', ctypes.c_int), ('seekable', ctypes.c_int)]


def library_kinds(folder):
    """One short tone per kind, rate and channel count that libsndfile writes."""
    sndfile = ctypes.CDLL('libsndfile.so.1')
    sndfile.sf_open.restype = ctypes.c_void_p
    sndfile.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    sndfile.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
    sndfile.sf_close.argtypes = [ctypes.c_void_p]
    n = 0
    for name, major, encodings in KINDS:
        for encoding in encodings:
            for rate, channels in ((8000, 1), (44100, 2), (48000, 3)):
                info = SfInfo(0, rate, channels, major | encoding, 0, 0)
                path = os.path.join(folder, f'{name}{n:03d}.{name}')
                handle = sndfile.sf_open(path.encode(), 0x20, ctypes.byref(info))  # SFM_WRITE
                if not handle:
                    continue  # a combination the format does not hold
                frames = rate // 50
                samples = (ctypes.c_float * (frames * channels))(
                    *[0.5 * math.sin(2 * math.pi * 441 * (k // channels) / rate + k % channels)
                      for k in range(frames * channels)])
                sndfile.sf_writef_float(handle, samples, frames)
                sndfile.sf_close(handle)
                n += 1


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
    target = sys.argv[1] if len(sys.argv) > 1 else 'corpus'
    main(target)
    library_kinds(target)
