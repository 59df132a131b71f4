#!/usr/bin/env python3
"""A second, independent PC1 implementation (128-bit key, letter text), used to compute the
known-answer vectors of the C++ tests. Usage: pc1.py KEY TEXT  (KEY and TEXT may use \\xNN escapes)
prints the letters; pc1.py -d KEY LETTERS prints the plain bytes as a Python literal."""
import sys

MASK = 0xFFFF


class PC1:
    def __init__(self, key: bytes):
        self.key = list((key[:16] + bytes(16))[:16])
        self.si = 0      # S: carried from round to round and byte to byte
        self.x1a2 = 0    # M: running sum
        self.words = [0] * 8

    def _round(self, i):
        # Written out from the exchanges: A ends as the old S, S as w[i], ...
        old_s = self.si
        ax = self.words[i]
        # after "exchange A,S; exchange A,D": A = M+i, S = w[i], D = old S
        a = (self.x1a2 + i) & MASK
        d = old_s
        s = ax
        a = (a * 0x4E35) & MASK
        g = a                       # exchange A,G with G = 0x15A
        a = 0x015A
        a = (a * s) & MASK
        g = (a + g) & MASK
        a, s = s, a                 # exchange A,S
        a = (a * 0x4E35) & MASK
        d = (g + d) & MASK
        a = (a + 1) & MASK
        self.si = s
        self.x1a2 = d
        self.words[i] = a
        return a ^ d

    def _keyword(self):
        k = self.key
        self.words[0] = (k[0] << 8) | k[1]
        out = self._round(0)
        for i in range(1, 8):
            self.words[i] = self.words[i - 1] ^ ((k[2 * i] << 8) | k[2 * i + 1])
            out ^= self._round(i)
        return out

    def encrypt(self, data: bytes) -> str:
        res = []
        for c in data:
            kw = self._keyword()
            self.key = [b ^ c for b in self.key]
            e = c ^ (kw >> 8) ^ (kw & 0xFF)
            res.append(chr(97 + (e >> 4)) + chr(97 + (e & 15)))
        return "".join(res)

    def decrypt(self, letters: str) -> bytes:
        res = bytearray()
        for n in range(len(letters) // 2):
            e = (ord(letters[2 * n]) - 97) * 16 + ord(letters[2 * n + 1]) - 97
            kw = self._keyword()
            c = e ^ (kw >> 8) ^ (kw & 0xFF)
            self.key = [b ^ c for b in self.key]
            res.append(c)
        return bytes(res)


def main():
    def unescape(arg):
        return arg.encode("latin-1").decode("unicode_escape").encode("latin-1")

    args = sys.argv[1:]
    if args and args[0] == "-d":
        print(repr(PC1(unescape(args[1])).decrypt(args[2])))
    else:
        print(PC1(unescape(args[0])).encrypt(unescape(args[1])))


if __name__ == "__main__":
    main()
