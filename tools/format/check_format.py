#!/usr/bin/env python3
"""The C++ of the tree as .clang-format has it: every tracked source and header (the bad trees that tests
read as fixtures aside) checked with clang-format-14 --dry-run; each file that differs is named, and the
check fails. Usage: check_format.py ROOT [CLANG_FORMAT]"""
import subprocess
import sys
from pathlib import Path

FOLDERS = ("src", "tests", "bench", "fuzz", "tools")


def sources(root: Path):
    try:
        listed = subprocess.run(["git", "-C", str(root), "ls-files", "--", *FOLDERS], check=True,
                                capture_output=True, text=True).stdout.split()
        files = [root / name for name in listed]
    except (OSError, subprocess.CalledProcessError):
        files = [p for folder in FOLDERS for p in (root / folder).rglob("*")]  # not a clone: every file there
    return sorted(p for p in files if p.suffix in (".cpp", ".h") and p.is_file()
                  and "fixtures" not in p.relative_to(root).parts)


def main():
    root = Path(sys.argv[1]).resolve()
    tool = sys.argv[2] if len(sys.argv) > 2 else "clang-format-14"
    files = sources(root)
    if not files:
        print(f"check_format: no C++ files under {root}", file=sys.stderr)
        return 2
    unformatted = []
    for path in files:
        result = subprocess.run([tool, "--dry-run", "--Werror", str(path)], capture_output=True, text=True)
        if result.returncode != 0:
            unformatted.append(path.relative_to(root).as_posix())
    for name in unformatted:
        print(f"{name}: not formatted as .clang-format says (clang-format-14 -i {name})")
    print(f"check_format: {len(files) - len(unformatted)} of {len(files)} files formatted")
    return 1 if unformatted else 0


if __name__ == "__main__":
    sys.exit(main())
