#!/usr/bin/env python3
"""How long the first document after a start waits for its suggestions, beside later ones, in one
run of the real binary on a virtual display.

It builds a fake home of N folders as bench/running_app_bench.py does, starts the application once
to read the index, lands one document (so that the caches on disk of what the document's screen
draws are filled, as in any home that has shown a document; --cold leaves them empty) and ends it,
then starts it again over the stored index (the daily case) with the timing log turned on
(QT_LOGGING_RULES="qv.timing.info=true"). Once the application is idle after start-up,
text PDFs land in Downloads one at a time, as a browser writes them (a partial file renamed into
place). For each it measures, on the monotonic clock the application's timing log reads too:
  - to the first suggestions: from the rename to the first publishing of suggestions;
  - to the final suggestions: from the rename to the last publishing before the application is
    idle again (a later re-ranking replaces the first rows).
Each document is then moved out of Downloads and the application left to go idle before the
next lands, so every document meets the same window (shown again for it).

  python3 bench/first_document_bench.py [--binary build/dev/src/app/quorvantel]
                                        [--folders 2000] [--documents 8] [--runs 1] [--cold]

Prints one line per run (the first document, then the later ones) and the first document's time
to its final suggestions over the median of the later ones. Needs xvfb-run, xwininfo; starts
itself under xvfb-run when no display is set. Timings are wall-clock on a shared machine: read
the ratio of the same run.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import running_app_bench as app_bench

TIMING_RULE = "qv.timing.info=true"
PUBLISHED = "suggestions published:"


def text_pdf(lines):
    """A one-page PDF whose text is `lines`, in a standard font (nothing embedded)."""
    text = "BT /F1 14 Tf 72 760 Td 18 TL " + " ".join(
        "(%s) '" % line.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
        for line in lines) + " ET"
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length %d >>\nstream\n%s\nendstream" % (len(text), text),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = "%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += "%d 0 obj\n%s\nendobj\n" % (number, body)
    table = len(out)
    out += "xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += "".join("%010d 00000 n \n" % offset for offset in offsets)
    out += "trailer << /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, table)
    return out.encode("latin-1")


def document(number):
    return text_pdf(["Harbour Services Ltd", "Tax invoice INV-2025-%04d" % number,
                     "Consulting services rendered in March 2025", "Amount due: 4,310.00",
                     "Please pay within 30 days. Invoices and receipts are kept on file."])


class TimingLog:
    """The publishing moments the application wrote to its log so far."""

    def __init__(self, path):
        self.path = path

    def published(self, since):
        moments = []
        with open(self.path, errors="replace") as log:
            for line in log:
                if PUBLISHED not in line:
                    continue
                moment = float(line.rsplit(" at ", 1)[1].split()[0])
                if moment >= since:
                    moments.append(moment)
        return moments


def land_and_wait(app, home, log, number):
    """Lands document `number` and gives (seconds to the first suggestions, to the final ones)."""
    downloads = os.path.join(home, "Downloads")
    landed = os.path.join(downloads, "Invoice 2025-%03d.pdf" % number)
    with open(landed + ".part", "wb") as out:
        out.write(document(number))
    start = time.monotonic()
    os.rename(landed + ".part", landed)
    if not app_bench.wait_for(lambda: log.published(start), 60, step=0.01):
        raise RuntimeError("no suggestions for %s within a minute" % landed)
    app_bench.wait_idle(app.pid, quiet=1.0)
    moments = log.published(start)
    # Away from Downloads: the Inbox empties and the window hides, as before the first document.
    os.rename(landed, os.path.join(home, "Documents", os.path.basename(landed)))
    app_bench.wait_for(lambda: app_bench.main_window() is None, 30, step=0.05)
    app_bench.wait_idle(app.pid, quiet=1.0)
    return moments[0] - start, moments[-1] - start


def run_once(binary, folders, documents, cold):
    work = tempfile.mkdtemp(prefix="quorvantel-first-")
    try:
        home, vectors, _, _ = app_bench.build_home(work, folders)
        env = app_bench.environment(home, work, vectors)
        env["QT_LOGGING_RULES"] = TIMING_RULE
        log_path = os.path.join(work, "run.log")
        with open(log_path, "ab") as log_file:
            first = app_bench.App(binary, env, log_file)
            app_bench.wait_for(lambda: app_bench.main_window() is not None, 120)
            app_bench.wait_for(lambda: app_bench.stored_folder_count(home) > 0, 600, step=0.2)
            app_bench.wait_idle(first.pid, quiet=2.0)
            if not cold:
                # A home that has shown a document before: the drawing caches on disk (compiled
                # shaders) hold what the document's screen needs.
                land_and_wait(first, home, TimingLog(log_path), documents)
            first.end()

            app = app_bench.App(binary, env, log_file)
            try:
                if not app_bench.wait_for(lambda: app_bench.main_window() is not None, 120):
                    raise RuntimeError("the main window did not show; see %s" % log_path)
                app_bench.wait_idle(app.pid, quiet=2.0)
                log = TimingLog(log_path)
                return [land_and_wait(app, home, log, n) for n in range(documents)]
            finally:
                app.end()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--binary", default="build/dev/src/app/quorvantel")
    parser.add_argument("--folders", type=int, default=2000)
    parser.add_argument("--documents", type=int, default=8)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--cold", action="store_true",
                        help="a home that never showed a document: its drawing caches are empty")
    args = parser.parse_args()
    if args.documents < 2:
        parser.error("--documents must be at least 2: the first and a later one")
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24",
                               sys.executable] + sys.argv)
    binary = os.path.abspath(args.binary)
    print("home of %d folders%s; seconds from landing to the first / final suggestions"
          % (args.folders, ", never shown a document" if args.cold else ""))
    for run in range(args.runs):
        times = run_once(binary, args.folders, args.documents, args.cold)
        first, later = times[0], times[1:]
        median = statistics.median(final for _, final in later)
        print("run %d: first document %.2f / %.2f; later %s; first over the later median %.2fx"
              % (run + 1, first[0], first[1],
                 " ".join("%.2f/%.2f" % pair for pair in later), first[1] / median))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
