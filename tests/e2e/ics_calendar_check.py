#!/usr/bin/python3
# kiro-ics's calendars as calendar software reads them: Debian's python3-icalendar
# parses each one, and python3-recurring-ical-events expands it. For each day of a
# week, the occurrences that start that day must be exactly the timetable's
# programmes of that day (an hour of 24 or more on the next), from their start to
# their end by the clock, in Tokyo and in New York across both changes of its
# offset, from the week before a change and from the day of one.
#   ics_calendar_check.py KIRO_ICS SAMPLE_DIR
# KIRO_ICS is run with the folder last, and TZ set.
import datetime
import os
import re
import subprocess
import sys
import tempfile
import zoneinfo

import icalendar
import recurring_ical_events

kiro_ics, sample_dir = sys.argv[1], sys.argv[2]
failures = 0
own_zones = 0


def fail(message):
    global failures
    failures += 1
    print("FAIL:", message)


# A timetable of the writer's edges, in UTF-8 as an editor saves it.
EDGES_CHN = "1 総合\n3 教育\n;END\n"
EDGES_PRG = "\n".join([
    "日曜深夜 1 ------o 25:30:00-26:00:00",   # Sunday's night: Monday 01:30
    "夜通し 3 ----o-- 23:00:00-01:00:00",     # an end before the start: the next day
    "三日 1 o-o-o-- 07:00:00-07:30:00",
    "毎日九 1 ooooooooo 12:00:00-12:20:00",   # past the seventh position: no day
    "大文字 1 OOOOOOO 19:00:00-19:54:00",     # never listed
    "記号,;\\ 9 ooooooo 20:00:00-20:30:00",   # escaped, on a channel kiro.chn lacks
    "二日後 1 o------ 49:00:00-50:00:00",
    "朝の番組 1 -----o- 00:30:00-01:00:00",
    "長" * 200 + " 3 --o---- 18:00:00-18:30:00",
    ";END", ""])

TIMES = re.compile(r"(-?\d+):(-?\d+):(-?\d+)-(-?\d+):(-?\d+):(-?\d+)")


def read_timetable(folder):
    """The channels and programmes, read here on their own (not by kiro's code)."""
    def text(name):
        data = open(os.path.join(folder, name), "rb").read()
        try:
            return data.decode("utf-8")
        except UnicodeDecodeError:
            return data.decode("cp932")
    channels = {}
    for line in text("kiro.chn").splitlines():
        if line == ";END":
            break
        number, name = line.split()[:2]
        channels.setdefault(int(number), name)
    programmes = []
    for line in text("kiro.prg").splitlines():
        if line == ";END":
            break
        title, channel, days, times = line.split()[:4]
        v = [int(x) for x in TIMES.match(times).groups()]
        start = v[0] * 3600 + v[1] * 60 + v[2]
        end = v[3] * 3600 + v[4] * 60 + v[5]
        programmes.append((title, channels.get(int(channel), "Undefined"), days[:7], start, end))
    return programmes


def expected_on(programmes, day):
    """What airs from `day` (a date): each line on the weekdays of its days, moved on
    by its hours of 24 or more; an end at or before the start on the next day."""
    found = []
    for title, channel, days, start, end in programmes:
        if "o" not in days or (end <= 0 and start >= 4 * 3600 + 30 * 60):
            continue
        while end <= start:
            end += 86400
        listed = day - datetime.timedelta(days=start // 86400)
        if listed.weekday() < len(days) and days[listed.weekday()] == "o":
            midnight = datetime.datetime.combine(listed, datetime.time())
            found.append((title, channel, midnight + datetime.timedelta(seconds=start),
                          midnight + datetime.timedelta(seconds=end)))
    return sorted(found)


def export(folder, zone, first_day, extra=()):
    env = dict(os.environ, TZ=zone, LC_ALL="C")
    result = subprocess.run([kiro_ics, "--from", first_day.isoformat(), *extra, folder],
                            env=env, capture_output=True)
    if result.returncode != 0:
        fail(f"{zone} {first_day}: exit status {result.returncode}: {result.stderr!r}")
    return result.stdout


def check_lines(data, what):
    for number, line in enumerate(data.split(b"\r\n")[:-1], 1):
        if len(line) > 75 or b"\n" in line or b"\r" in line:
            fail(f"{what}: line {number} is not a content line of at most 75 octets: {line!r}")
    if not data.endswith(b"\r\n"):
        fail(f"{what}: the calendar does not end in CR LF")


def check_week(folder, zone, first_day, own_zone):
    what = f"{os.path.basename(folder)} TZ={zone} from {first_day}" + (" (own VTIMEZONE)" if own_zone else "")
    data = export(folder, zone, first_day, ["--alarm", "5"])
    check_lines(data, what)
    if own_zone:
        # A name calendar software does not know, so it must go by the VTIMEZONE alone;
        # one name for each file, as icalendar keeps the zones it has read by name.
        global own_zones
        own_zones += 1
        name = f"kiro-test-zone-{own_zones}".encode()
        data = re.sub(rb"TZID:[^\r]*\r", b"TZID:" + name + b"\r", data)
        data = re.sub(rb";TZID=[^:]*:", b";TZID=" + name + b":", data)
    try:
        calendar = icalendar.Calendar.from_ical(data)
    except Exception as error:  # any error of the reader is a calendar it cannot read
        fail(f"{what}: icalendar cannot read it: {error}")
        return
    events = calendar.walk("VEVENT")
    for event in events:
        alarms = event.walk("VALARM")
        if len(alarms) != 1 or alarms[0]["TRIGGER"].dt != datetime.timedelta(minutes=-5):
            fail(f"{what}: {event['SUMMARY']}: not one alarm 5 minutes before")
    local = zoneinfo.ZoneInfo(zone)
    programmes = read_timetable(folder)
    occurrences = recurring_ical_events.of(calendar).between(
        first_day - datetime.timedelta(days=3), first_day + datetime.timedelta(days=10))
    by_day = {}
    for occurrence in occurrences:
        start = occurrence["DTSTART"].dt.astimezone(local).replace(tzinfo=None)
        end = occurrence["DTEND"].dt.astimezone(local).replace(tzinfo=None)
        by_day.setdefault(start.date(), []).append(
            (str(occurrence["SUMMARY"]), str(occurrence["LOCATION"]), start, end))
    for offset in range(7):
        day = first_day + datetime.timedelta(days=offset)
        got = sorted(by_day.get(day, []))
        want = expected_on(programmes, day)
        if got != want:
            fail(f"{what}: {day}: occurrences differ from the timetable:\n"
                 f"  got  {[(t[:12], s.time(), e) for t, _, s, e in got if (t, _, s, e) not in want]}\n"
                 f"  want {[(t[:12], s.time(), e) for t, _, s, e in want if (t, _, s, e) not in got]}")
    return len(events)


with tempfile.TemporaryDirectory() as work:
    edges = os.path.join(work, "edges")
    os.mkdir(edges)
    open(os.path.join(edges, "kiro.chn"), "w", encoding="utf-8").write(EDGES_CHN)
    open(os.path.join(edges, "kiro.prg"), "w", encoding="utf-8").write(EDGES_PRG)
    cases = [
        ("Asia/Tokyo", datetime.date(2026, 12, 18)),
        ("America/New_York", datetime.date(2026, 10, 29)),  # back to standard time on 1 November
        ("America/New_York", datetime.date(2026, 3, 5)),    # daylight saving time from 8 March
        # From the day of a change: the first airing crosses it, the others do not.
        ("America/New_York", datetime.date(2026, 11, 1)),
        ("America/New_York", datetime.date(2026, 3, 8)),
    ]
    for folder in (sample_dir, edges):
        for zone, first_day in cases:
            for own_zone in (False, True):
                count = check_week(folder, zone, first_day, own_zone)
                print(f"ok: {os.path.basename(folder)} {zone} {first_day} own zone {own_zone}: {count} events")

if failures:
    print(f"{failures} failure(s)")
    sys.exit(1)
