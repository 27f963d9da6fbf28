#!/usr/bin/python3
# kiro-ics across changes of the clock, as three readers take its calendars: Debian's
# python3-icalendar with python3-recurring-ical-events, python3-dateutil (its own reading
# of the VTIMEZONE and of the weekly rule, by a small reader here), and khal. Each case is
# a line exported in a zone from a day; on each day it names, the airings that start
# that day must be the line's, from its start to its end by the clock, as the zone
# database (zoneinfo, read here on its own) gives them: a time the clock skips is reached
# at the end of the skipped hour, and of a time it shows twice the first is meant.
#   ics_clock_changes.py KIRO_ICS
import datetime
import io
import os
import re
import subprocess
import sys
import tempfile
import zoneinfo

import dateutil.rrule
import dateutil.tz
import icalendar
import recurring_ical_events

kiro_ics = sys.argv[1]
UTC = datetime.timezone.utc
failures = 0


def fail(message):
    global failures
    failures += 1
    print("FAIL:", message)


def d(text):
    return datetime.date.fromisoformat(text)


def t(text):
    """An instant written with its offset: "2027-11-07T01:00-04:00"."""
    return datetime.datetime.fromisoformat(text).astimezone(UTC)


# (zone, --from, line, {day: [(start, end)] or None}): the airings that start on each
# day; None where only the zone database is asked.
CASES = [
    # An export in the week before a change: the change night, and every week after it.
    ("America/New_York", "2027-11-03", "SunLate 1 ------o 01:00:00-02:30:00",
     {"2027-11-07": [("2027-11-07T01:00-04:00", "2027-11-07T02:30-05:00")],
      "2027-11-14": [("2027-11-14T01:00-05:00", "2027-11-14T02:30-05:00")]}),
    ("Europe/Berlin", "2027-03-22", "土曜映画 3 -----o- 25:00:00-27:00:00",
     {"2027-03-28": [("2027-03-28T01:00+01:00", "2027-03-28T03:00+02:00")],
      "2027-04-04": [("2027-04-04T01:00+02:00", "2027-04-04T03:00+02:00")]}),
    # From the change day itself: the first airing is in the repeated hour.
    ("America/New_York", "2027-11-07", "毎日 1 ooooooo 01:45:00-02:15:00",
     {"2027-11-07": [("2027-11-07T01:45-04:00", "2027-11-07T02:15-05:00")],
      "2027-11-08": [("2027-11-08T01:45-05:00", "2027-11-08T02:15-05:00")]}),
    # Ending just where the spring gap ends.
    ("America/New_York", "2027-03-10", "END3 1 ooooooo 01:00:00-03:00:00",
     {"2027-03-14": [("2027-03-14T01:00-05:00", "2027-03-14T03:00-04:00")],
      "2027-03-15": [("2027-03-15T01:00-04:00", "2027-03-15T03:00-04:00")]}),
    ("Australia/Lord_Howe", "2027-09-28", "LH 1 ooooooo 01:00:00-02:30:00",
     {"2027-10-03": [("2027-10-03T01:00+10:30", "2027-10-03T02:30+11:00")]}),
    # Starting inside the spring gap; wholly inside it.
    ("America/New_York", "2027-03-10", "GAP 1 ooooooo 02:30:00-03:15:00",
     {"2027-03-14": [("2027-03-14T03:00-04:00", "2027-03-14T03:15-04:00")],
      "2027-03-15": [("2027-03-15T02:30-04:00", "2027-03-15T03:15-04:00")]}),
    ("America/New_York", "2027-03-14", "INGAP 1 ooooooo 02:10:00-02:40:00",
     {"2027-03-14": [], "2027-03-15": [("2027-03-15T02:10-04:00", "2027-03-15T02:40-04:00")]}),
    # Yearly changes that a rule of five sample years gets wrong from 2030 on.
    ("Asia/Jerusalem", "2027-01-04", "夜 1 ooooooo 19:00:00-20:00:00",
     {"2030-03-24": None, "2030-03-29": None, "2030-10-27": None}),
    ("Africa/Cairo", "2027-01-04", "夜 1 ooooooo 23:30:00-24:30:00",
     {"2030-04-25": None, "2030-04-26": None, "2030-10-31": None, "2030-11-01": None}),
    ("America/Santiago", "2027-01-04", "夜 1 ooooooo 23:30:00-24:30:00",
     {"2030-04-06": None, "2030-09-07": None}),
    ("America/Nuuk", "2027-01-04", "夜 1 ooooooo 21:30:00-23:30:00",
     {"2030-03-30": None, "2030-10-26": None}),
    ("America/Havana", "2027-01-04", "夜 1 ooooooo 23:30:00-24:30:00",
     {"2030-03-10": None, "2030-11-03": None}),
    # Before the first change, when that change starts a yearly rule.
    ("Europe/London", "1970-01-01", "朝 1 ooooooo 08:00:00-09:00:00",
     {"1970-06-01": None, "1971-06-01": None, "1971-11-01": None, "1972-06-01": None}),
    # A line longer than the time between two changes.
    ("America/New_York", "2027-01-04", "長 1 o------ 00:00:00-3000:00:00",
     {"2027-01-04": None, "2027-03-08": None, "2027-10-25": None}),
]

TIMES = re.compile(r"(-?\d+):(-?\d+):(-?\d+)-(-?\d+):(-?\d+):(-?\d+)")


def clock_instant(zone, wall):
    """The first moment the clock of `zone` shows `wall` (naive), or the end of the gap
    that skips it."""
    first = wall.replace(tzinfo=zone, fold=0)
    if first.astimezone(UTC).astimezone(zone).replace(tzinfo=None) == wall:
        return first.astimezone(UTC)
    # Skipped: between the readings with the offsets before (fold 0) and after (fold 1).
    low = wall.replace(tzinfo=zone, fold=1).astimezone(UTC)
    high = first.astimezone(UTC)
    while high - low > datetime.timedelta(seconds=1):
        middle = low + (high - low) / 2
        if middle.astimezone(zone).replace(tzinfo=None) < wall:
            low = middle
        else:
            high = middle
    return high


def expected_on(zone_name, line, day):
    """The line's airings that start on `day` by the clock, from the zone database."""
    zone = zoneinfo.ZoneInfo(zone_name)
    _, _, days, times = line.split()[:4]
    v = [int(x) for x in TIMES.match(times).groups()]
    start, end = v[0] * 3600 + v[1] * 60 + v[2], v[3] * 3600 + v[4] * 60 + v[5]
    while end <= start:
        end += 86400
    listed = day - datetime.timedelta(days=start // 86400)
    if days[listed.weekday()] != "o":
        return []
    midnight = datetime.datetime.combine(listed, datetime.time())
    begin = clock_instant(zone, midnight + datetime.timedelta(seconds=start))
    finish = clock_instant(zone, midnight + datetime.timedelta(seconds=end))
    return [] if begin == finish else [(begin, finish)]


def export(folder, zone, first_day, line):
    with open(os.path.join(folder, "kiro.chn"), "w", encoding="utf-8") as f:
        f.write("1 総合\n3 教育\n;END\n")
    with open(os.path.join(folder, "kiro.prg"), "w", encoding="utf-8") as f:
        f.write(line + "\n;END\n")
    result = subprocess.run([kiro_ics, "--from", first_day, folder],
                            env=dict(os.environ, TZ=zone, LC_ALL="C"), capture_output=True)
    if result.returncode != 0 or result.stderr:
        fail(f"{zone} {line}: status {result.returncode}: {result.stderr!r}")
    return result.stdout


def by_icalendar(data, zone, day):
    local = zoneinfo.ZoneInfo(zone)
    found = []
    for occurrence in recurring_ical_events.of(icalendar.Calendar.from_ical(data)).between(
            day - datetime.timedelta(days=2), day + datetime.timedelta(days=3)):
        start = occurrence["DTSTART"].dt.astimezone(UTC)
        if start.astimezone(local).date() == day:
            found.append((start, occurrence["DTEND"].dt.astimezone(UTC)))
    return sorted(found)


def content_lines(data):
    text = data.decode("utf-8").replace("\r\n ", "")
    for line in text.split("\r\n"):
        if line:
            head, _, value = line.partition(":")
            name, *parameters = head.split(";")
            yield name, dict(p.split("=", 1) for p in parameters), value


def by_dateutil(data, zone, day):
    """A reading of its own: the VTIMEZONE by dateutil.tz.tzical, the weekly rule by
    dateutil.rrule, with EXDATE and the airings of their own (RECURRENCE-ID) applied."""
    text = data.decode("utf-8")
    zones = dateutil.tz.tzical(io.StringIO(text[text.index("BEGIN:VTIMEZONE"):
                                                text.index("END:VTIMEZONE") + 13]))
    events, event = [], None
    for name, parameters, value in content_lines(data):
        if (name, value) == ("BEGIN", "VEVENT"):
            event = {}
        elif (name, value) == ("END", "VEVENT"):
            events.append(event)
            event = None
        elif event is not None and name not in event:
            event[name] = (parameters, value)

    def local(entry):
        parameters, value = entry
        if value.endswith("Z"):
            at = datetime.datetime.strptime(value, "%Y%m%dT%H%M%SZ").replace(tzinfo=UTC)
            return None, at
        naive = datetime.datetime.strptime(value, "%Y%m%dT%H%M%S")
        return naive, naive.replace(tzinfo=zones.get(parameters["TZID"]))

    own = {local(e["RECURRENCE-ID"])[0]: e for e in events if "RECURRENCE-ID" in e}
    local_zone = zoneinfo.ZoneInfo(zone)
    found = []
    for e in events:
        if "RRULE" not in e:
            continue
        naive_start, start = local(e["DTSTART"])
        if "DTEND" in e:
            length = local(e["DTEND"])[1].astimezone(UTC) - start.astimezone(UTC)
        else:
            hours = re.fullmatch(r"PT(?:(\d+)H)?(?:(\d+)M)?(?:(\d+)S)?", e["DURATION"][1])
            length = datetime.timedelta(hours=int(hours[1] or 0), minutes=int(hours[2] or 0),
                                        seconds=int(hours[3] or 0))
        skipped = set()
        if "EXDATE" in e:
            skipped = {datetime.datetime.strptime(v, "%Y%m%dT%H%M%S")
                       for v in e["EXDATE"][1].split(",")}
        rule = dateutil.rrule.rrulestr(e["RRULE"][1], dtstart=naive_start)
        window = datetime.datetime.combine(day, datetime.time())
        for naive in rule.between(window - datetime.timedelta(days=2),
                                  window + datetime.timedelta(days=3), inc=True):
            if naive in skipped:
                continue
            if naive in own:
                begin = local(own[naive]["DTSTART"])[1].astimezone(UTC)
                finish = local(own[naive]["DTEND"])[1].astimezone(UTC)
            else:
                begin = naive.replace(tzinfo=start.tzinfo).astimezone(UTC)
                finish = begin + length
            if begin.astimezone(local_zone).date() == day:
                found.append((begin, finish))
    return sorted(found)


KHAL_CONFIG = """[calendars]
[[kiro]]
path = {work}/vdir
type = calendar
[sqlite]
path = {work}/khal.db
[locale]
local_timezone = UTC
default_timezone = UTC
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
[default]
default_calendar = kiro
"""


def by_khal(work, data, day):
    """khal imports the file into a calendar of its own and lists the day in UTC."""
    os.makedirs(os.path.join(work, "vdir"))
    config = os.path.join(work, "config")
    with open(config, "w") as f:
        f.write(KHAL_CONFIG.format(work=work))
    path = os.path.join(work, "case.ics")
    with open(path, "wb") as f:
        f.write(data)
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=work, XDG_DATA_HOME=work, TZ="UTC",
               LC_ALL="C.UTF-8")
    imported = subprocess.run(["khal", "-c", config, "import", "--batch", path], env=env,
                              capture_output=True, text=True)
    if imported.returncode != 0 or "rror" in imported.stderr:
        return f"khal cannot import it: {imported.stderr.strip()}"
    listed = subprocess.run(
        ["khal", "-c", config, "list", "--format", "{start}|{end}", "--day-format", "",
         (day - datetime.timedelta(days=1)).isoformat(), "3d"],
        env=env, capture_output=True, text=True)
    found = []
    for row in listed.stdout.splitlines():
        if "|" in row:
            begin, finish = (datetime.datetime.strptime(x, "%Y-%m-%d %H:%M").replace(tzinfo=UTC)
                             for x in row.split("|"))
            found.append((begin, finish))
    return found


def shown(airings):
    return [(a.isoformat(), b.isoformat()) for a, b in airings]


with tempfile.TemporaryDirectory() as scratch:
    for number, (zone, first_day, line, days) in enumerate(CASES):
        folder = os.path.join(scratch, f"case{number}")
        os.mkdir(folder)
        data = export(folder, zone, first_day, line)
        what = f"{zone} from {first_day} {line}"
        for day_text, given in days.items():
            day = d(day_text)
            want = expected_on(zone, line, day)
            if given is not None and shown(want) != shown([(t(a), t(b)) for a, b in given]):
                fail(f"{what} {day}: the zone database gives {shown(want)}, the case {given}")
            for reader, got in (("icalendar", by_icalendar(data, zone, day)),
                                ("dateutil", by_dateutil(data, zone, day))):
                if got != want:
                    fail(f"{what} {day}: {reader} reads {shown(got)}, not {shown(want)}")
            khal_work = os.path.join(folder, f"khal-{day_text}")
            got = by_khal(khal_work, data, day)
            if isinstance(got, str):
                fail(f"{what}: {got}")
            elif not set(want) <= set(got):
                fail(f"{what} {day}: khal lists {shown(got)}, without {shown(want)}")
        print(f"ok: {what}")

if failures:
    print(f"{failures} failure(s)")
    sys.exit(1)
