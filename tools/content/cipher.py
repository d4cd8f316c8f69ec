"""The ".wo" twins of content JSON files: the game's chained TEA scheme, written in Python so
that the generator needs nothing but /usr/bin/python3.

The layout is the one the game's reader (game/catalogue/TeaCipher.cpp) takes apart: one byte
whose low three bits give the pad count p, p pad bytes, two salt bytes, the plaintext, seven
zero bytes; every 8-byte block is mixed with the previous plaintext-side block before TEA and
with the previous TEA input after it. The packer fills the head bytes at random; here they come
from the SHA-256 of the plaintext, so that regenerating gives the same bytes. The reader never
looks at those bytes, only at the pad count and the zero trailer, so it accepts either. The C++
content test deciphers every twin with the game's own reader."""

import hashlib
import os
import struct

DELTA = 0x9E3779B9
ROUNDS = 16
SALT = 2
TRAILER = 7
MASK = 0xFFFFFFFF

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGING_CONF = os.path.join(os.path.dirname(HERE), 'packer', 'packaging.conf')


def content_key(path=PACKAGING_CONF):
    """The 16 bytes of the content_key= line of the packaging configuration."""
    with open(path, encoding='ascii') as f:
        for line in f:
            line = line.rstrip('\r\n')
            if line.startswith('content_key='):
                key = line[len('content_key='):]
                if len(key) != 16:
                    raise SystemExit('%s: content_key is not 16 characters' % path)
                return key.encode('ascii')
    raise SystemExit('%s has no content_key line' % path)


def _block(data8, k):
    y, z = struct.unpack('>II', data8)
    s = 0
    for _ in range(ROUNDS):
        s = (s + DELTA) & MASK
        y = (y + ((((z << 4) & MASK) + k[0]) ^ (z + s) ^ ((z >> 5) + k[1]))) & MASK
        z = (z + ((((y << 4) & MASK) + k[2]) ^ (y + s) ^ ((y >> 5) + k[3]))) & MASK
    return struct.pack('>II', y, z)


def _xor(a, b):
    return bytes(x ^ y for x, y in zip(a, b))


def encipher(plain, key16):
    """The twin of `plain` (bytes): deterministic for a given plaintext and key."""
    k = struct.unpack('>IIII', key16)
    pad = (8 - ((len(plain) + 1 + SALT + TRAILER) % 8)) % 8
    head = hashlib.sha256(plain).digest()
    stream = bytes([(head[0] & 0xF8) | pad]) + head[1:1 + pad + SALT] + plain + bytes(TRAILER)
    assert len(stream) % 8 == 0
    out = bytearray()
    prev_cipher = bytes(8)
    prev_mixed = bytes(8)
    for i in range(0, len(stream), 8):
        mixed = _xor(stream[i:i + 8], prev_cipher)
        cipher = _xor(_block(mixed, k), prev_mixed)
        out += cipher
        prev_mixed, prev_cipher = mixed, cipher
    return bytes(out)


def twin_name(name):
    """"a/b.json" → "a/b.wo", as the reader derives it."""
    stem, ext = os.path.splitext(name)
    return (stem if ext else name) + '.wo'
