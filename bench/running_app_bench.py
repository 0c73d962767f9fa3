#!/usr/bin/env python3
"""What the running application costs as the folders grow: the real binary, on a virtual display,
over fake homes of N folders, beside an empty home measured in the same invocation.

For each home (the empty one first, then one per size) it:
  1. builds a temporary HOME with the XDG folders, settings that name Documents and Desktop as
     places, and N folders spread over them breadth first (up to six levels, with a few files in
     some), plus the node_modules and .git trees a real home has (the index skips them);
  2. starts the application once to read the index and store it, and ends it;
  3. starts it again over the stored index (the daily case) and measures:
     - start to window: from the launch to the main window being mapped (the median of `STARTS`
       starts; the last start goes on to the figures below);
     - memory (RSS and PSS) once it is at rest after start-up, after the filings, after the
       changes: its window hidden (after the filings, once the filed summary is gone) and the
       process idle through a pause of a user's length (`REST` seconds); and while the window is
       in use: the median over the filings, each taken as the window shows the landed PDF with
       its suggestions;
     - CPU per filing: 50 one-page PDFs with a page of text land in Downloads one after another
       and each is filed with Down and Return into the first row, as a user filing with the
       keyboard; over all of them, less what is used idle, divided by their number (landing,
       reading and ranking included): the main thread's own CPU (/proc/<pid>/task/<pid>/stat),
       and the whole application's: every thread, and the reading processes (the reading helper
       and the workers it ran and reaped);
     - CPU per single folder change (the whole process, all threads): a folder the index holds,
       three or more levels down in Documents, renamed, then renamed back, until the index holds
       the change (the new name stored, the old one gone) and the process is idle, less what the
       idle process uses meanwhile (10 changes; median and largest);
     - CPU of a burst inside node_modules and .git (200 folders), over the time a re-read would
       take to start and end;
     - inotify watches (from /proc/<pid>/fdinfo) and the database and its WAL on disk.

Run under Xvfb (the script starts itself under xvfb-run when no display is set):
  python3 bench/running_app_bench.py [--binary build/dev/src/app/quorvantel]
                                     [--sizes 2000,20000,100000] [--filings 50] [--changes 10]
                                     [--filings-only] [--profile-filings 'perf record ... {pid}']
Needs xvfb-run, xdotool and xwininfo; the word vectors are taken from QUORVANTEL_WORD_VECTORS or
~/.cache/quorvantel/word-vectors.bin. Timings are wall-clock on a shared machine: read them as
ratios to the empty home of the same run.
"""

import argparse
import os
import shutil
import signal
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")
PAGE_KB = os.sysconf("SC_PAGE_SIZE") // 1024

# Words folder names are made of, so that profiles and rankings look like a real home's.
WORDS = ["Taxes", "Invoices", "Receipts", "Projects", "Clients", "Insurance", "Bank", "Reports",
         "Contracts", "Photos", "Travel", "Health", "School", "Letters", "Manuals", "Car",
         "House", "Budget", "Payslips", "Meetings", "Drafts", "Archive", "Research", "Recipes",
         "Garden", "Pension", "Utilities", "Warranty", "Legal", "Notes"]
DESTINATIONS = ["Work/Invoices", "Work/Contracts", "Taxes/2024", "Insurance/Car",
                "Bank Statements"]
# A downloaded invoice: one page of text, read, drawn and ranked as a real one is.
INVOICE_TEXT = ("BT /F1 12 Tf 15 TL 72 760 Td (Invoice 2025-031) Tj T* "
                "(Northwind Traders Ltd, 12 Harbour Road, Bristol BS1 4RN) Tj T* "
                "(Consulting services for May 2025: 14 hours at 85.00) Tj T* "
                "(Amount due 1,190.00 EUR by 30 June 2025) Tj ET")
PDF = "\n".join([
    "%PDF-1.4",
    "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj",
    "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj",
    "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
    " /Resources << /Font << /F1 5 0 R >> >> >> endobj",
    "4 0 obj << /Length %d >> stream" % len(INVOICE_TEXT), INVOICE_TEXT, "endstream endobj",
    "5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj",
    "trailer << /Root 1 0 R >>", "%%EOF", ""])


# --- the fake home ----------------------------------------------------------------------------

def build_home(root, folders):
    """A home whose places hold `folders` folders the index may hold, plus skipped trees."""
    home = os.path.join(root, "home")
    for sub in ["Downloads", "Desktop", "Documents", ".config/Quorvantel", ".local/share",
                ".cache/quorvantel", ".run"]:
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    os.chmod(os.path.join(home, ".run"), 0o700)
    documents = os.path.join(home, "Documents")
    desktop = os.path.join(home, "Desktop")
    for folder in DESTINATIONS:
        os.makedirs(os.path.join(documents, folder), exist_ok=True)
    vectors = os.environ.get("QUORVANTEL_WORD_VECTORS") or os.path.expanduser(
        "~/.cache/quorvantel/word-vectors.bin")
    with open(os.path.join(home, ".config/Quorvantel/settings.json"), "w") as out:
        out.write('{"onboardingDone": {"bool": true}, "revealAfterFiling": {"bool": false},\n'
                  ' "localFolderPaths": {"strings": ["%s", "%s"]}}\n' % (documents, desktop))

    # Breadth first, ten to a folder: 70 % in Documents, the rest on the Desktop.
    made = 0
    for place, share in ((documents, folders * 7 // 10), (desktop, folders - folders * 7 // 10)):
        level = [place]
        count = 0
        while count < share:
            below = []
            for parent in level:
                for i in range(10):
                    if count == share:
                        break
                    name = "%s %d" % (WORDS[(count * 7 + i) % len(WORDS)], 2000 + count % 25)
                    path = os.path.join(parent, name)
                    os.mkdir(path)
                    if count % 3 == 0:
                        with open(os.path.join(path, "%s note %d.txt" % (name, count)), "w") as f:
                            f.write("x")
                    below.append(path)
                    count += 1
            level = below
        made += count

    # The trees the index skips: one project with node_modules (220 folders) and .git (26
    # folders) per 2,000 folders, as in a home of people who write code.
    skipped = 0
    for project in range(folders // 2000):
        base = os.path.join(documents, "Code %d" % project)
        for package in range(55):
            for sub in ("lib", "dist", "test"):
                os.makedirs(os.path.join(base, "node_modules", "pkg-%d" % package, sub))
        skipped += 1 + 55 * 4
        for sub in ["objects/%02x" % i for i in range(18)] + [
                "refs/heads", "refs/tags", "hooks", "info", "logs/refs"]:
            os.makedirs(os.path.join(base, ".git", sub))
        skipped += 26
    return home, vectors, made, skipped


def environment(home, work, vectors):
    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
               XDG_CACHE_HOME=home + "/.cache", XDG_RUNTIME_DIR=home + "/.run", TMPDIR=work,
               LANG="en_US.UTF-8", QUORVANTEL_WORD_VECTORS=vectors)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    return env


# --- looking at the process -------------------------------------------------------------------

def cpu_ticks(pid, tid=None):
    fields = stat_fields("/proc/%d/task/%d/stat" % (pid, tid) if tid else "/proc/%d/stat" % pid)
    return int(fields[11]) + int(fields[12])  # utime + stime


def children(pid):
    """The processes whose parent is `pid`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        fields = stat_fields("/proc/%s/stat" % entry)
        if fields and int(fields[1]) == pid:
            found.append(int(entry))
    return found


def stat_fields(path):
    """The fields after the command of a /proc stat file; none when the process is gone."""
    try:
        with open(path) as f:
            return f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None


def reading_ticks(pid):
    """The CPU of the application's running children (the reading helper) with the children they
    reaped (its workers)."""
    total = 0
    for child in children(pid):
        fields = stat_fields("/proc/%d/stat" % child)
        total += sum(int(value) for value in fields[11:15]) if fields else 0  # utime to cstime
    return total


def application_ticks(pid):
    """The CPU of the whole application: every thread of the process, its children that ended,
    and the reading processes."""
    fields = stat_fields("/proc/%d/stat" % pid)
    return sum(int(value) for value in fields[11:15]) + reading_ticks(pid)


# The threads that draw the window: Qt Quick's render thread and, on a display without a GPU
# (Xvfb), the software rasteriser's.
DRAWING_THREADS = ("QSGRenderThread", "llvmpipe-")


def drawing_ticks(pid):
    """The CPU of the threads that draw the window."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        path = "/proc/%d/task/%s/stat" % (pid, tid)
        try:
            with open(path) as f:
                name = f.read().split("(", 1)[1].rsplit(")", 1)[0]
        except OSError:
            continue
        fields = stat_fields(path)
        if fields and name.startswith(DRAWING_THREADS):
            total += int(fields[11]) + int(fields[12])
    return total


def memory_mb(pid):
    values = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            parts = line.split()
            if parts[0] in ("Rss:", "Pss:"):
                values[parts[0][:-1]] = int(parts[1]) / 1024
    return values["Rss"], values["Pss"]


def inotify_watches(pid):
    count = 0
    for fd in os.listdir("/proc/%d/fdinfo" % pid):
        try:
            with open("/proc/%d/fdinfo/%s" % (pid, fd)) as f:
                count += sum(1 for line in f if line.startswith("inotify wd:"))
        except OSError:
            pass
    return count


def database_mb(home):
    db = os.path.join(home, ".local/share/Quorvantel/index.sqlite")
    size = lambda p: os.path.getsize(p) / 1e6 if os.path.exists(p) else 0.0
    return size(db), size(db + "-wal")


def wait_idle(pid, quiet=1.0, most=300.0, threshold=0.15):
    """Waits until the process used less than `threshold` of a core over `quiet` seconds (its
    window may keep drawing a little while nothing else happens)."""
    deadline = time.monotonic() + most
    while time.monotonic() < deadline:
        before = cpu_ticks(pid)
        time.sleep(quiet)
        if (cpu_ticks(pid) - before) / TICK < threshold * quiet:
            return True
    return False


def main_window():
    """The main window when it shows (it hides while no file waits)."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    for line in tree.splitlines():
        if '"Wendix"' not in line:
            continue
        window = line.split()[0]
        state = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
        if "IsViewable" in state:
            return window
    return None


def stored_folder_count(home, where="1=1", values=()):
    db = os.path.join(home, ".local/share/Quorvantel/index.sqlite")
    try:
        connection = sqlite3.connect("file:%s?mode=ro" % db, uri=True, timeout=5)
        try:
            return connection.execute("SELECT count(*) FROM folders WHERE " + where,
                                      values).fetchone()[0]
        finally:
            connection.close()
    except sqlite3.Error:
        return -1


# A user's pause: how long the application is left alone before its memory is read.
REST = 10.0
# How many times the application is started over the stored index; start to window is the median.
STARTS = 5


def at_rest(pid):
    """Waits until the main window is hidden, then for a pause of `REST` seconds and an idle
    process."""
    wait_for(lambda: main_window() is None, 60, step=0.2)
    time.sleep(REST)
    wait_idle(pid, quiet=2.0)


def wait_for(condition, most, step=0.05):
    deadline = time.monotonic() + most
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return False


# --- one home ---------------------------------------------------------------------------------

class App:
    def __init__(self, binary, env, log):
        self.started = time.monotonic()
        self.process = subprocess.Popen([binary], env=env, stdout=log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid

    def end(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def file_all(app, home, count):
    """Files `count` PDFs one at a time as they land, each with Down and Return (with several
    waiting, Return would file them all at once). Gives the number filed, the CPU per filing
    (landing, reading and ranking included) of the main thread, of the whole application, and
    of its reading processes and its drawing threads among that, and the median memory (RSS,
    PSS) as the window shows each landed PDF."""
    downloads = os.path.join(home, "Downloads")
    figures = {"filing ms": lambda: cpu_ticks(app.pid, app.pid),
               "filing app ms": lambda: application_ticks(app.pid),
               "filing reading ms": lambda: reading_ticks(app.pid),
               "filing drawing ms": lambda: drawing_ticks(app.pid)}
    # What is spent idle (drawing what moves on screen) is not the filings'.
    idle = idle_rates(figures)
    start = {name: ticks() for name, ticks in figures.items()}
    began = time.monotonic()
    filed = 0
    in_use = []
    for i in range(count):
        landed = os.path.join(downloads, "Invoice 2025-%03d.pdf" % i)
        with open(landed, "w") as f:
            f.write(PDF)
        if not wait_for(lambda: main_window() is not None, 30, step=0.1):
            print("    the window did not show for a landing; %d filed" % filed, file=sys.stderr)
            break
        # Pressed again when the first press came before the suggestions did.
        gone = False
        for attempt in range(3):
            wait_idle(app.pid, quiet=0.3)
            if attempt == 0:
                in_use.append(memory_mb(app.pid))
            subprocess.run(["xdotool", "windowfocus", "--sync", main_window() or "", "key",
                            "Down", "Return"], capture_output=True)
            gone = wait_for(lambda: not os.path.exists(landed), 10)
            if gone:
                break
        if not gone:
            print("    a filing did not happen; %d filed" % filed, file=sys.stderr)
            break
        filed += 1
        wait_idle(app.pid, quiet=0.3)
    elapsed = time.monotonic() - began
    result = {"filed": filed}
    for name, ticks in figures.items():
        used = (ticks() - start[name]) / TICK - idle[name] * elapsed
        result[name] = max(used, 0.0) / filed * 1000 if filed else float("nan")
    nan = float("nan")
    result["rss in use"], result["pss in use"] = (
        tuple(statistics.median(sample[k] for sample in in_use) for k in (0, 1))
        if in_use else (nan, nan))
    return result


def idle_rates(figures, seconds=3.0):
    """The share of a core each of `figures` (readings of CPU ticks, by name) grows by while
    nothing happens."""
    before = {name: ticks() for name, ticks in figures.items()}
    time.sleep(seconds)
    return {name: (ticks() - before[name]) / TICK / seconds for name, ticks in figures.items()}


def idle_rate(pid):
    """The share of a core the process uses while nothing happens."""
    return idle_rates({"process": lambda: cpu_ticks(pid)})["process"]


def folder_changes(app, home, count):
    """CPU of single folder changes, each from the change to the index holding it: a folder without
    subfolders that the index holds, three or more levels down in Documents, renamed and renamed
    back (a folder gone and one made, without adding to an index at its cap)."""
    documents = os.path.join(home, "Documents")
    leaf = os.path.join(documents, "Work", "Invoices")
    db = os.path.join(home, ".local/share/Quorvantel/index.sqlite")
    connection = sqlite3.connect("file:%s?mode=ro" % db, uri=True, timeout=5)
    held = [row[0] for row in connection.execute(
        "SELECT path FROM folders WHERE root_id=? AND depth>=3 ORDER BY depth DESC, path LIMIT 500",
        (documents,))]
    connection.close()
    for path in held:
        if not any(entry.is_dir() for entry in os.scandir(path)):
            leaf = path
            break
    renamed = leaf + " renamed"
    rate = idle_rate(app.pid)
    costs = []
    seen = 0
    for i in range(count):
        source, target = (leaf, renamed) if i % 2 == 0 else (renamed, leaf)
        before, began = cpu_ticks(app.pid), time.monotonic()
        os.rename(source, target)
        # The change reaches the index after the watcher's gathering (3 s) and the debounce (2 s):
        # the new name stored and the old one gone.
        held = wait_for(lambda: stored_folder_count(home, "id IN (?, ?)", (source, target)) == 1
                        and stored_folder_count(home, "id=?", (target,)) == 1, 30, step=0.1)
        seen += held
        wait_idle(app.pid)
        used = (cpu_ticks(app.pid) - before) / TICK - rate * (time.monotonic() - began)
        costs.append(max(used, 0.0) * 1000)
    print("    folder changes, ms: %s" % " ".join("%.0f" % c for c in costs), file=sys.stderr)
    return costs, seen


def skipped_burst(app, home):
    """CPU of 200 folders made inside node_modules and .git, over 12 s (a re-read would start
    after about 5 s)."""
    code = [os.path.join(home, "Documents", d) for d in os.listdir(os.path.join(home, "Documents"))
            if d.startswith("Code ")]
    if not code:
        return float("nan")
    rate = idle_rate(app.pid)
    before, began = cpu_ticks(app.pid), time.monotonic()
    for i in range(100):
        os.makedirs(os.path.join(code[0], "node_modules", "burst-%d" % i, "lib"))
        os.makedirs(os.path.join(code[0], ".git", "objects", "b%d" % i))
    time.sleep(12)
    wait_idle(app.pid)
    used = (cpu_ticks(app.pid) - before) / TICK - rate * (time.monotonic() - began)
    return max(used, 0.0) * 1000


def profiled(command, pid):
    """Starts `command` (a shell command, "{pid}" replaced by the application's process id, which
    is also its main thread's id) to watch the filings; None when there is no command."""
    if not command:
        return None
    return subprocess.Popen(command.replace("{pid}", str(pid)), shell=True,
                            start_new_session=True)


def end_profile(profiler):
    if profiler is None:
        return
    os.killpg(profiler.pid, signal.SIGINT)
    try:
        profiler.wait(120)
    except subprocess.TimeoutExpired:
        os.killpg(profiler.pid, signal.SIGKILL)
        profiler.wait()


def measure(binary, folders, filings, changes, keep, filings_only=False, profile=None):
    work = tempfile.mkdtemp(prefix="quorvantel-bench-")
    result = {"folders": folders}
    try:
        home, vectors, made, skipped = build_home(work, folders)
        result["skipped"] = skipped
        env = environment(home, work, vectors)
        with open(os.path.join(work, "run.log"), "ab") as log:
            first = App(binary, env, log)
            wait_for(lambda: main_window() is not None, 120)
            wait_for(lambda: stored_folder_count(home) > 0, 600, step=0.2)
            wait_idle(first.pid, quiet=2.0)
            result["stored"] = stored_folder_count(home)
            first.end()

            # A single start is at the mercy of the machine's other work: the median of a few.
            shown = []
            for start in range(STARTS):
                app = App(binary, env, log)
                if not wait_for(lambda: main_window() is not None, 120, step=0.02):
                    raise RuntimeError("the main window did not show; see %s/run.log" % work)
                shown.append(time.monotonic() - app.started)
                wait_idle(app.pid, quiet=2.0)
                if start < STARTS - 1:
                    app.end()
            result["window s"] = statistics.median(shown)
            result["rss start"], result["pss start"] = memory_mb(app.pid)
            result["watches"] = inotify_watches(app.pid)
            profiler = profiled(profile, app.pid) if folders else None
            try:
                result.update(file_all(app, home, filings))
            finally:
                end_profile(profiler)
            if filings_only:
                app.end()
                return result
            at_rest(app.pid)
            result["rss filed"], result["pss filed"] = memory_mb(app.pid)
            costs, result["changes seen"] = folder_changes(app, home, changes)
            result["change ms"] = statistics.median(costs) if costs else float("nan")
            result["change max ms"] = max(costs) if costs else float("nan")
            at_rest(app.pid)
            result["rss changed"], result["pss changed"] = memory_mb(app.pid)
            result["burst ms"] = skipped_burst(app, home)
            result["watches end"] = inotify_watches(app.pid)
            result["db"], result["wal"] = database_mb(home)
            app.end()
    finally:
        if keep:
            print("  kept %s" % work, file=sys.stderr)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return result


ROWS = [
    ("folders made (+ skipped)", lambda r: "%d (+%d)" % (r["folders"], r["skipped"])),
    ("rows stored after the first read", lambda r: "%d" % r["stored"]),
    ("start to window, s (median of %d starts)" % STARTS, lambda r: "%.2f" % r["window s"]),
    ("memory after start-up, RSS / PSS MB", lambda r: "%.0f / %.0f" % (r["rss start"], r["pss start"])),
    ("memory while filing (the window showing a landed PDF), RSS / PSS MB",
     lambda r: "%.0f / %.0f" % (r["rss in use"], r["pss in use"])),
    ("memory after filings, RSS / PSS MB", lambda r: "%.0f / %.0f" % (r["rss filed"], r["pss filed"])),
    ("memory after folder changes, RSS / PSS MB",
     lambda r: "%.0f / %.0f" % (r["rss changed"], r["pss changed"])),
    ("main-thread CPU per filing, ms (filed)", lambda r: "%.0f (%d)" % (r["filing ms"], r["filed"])),
    ("application CPU per filing (all threads and reading processes), ms",
     lambda r: "%.0f" % r["filing app ms"]),
    ("  of which the reading processes / the threads drawing the window, ms",
     lambda r: "%.0f / %.0f" % (r["filing reading ms"], r["filing drawing ms"])),
    ("CPU per single folder change, ms (median / max; changes the index took)",
     lambda r: "%.0f / %.0f (%d)" % (r["change ms"], r["change max ms"], r["changes seen"])),
    ("CPU of a burst in node_modules and .git, ms", lambda r: "%.0f" % r["burst ms"]),
    ("inotify watches (start / end)", lambda r: "%d / %d" % (r["watches"], r["watches end"])),
    ("database + WAL on disk, MB", lambda r: "%.1f + %.1f" % (r["db"], r["wal"])),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--binary", default="build/dev/src/app/quorvantel")
    parser.add_argument("--sizes", default="2000,20000,100000")
    parser.add_argument("--filings", type=int, default=50)
    parser.add_argument("--changes", type=int, default=10)
    parser.add_argument("--keep", action="store_true", help="keep the temporary homes")
    parser.add_argument("--filings-only", action="store_true",
                        help="measure start-up, memory after start-up and the filings only")
    parser.add_argument("--profile-filings", metavar="COMMAND",
                        help="a shell command run over the filings of each non-empty home, "
                        "'{pid}' replaced by the application's pid (e.g. 'perf record -g -t {pid} "
                        "-o /tmp/filing.data'); ended with SIGINT once they are done")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24",
                               sys.executable] + sys.argv)
    binary = os.path.abspath(args.binary)
    sizes = [0] + [int(s) for s in args.sizes.split(",") if s]
    results = []
    for folders in sizes:
        print("measuring a home of %d folders ..." % folders, file=sys.stderr)
        results.append(measure(binary, folders, args.filings, args.changes, args.keep,
                               args.filings_only, args.profile_filings))
    header = ["figure"] + ["empty home" if r["folders"] == 0 else "%dk" % (r["folders"] // 1000)
                           for r in results]
    lines = [header, ["---"] * len(header)]
    for name, show in ROWS:
        try:
            lines.append([name] + [show(r) for r in results])
        except KeyError:
            pass  # a figure --filings-only does not measure
    for line in lines:
        print("| " + " | ".join(line) + " |")


if __name__ == "__main__":
    main()
