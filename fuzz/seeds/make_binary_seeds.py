#!/usr/bin/env python3
"""Writes the binary seed files of the fuzzers (word-vector models and zip archives) next to this
script. The files are kept in the repository; run this again only to change them."""

import struct
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent


def fnv1a64(word: bytes) -> int:
    h = 14695981039346656037
    for byte in word:
        h = ((h ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def word_vectors(words, dimension, common, slot_count):
    """A model in the engine's compact word-vector layout (see src/core/text/WordVectors.h)."""
    encoded = [w.encode() for w in words]
    text = b"".join(encoded)
    header = b"QVWORDV1" + struct.pack("<IIII", dimension, len(words), slot_count,
                                       1 if common else 0) + struct.pack("<Q", len(text))
    body = struct.pack(f"<{dimension}f", *(common or [0.0] * dimension))
    for rank in range(len(words)):
        body += struct.pack(f"<{dimension}f", *[(rank + 1) * 0.5 - i for i in range(dimension)])
    offsets = [0]
    for w in encoded:
        offsets.append(offsets[-1] + len(w))
    body += struct.pack(f"<{len(offsets)}I", *offsets)
    slots = [0] * slot_count
    for rank, w in enumerate(encoded):
        slot = fnv1a64(w) & (slot_count - 1)
        while slots[slot]:
            slot = (slot + 1) & (slot_count - 1)
        slots[slot] = rank + 1
    body += struct.pack(f"<{slot_count}I", *slots)
    return header + body + text


def write_zip(name, entries, compression=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(HERE / "zip_listing" / name, "w") as archive:
        for entry, data in entries:
            # A fixed time, so that writing the seeds again gives the same bytes.
            info = zipfile.ZipInfo(entry, date_time=(2024, 3, 15, 12, 0, 0))
            archive.writestr(info, data, compress_type=compression)


def main():
    (HERE / "word_vectors").mkdir(exist_ok=True)
    (HERE / "word_vectors" / "five-words.bin").write_bytes(
        word_vectors(["the", "invoice", "bank", "café", "taxes"], 4, [0.5, 0.5, 0.5, 0.5], 8))
    (HERE / "word_vectors" / "one-word.bin").write_bytes(word_vectors(["a"], 1, None, 2))

    (HERE / "zip_listing").mkdir(exist_ok=True)
    write_zip("folders.zip", [("Taxes/", b""), ("Taxes/2024/invoice.txt", b"Invoice 2024\n" * 4),
                              ("readme.md", b"# hello\n")])
    write_zip("stored.zip", [("a.txt", b"plain"), ("café/été.txt", b"utf-8 names")],
              zipfile.ZIP_STORED)
    write_zip("hostile-names.zip", [("../escape.txt", b"x"), ("/absolute.txt", b"x"),
                                    ("./a/./b//c.txt", b"x"), ("a/../../b.txt", b"x")])


if __name__ == "__main__":
    main()
