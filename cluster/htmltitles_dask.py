#!/usr/bin/python3
"""Reads the titles of many web archives on a Dask cluster, one archive a task.

Each task runs `htmltitles-cli --decode --json ARCHIVE` on a worker, which must have the
driver (at --cli) and see the archive at the same path. The output of the archive given
at index I is written to DIR/part-IIIII.jsonl, so that `cat DIR/part-*.jsonl` is what one
machine prints over the same archives in one run. A part is written under a hidden
temporary name and renamed when whole: a part that is there is complete, and a second run
skips its archive.

A task whose driver exits with any status but 0 (2 included: the archive was read only in
part) is tried twice more; then its archive is named on standard error, and once every
other part is written the script exits with status 1.

  htmltitles_dask.py [--scheduler ADDRESS | --local N] [--cli PATH] --out DIR ARCHIVE...
"""

import argparse
import logging
import os
import subprocess
import sys
import tempfile

from dask.distributed import Client, LocalCluster, as_completed


def titles_of_archive(cli, archive, directory):
    """The driver's output over one archive, run on a worker. Relative paths mean what they
    meant to the client where the worker sees its directory (a shared file system, or a
    local cluster)."""
    result = subprocess.run([cli, "--decode", "--json", archive], capture_output=True,
                            cwd=directory if os.path.isdir(directory) else None)
    if result.returncode != 0:
        reason = result.stderr.decode(errors="replace").strip().splitlines()
        raise RuntimeError(f"{cli} exited with status {result.returncode}"
                           + (f": {reason[-1]}" if reason else ""))
    return result.stdout


def part_path(out, index):
    return os.path.join(out, f"part-{index:05d}.jsonl")


def write_part(out, index, data, mode):
    descriptor, temporary = tempfile.mkstemp(dir=out, prefix=f".part-{index:05d}.", suffix=".tmp")
    try:
        # mkstemp makes the file for its owner alone; a part is as any file written here.
        os.fchmod(descriptor, mode)
        with os.fdopen(descriptor, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.replace(temporary, part_path(out, index))
    except BaseException:
        os.unlink(temporary)
        raise


def connect(options):
    """The client, and the local cluster it runs on if this script started one."""
    if options.scheduler:
        return Client(options.scheduler), None
    workers = options.local or os.cpu_count() or 1
    cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                           dashboard_address=None, silence_logs=logging.ERROR)
    return Client(cluster), cluster


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS", help="join the cluster of this scheduler")
    where.add_argument("--local", metavar="N", type=int,
                       help="start a cluster of N worker processes here (default: one a CPU)")
    parser.add_argument("--cli", default="htmltitles-cli", help="the driver on the workers")
    parser.add_argument("--out", required=True, metavar="DIR", help="where the parts go")
    parser.add_argument("archives", nargs="+", metavar="ARCHIVE")
    options = parser.parse_args()
    if options.local is not None and options.local < 1:
        parser.error("--local needs at least one worker")

    os.makedirs(options.out, exist_ok=True)
    todo = [index for index in range(len(options.archives))
            if not os.path.exists(part_path(options.out, index))]
    if not todo:
        return 0
    directory = os.getcwd()
    umask = os.umask(0)
    os.umask(umask)
    failed = []
    client, cluster = connect(options)
    try:
        futures = {client.submit(titles_of_archive, options.cli, options.archives[index], directory,
                                 pure=False, retries=2): index
                   for index in todo}
        for future in as_completed(futures):
            index = futures[future]
            if future.status == "finished":
                write_part(options.out, index, future.result(), 0o666 & ~umask)
            else:
                failed.append(index)
                print(f"htmltitles_dask.py: {options.archives[index]}: {future.exception()}",
                      file=sys.stderr)
            future.release()
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
