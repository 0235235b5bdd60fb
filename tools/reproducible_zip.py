#!/usr/bin/env python3
"""Packs a folder into a zip that two builds of one commit make byte for byte the same: the
entries in name order, each dated from the commit and not from the build, with fixed
permissions and no owner.

    reproducible_zip.py ZIP FOLDER SOURCE_DIR

The date: $SOURCE_DATE_EPOCH when set, else the time of the commit that SOURCE_DIR has
checked out, else (a copy without git, such as `git archive` makes, whose files carry the
commit's time) the newest time of the files at the top of SOURCE_DIR.
"""
import os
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
    try:
        commit = subprocess.run(["git", "-C", source_dir, "log", "-1", "--format=%ct"],
                                capture_output=True, text=True, check=True).stdout.strip()
        if commit.isdigit():
            return int(commit)
    except (OSError, subprocess.CalledProcessError):
        pass
    tops = [os.path.join(source_dir, name) for name in os.listdir(source_dir)]
    return int(max(os.path.getmtime(path) for path in tops if os.path.isfile(path)))


def entries(folder: str):
    """Every file and folder below FOLDER, as zip names in order."""
    names = []
    for parent, folders, files in os.walk(folder):
        relative = os.path.relpath(parent, folder).replace(os.sep, "/")
        prefix = "" if relative == "." else relative + "/"
        names += [prefix + name + "/" for name in folders]
        names += [prefix + name for name in files]
    return sorted(names)


def main(zip_path: str, folder: str, source_dir: str) -> int:
    date = time.gmtime(max(source_date(source_dir), EARLIEST_ZIP_TIME))[:6]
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
        print("usage: reproducible_zip.py ZIP FOLDER SOURCE_DIR", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
