#!/usr/bin/env python3
"""Packs a folder into a zip that two builds of one commit make byte for byte the same: the
entries in name order, each dated from the commit and not from the build, with fixed
permissions and no owner.

    reproducible_zip.py --date SOURCE_DIR DATE_FILE   writes the date, when it changed
    reproducible_zip.py ZIP FOLDER DATE_FILE          packs FOLDER with that date

The date: $SOURCE_DATE_EPOCH when set, else the time of the commit that SOURCE_DIR has
checked out, else (a copy without git, such as `git archive` makes, whose files carry the
commit's time) the newest time of the files at the top of SOURCE_DIR. It is kept in a file of
its own, rewritten only when it changes, so that the build packs again after a new commit.
"""
import os
import pathlib
import subprocess
import sys
import time
import zipfile

FILE_MODE = 0o100644
FOLDER_MODE = 0o40755
EARLIEST_ZIP_TIME = 315532800  # 1980-01-01, where a zip's dates begin


def source_date(source_dir: str) -> int:
    if os.environ.get("SOURCE_DATE_EPOCH", "").isdigit():
        return int(os.environ["SOURCE_DATE_EPOCH"])
    def git(*args: str) -> str:
        return subprocess.run(["git", "-C", source_dir, *args], capture_output=True, text=True,
                              check=True).stdout.strip()
    try:
        # Only SOURCE_DIR's own repository: a copy may lie inside another one.
        if os.path.realpath(git("rev-parse", "--show-toplevel")) == os.path.realpath(source_dir):
            commit = git("log", "-1", "--format=%ct")
            if commit.isdigit():
                return int(commit)
    except (OSError, subprocess.CalledProcessError):
        pass
    tops = [os.path.join(source_dir, name) for name in os.listdir(source_dir)]
    return int(max(os.path.getmtime(path) for path in tops if os.path.isfile(path)))


def entries(folder: str):
    """Every file and folder below FOLDER, as zip names in order."""
    below = pathlib.Path(folder).rglob("*")
    return sorted(p.relative_to(folder).as_posix() + ("/" if p.is_dir() else "") for p in below)


def write_date(source_dir: str, date_file: str) -> int:
    date, path = f"{source_date(source_dir)}\n", pathlib.Path(date_file)
    try:
        if path.read_text() == date:
            return 0
    except OSError:
        pass
    path.write_text(date)
    return 0


def pack(zip_path: str, folder: str, date_file: str) -> int:
    date = time.gmtime(max(int(pathlib.Path(date_file).read_text()), EARLIEST_ZIP_TIME))[:6]
    with zipfile.ZipFile(zip_path + ".part", "w") as archive:
        for name in entries(folder):
            info = zipfile.ZipInfo(name, date)
            info.create_system = 3  # Unix, so that the permissions below are read
            if name.endswith("/"):
                info.external_attr = FOLDER_MODE << 16 | 0x10  # and the DOS folder flag
                archive.writestr(info, b"")
            else:
                info.external_attr = FILE_MODE << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(os.path.join(folder, name), "rb") as f:
                    archive.writestr(info, f.read(), compresslevel=9)
    os.replace(zip_path + ".part", zip_path)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print("usage: reproducible_zip.py --date SOURCE_DIR DATE_FILE\n"
              "       reproducible_zip.py ZIP FOLDER DATE_FILE", file=sys.stderr)
        sys.exit(2)
    if sys.argv[1] == "--date":
        sys.exit(write_date(sys.argv[2], sys.argv[3]))
    sys.exit(pack(*sys.argv[1:]))
