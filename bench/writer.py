#!/usr/bin/env python3
"""Another program at work on the database while a benchmark reads it.

    bench/writer.py DB wal|rollback [SECONDS]

Commits every SECONDS (default 0.3) in the journal mode given: a sample after
every training added, then removed again at the next commit, so that the
trainings stay as they were. Ends on SIGTERM or SIGINT and prints the number
of commits it made.
"""
import signal
import sqlite3
import sys
import time


def main() -> int:
    if len(sys.argv) not in (3, 4) or sys.argv[2] not in ("wal", "rollback"):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    path, mode = sys.argv[1], sys.argv[2]
    interval = float(sys.argv[3]) if len(sys.argv) == 4 else 0.3
    stop = False

    def finish(*_):
        nonlocal stop
        stop = True

    signal.signal(signal.SIGTERM, finish)
    signal.signal(signal.SIGINT, finish)
    con = sqlite3.connect(path, isolation_level=None, timeout=60)
    con.execute("PRAGMA journal_mode=" + ("WAL" if mode == "wal" else "DELETE"))
    after_all = 4102444800000  # 2100-01-01 in ms, after every training
    commits = 0
    added = None
    while not stop:
        con.execute("BEGIN IMMEDIATE")
        if added is None:
            added = con.execute("INSERT INTO fbData (timestamp, correctedHr) VALUES (?, 1)",
                                (after_all + commits,)).lastrowid
        else:
            # By rowid: a condition on the timestamp would scan the table.
            con.execute("DELETE FROM fbData WHERE rowid = ?", (added,))
            added = None
        con.execute("COMMIT")
        commits += 1
        time.sleep(interval)
    con.close()
    print(commits)
    return 0


if __name__ == "__main__":
    sys.exit(main())
