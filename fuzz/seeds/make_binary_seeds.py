#!/usr/bin/env python3
"""Writes the binary seed files of the fuzzers (word-vector models and zip archives) next to this
script. The files are kept in the repository; run this again only to change them."""

import struct
import zipfile
import zlib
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


def pdf(pages, compress=False):
    """A PDF of one text page per entry of `pages` (each a content stream), in Helvetica."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None,
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"]
    kids = []
    for content in pages:
        stream = zlib.compress(content) if compress else content
        extra = b" /Filter /FlateDecode" if compress else b""
        objects.append(b"<< /Length %d%s >>\nstream\n" % (len(stream), extra) + stream +
                       b"\nendstream")
        content_number = len(objects)
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                       b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>"
                       % content_number)
        kids.append(b"%d 0 R" % len(objects))
    objects[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), len(kids))
    out = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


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

    (HERE / "pdf_text").mkdir(exist_ok=True)
    (HERE / "pdf_text" / "invoice.pdf").write_bytes(pdf([
        b"BT /F1 18 Tf 72 760 Td (Invoice 2024-0315) Tj 0 -24 Td (ACME Ltd, 12 Station Road) Tj "
        b"0 -24 Td [(T) 80 (otal due: 1.234,56 ) -250 (EUR)] TJ ET"]))
    (HERE / "pdf_text" / "two-pages-compressed.pdf").write_bytes(pdf([
        b"BT /F1 12 Tf 72 760 Td (Page one: Dear Mr Baker,) Tj T* (caf\351 \(note\)) ' ET",
        b"BT /F1 12 Tf 1 0 0 1 72 700 Tm 14 TL (Page two) Tj T* (Lindqvist & Okafor GmbH) Tj ET"],
        compress=True))


if __name__ == "__main__":
    main()
