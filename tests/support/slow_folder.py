#!/usr/bin/python3
"""A read-only folder over FUSE that serves the files of SOURCE at MOUNT, one of them slowly.

Reads of the slow file from past its first FREE bytes (its header) on each take DELAY seconds, or, with --stall, never
return while this runs (each says "held" on standard output). Every other read is answered at once, so the folder
can be listed and the file opened.
Runs in the foreground until it is killed; the mount goes with it.
"""
import argparse
import errno
import os
import stat
import threading
import time

from fusepy import FUSE, FuseOSError, Operations


class SlowFolder(Operations):
    def __init__(self, source, slow, free, delay, stall):
        self.source = source
        self.slow = "/" + slow
        self.free = free
        self.delay = delay
        self.stall = stall
        self.never = threading.Event()

    def _path(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self._path(path))
        except OSError:
            raise FuseOSError(errno.ENOENT)
        mode = (st.st_mode & ~0o222) if stat.S_ISREG(st.st_mode) else st.st_mode
        return {"st_mode": mode, "st_size": st.st_size, "st_nlink": st.st_nlink, "st_mtime": st.st_mtime,
                "st_atime": st.st_atime, "st_ctime": st.st_ctime, "st_uid": st.st_uid, "st_gid": st.st_gid}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        return 0

    def read(self, path, size, offset, fh):
        if path == self.slow and offset >= self.free:
            if self.stall:
                print("held", flush=True)
                self.never.wait()
            time.sleep(self.delay)
        with open(self._path(path), "rb") as f:
            f.seek(offset)
            return f.read(size)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("mount")
    parser.add_argument("--slow", required=True, help="the file whose reads are slow")
    parser.add_argument("--free", type=int, default=4096, help="its first bytes, answered at once")
    parser.add_argument("--delay", type=float, default=0.0, help="seconds each further read takes")
    parser.add_argument("--stall", action="store_true", help="further reads never return")
    args = parser.parse_args()
    # direct_io: every read the program makes comes here as it is, none answered from the page cache.
    FUSE(SlowFolder(args.source, args.slow, args.free, args.delay, args.stall), args.mount, foreground=True,
         nothreads=False, ro=True, direct_io=True)


if __name__ == "__main__":
    main()
