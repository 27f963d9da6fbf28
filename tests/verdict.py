#!/usr/bin/env python3
"""One verdict over every stage of tests/run.

Reads CTest's JUnit files, the fuzz stage's log and the stages that failed
before any test could run, names every skipped test with its reason, every
failed one, and ends with the line "N passed, N failed, N skipped".

  tests/verdict.py --junit NAME=FILE... [--fuzz LOG] [--failed-stage NAME...]
"""
import argparse
import re
import sys
import xml.etree.ElementTree as ElementTree


def skip_reason(output):
    """The reason a test gave for skipping: GoogleTest's line after "Skipped",
    else the last line a script printed."""
    lines = [line.strip() for line in (output or "").splitlines()]
    for i, line in enumerate(lines):
        if line.endswith(": Skipped") and i + 1 < len(lines) and lines[i + 1]:
            if not lines[i + 1].startswith("[  SKIPPED ]"):
                return lines[i + 1]
    said = [line for line in lines if line and not line.startswith("[")]
    return said[-1] if said else "no reason given"


def read_junit(stage, path, tally):
    try:
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError) as error:
        tally["failed"].append(f"{stage}: no test results ({error})")
        return
    for case in root.iter("testcase"):
        name = f"{stage}: {case.get('name')}"
        status = case.get("status", "")
        if case.find("failure") is not None or status == "fail":
            tally["failed"].append(name)
        elif case.find("skipped") is not None or status in ("notrun", "disabled"):
            tally["skipped"].append(f"{name}: {skip_reason(case.findtext('system-out'))}")
        else:
            tally["passed"] += 1


def read_fuzz(path, tally):
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            text = log.read()
    except OSError as error:
        tally["failed"].append(f"fuzz: no log ({error})")
        return
    for target, what in re.findall(r"^(fuzz_\w+): (.*)$", text, re.MULTILINE):
        if what.endswith("nothing found"):
            tally["passed"] += 1
        else:
            tally["failed"].append(f"fuzz: {target}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--junit", action="append", default=[], metavar="NAME=FILE")
    parser.add_argument("--fuzz")
    parser.add_argument("--failed-stage", action="append", default=[])
    arguments = parser.parse_args()

    tally = {"passed": 0, "failed": [], "skipped": []}
    for stage in arguments.failed_stage:
        tally["failed"].append(f"{stage}: the stage failed before its tests ran")
    for item in arguments.junit:
        stage, path = item.split("=", 1)
        read_junit(stage, path, tally)
    if arguments.fuzz:
        read_fuzz(arguments.fuzz, tally)

    for line in tally["skipped"]:
        print(f"skipped  {line}")
    for line in tally["failed"]:
        print(f"FAILED   {line}")
    print(f"{tally['passed']} passed, {len(tally['failed'])} failed, "
          f"{len(tally['skipped'])} skipped")
    return 1 if tally["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
