#!/usr/bin/python3
# kiro-week's page in a real browser: Debian's chromium, headless, driven by
# chromium-driver through python3-selenium. On the sample week and on a week of
# hostile titles and awkward lines:
# - every airing kiro lists on some day of the week (kiro itself, run under
#   libfaketime at 00:00:00 of each day, lists all of that day) has exactly one
#   block, in the column of its broadcast day, its top and height within a pixel
#   of its start and length;
# - no two blocks' boxes intersect, and those that overlap in time stand side by
#   side, marked; those that do not are not;
# - with the browser's zone and clock fixed through the DevTools protocol, the
#   line of now stands at its height in its column, and the countdowns are
#   exactly kiro's (run under libfaketime at the same second);
# - the page fetches nothing, no title adds markup, it prints on one landscape
#   page, scrolls its columns on a phone's width, and has a dark scheme.
# A screenshot of the sample week goes to OUT_DIR/kiro-week.png.
#   week_browser.py KIRO_WEEK KIRO FAKETIME_LIB SAMPLE_DIR OUT_DIR
import base64
import datetime
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

kiro_week, kiro, faketime_lib, sample_dir, out_dir = sys.argv[1:6]
failures = 0
boundary = 16200
zone = "Asia/Tokyo"
monday = datetime.date(2026, 12, 14)  # the week shown: Monday 14 to Sunday 20 December


def fail(message):
    global failures
    failures += 1
    print("FAIL:", message)


def check(condition, message):
    if not condition:
        fail(message)
    return condition


def faked_env(moment):
    env = dict(os.environ, LC_ALL="C", TZ=zone, LD_PRELOAD=faketime_lib,
               FAKETIME=moment.strftime("%Y-%m-%d %H:%M:%S"), FAKETIME_DONT_RESET="1")
    env.pop("NO_COLOR", None)
    env["TERM"] = "xterm"
    # A sanitized build's runtime would refuse to start behind the preloaded libfaketime.
    env["ASAN_OPTIONS"] = "verify_asan_link_order=0"
    return env


def seconds(text):
    h, m, s = (int(x) for x in text.split(":"))
    return h * 3600 + m * 60 + s


def shown(text):
    """A time as kiro's listing shows it: each field as its remainder."""
    h, m, s = (int(x) for x in text.split(":"))
    return "%02d:%02d:%02d" % (h % 24, m % 60, s % 60)


def cut(text, width):
    """What kiro's field of `width` bytes keeps of a text, never half a character."""
    return text.encode("cp932")[:width].decode("cp932", "ignore")


class Line:
    def __init__(self, raw, channels):
        title, channel, days, times = raw.split(b" ")[:4]
        self.title_bytes = title
        self.channel = int(channel)
        self.days = days.decode()
        start, end = times.decode().split("-")
        self.start, self.end = start, end
        self.name = channels.get(self.channel, "Undefined")


def read_pair(folder):
    channels = {}
    for raw in open(os.path.join(folder, "kiro.chn"), "rb").read().split(b"\r\n"):
        if raw.startswith(b";END"):
            break
        number, name = raw.split(b" ")[:2]
        channels.setdefault(int(number), name.decode("cp932", "surrogateescape"))
    lines = []
    for raw in open(os.path.join(folder, "kiro.prg"), "rb").read().split(b"\r\n"):
        if raw.startswith(b";END"):
            break
        lines.append(Line(raw, channels))
    return lines


def kiro_listing(folder, moment):
    """kiro's lines at `moment`: (title, channel name, start-end, on the air,
    countdown), the title and name as the bytes of their fields, unpadded."""
    result = subprocess.run([os.path.join(folder, "kiro")], env=faked_env(moment),
                            capture_output=True, check=True)
    entries = []
    pattern = re.compile(rb"^(.{40})\((.{12})\)(\S+)\x1b\[(41|46)m([-0-9:]+)\x1b\[0m$", re.S)
    for raw in result.stdout.split(b"\n"):
        found = pattern.match(raw)
        if found:
            entries.append((found.group(1).rstrip(b" "), found.group(2).rstrip(b" "),
                            found.group(3).decode(), found.group(4) == b"41", found.group(5).decode()))
    return entries


def listed_as(field, text):
    """Whether kiro's field of a title or name shows this text (its first 40 or
    12 bytes, never half a character)."""
    return text == field or (text.startswith(field) and len(field) >= 11)


def expected_airings(folder, lines):
    """Each airing kiro lists on some day whose broadcast day is in the week:
    (line, written date) -> (column, top, length), from kiro's own listings at
    00:00:00 of each day, when every entry of the day is still listed: a line of
    the day's own weekday airs that day, one of the next weekday before 04:30
    (the coming night) the next day."""
    airings = {}
    for offset in range(-2, 9):
        day = monday + datetime.timedelta(days=offset)
        listed = kiro_listing(folder, datetime.datetime.combine(day, datetime.time()))
        for i, line in enumerate(lines):
            times = shown(line.start) + "-" + shown(line.end)
            count = sum(1 for title, name, t, _, _ in listed
                        if t == times and listed_as(title, line.title_bytes)
                        and listed_as(name, line.name.encode("cp932", "surrogateescape")))
            kinds = []
            if line.days[day.weekday()] == "o" and seconds(line.end) > 0:
                kinds.append(day)
            tomorrow = day + datetime.timedelta(days=1)
            if line.days[tomorrow.weekday()] == "o" and seconds(line.start) < boundary:
                kinds.append(tomorrow)
            if not check(count == len(kinds), "kiro lists line %d %d times on %s, not %d"
                         % (i + 1, count, day, len(kinds))):
                continue
            for written in kinds:
                start, end = seconds(line.start), seconds(line.end)
                if end <= start:
                    end += ((start - end) // 86400 + 1) * 86400
                instant = (written - monday).days * 86400 + start
                column = (instant - boundary) // 86400
                top = instant - boundary - column * 86400
                if 0 <= column <= 6:
                    airings[(i, written.isoformat())] = (column, top, min(end - start, 2 * 86400 - top))
    return airings


def make_folder(chn, prg):
    folder = tempfile.mkdtemp(prefix="kiro-week-browser-")
    open(os.path.join(folder, "kiro.chn"), "wb").write(chn)
    open(os.path.join(folder, "kiro.prg"), "wb").write(prg)
    for program in (kiro, kiro_week):
        shutil.copy(program, folder)
    return folder


def write_page(folder, moment):
    page = os.path.join(folder, "week.html")
    subprocess.run([os.path.join(folder, "kiro-week"), "--from", monday.isoformat(), "-o", page, folder],
                   env=faked_env(moment), check=True)
    return page


def start_browser():
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=1400,1000", "--hide-scrollbars"):
        options.add_argument(argument)
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    return webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                            options=options)


clock_script_id = None


def open_at(driver, page, moment):
    """Opens the page with the browser's zone set and its clock stopped at `moment`."""
    global clock_script_id
    driver.execute_cdp_cmd("Emulation.setTimezoneOverride", {"timezoneId": zone})
    if clock_script_id:
        driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": clock_script_id})
    at = int(moment.replace(tzinfo=datetime.timezone(datetime.timedelta(hours=9))).timestamp() * 1000)
    clock_script_id = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
        (function () {
          var Real = Date, fixed = %d;
          function Fixed() { return arguments.length ? new (Function.prototype.bind.apply(Real, [null].concat([].slice.call(arguments))))() : new Real(fixed); }
          Fixed.prototype = Real.prototype; Fixed.now = function () { return fixed; };
          Fixed.UTC = Real.UTC; Fixed.parse = Real.parse;
          window.Date = Fixed;
        })();""" % at})["identifier"]
    driver.get("file://" + page)
    driver.get_log("performance")  # drops what came before this load


blocks_script = """
  var week = document.querySelector('.week');
  var span = +getComputedStyle(week).getPropertyValue('--span');
  return Array.prototype.map.call(document.querySelectorAll('.programme'), function (el) {
    var section = el.closest('.day'), body = el.closest('.body');
    var r = el.getBoundingClientRect(), b = body.getBoundingClientRect();
    var sections = Array.prototype.slice.call(document.querySelectorAll('.day'));
    var countdown = el.querySelector('.countdown .left');
    return {column: sections.indexOf(section), date: el.getAttribute('data-date'),
            day: +el.getAttribute('data-day'), start: el.getAttribute('data-start'),
            end: el.getAttribute('data-end'), channel: +el.getAttribute('data-channel'),
            title: el.querySelector('b').textContent, titleHtml: el.querySelector('b').innerHTML,
            name: el.querySelector('.channel').textContent, times: el.querySelector('.times').textContent,
            overlap: el.classList.contains('overlap'), mark: !!el.querySelector('.mark'),
            state: el.classList.contains('on-air') ? 'on-air' : el.classList.contains('coming') ? 'coming' : '',
            countdown: countdown ? countdown.textContent : '',
            left: r.left, top: r.top, right: r.right, bottom: r.bottom,
            bodyLeft: b.left, bodyTop: b.top, bodyRight: b.right, scale: b.height / span};
  });"""


def check_grid(what, blocks, lines, airings):
    found = {}
    for b in blocks:
        matches = [i for i, line in enumerate(lines)
                   if line.start == b["start"] and line.end == b["end"] and line.channel == b["channel"]
                   and line.days[b["day"] - 1] == "o"]
        key = None
        for i in matches:
            if (i, b["date"]) in airings:
                key = (i, b["date"])
        if not check(key is not None, "%s: a block no airing of kiro's gives: %r" % (what, b)):
            continue
        if not check(key not in found, "%s: two blocks for %r" % (what, key)):
            continue
        found[key] = b
        column, top, length = airings[key]
        check(b["column"] == column, "%s: %r in column %d, not %d" % (what, b["title"], b["column"], column))
        check(abs(b["top"] - b["bodyTop"] - top * b["scale"]) <= 1,
              "%s: %r stands at %.1f px, not %.1f" % (what, b["title"], b["top"] - b["bodyTop"], top * b["scale"]))
        check(abs(b["bottom"] - b["top"] - length * b["scale"]) <= 1,
              "%s: %r is %.1f px high, not %.1f" % (what, b["title"], b["bottom"] - b["top"], length * b["scale"]))
        check(b["left"] >= b["bodyLeft"] - 0.5 and b["right"] <= b["bodyRight"] + 0.5,
              "%s: %r passes its column's sides" % (what, b["title"]))
        line = lines[key[0]]
        check(b["times"] == shown(line.start) + "-" + shown(line.end),
              "%s: %r shows %s" % (what, b["title"], b["times"]))
    for key in airings:
        check(key in found, "%s: no block for kiro's airing of line %d on %s" % (what, key[0] + 1, key[1]))
    # No two boxes intersect; those of one column that overlap in time stand side by side, marked.
    overlapping = set()
    for i, a in enumerate(blocks):
        for j in range(i + 1, len(blocks)):
            b = blocks[j]
            across = min(a["right"], b["right"]) - max(a["left"], b["left"])
            down = min(a["bottom"], b["bottom"]) - max(a["top"], b["top"])
            check(across <= 0.5 or down <= 0.5,
                  "%s: %r and %r intersect (%.1f x %.1f px)" % (what, a["title"], b["title"], across, down))
            if a["column"] == b["column"] and down > 0.5:
                overlapping.update((i, j))
                check(across <= 0.5, "%s: %r and %r overlap but not side by side" % (what, a["title"], b["title"]))
    for i, b in enumerate(blocks):
        marked = b["overlap"] and b["mark"]
        check(marked == (i in overlapping),
              "%s: %r is %smarked as airing at once" % (what, b["title"], "" if marked else "not "))
    check(len(overlapping) > 0, "%s: no overlaps to see" % what)
    return found


def check_moment(what, driver, page, folder, moment, lines, airings, by_title):
    open_at(driver, page, moment)
    blocks = driver.execute_script(blocks_script)
    # The countdowns: exactly kiro's lines at that second, no more and no fewer
    # (by title and name too where those are plain text).
    page_countdowns = sorted(
        ((cut(b["title"], 40), cut(b["name"], 12)) if by_title else ()) +
        (b["times"], b["state"] == "on-air", b["countdown"]) for b in blocks if b["state"])
    # kiro can list an airing that began before the week's first broadcast day:
    # the page has no block for it. Which airing an entry is: on the air, or
    # counted to its start that day, the day's own; else the coming night's.
    second = moment.hour * 3600 + moment.minute * 60 + moment.second
    kiro_countdowns = []
    for title, name, times, on_air, countdown in kiro_listing(folder, moment):
        line = [i for i, line in enumerate(lines) if shown(line.start) + "-" + shown(line.end) == times
                and listed_as(title, line.title_bytes) and listed_as(name, line.name.encode("cp932", "surrogateescape"))]
        if line:
            own_day = on_air or seconds(countdown) == seconds(lines[line[0]].start) - second
            written = moment.date() + datetime.timedelta(days=0 if own_day else 1)
            if (line[0], written.isoformat()) not in airings:
                continue
        kiro_countdowns.append(((title.decode("cp932"), name.decode("cp932")) if by_title else ()) +
                               (times, on_air, countdown))
    kiro_countdowns.sort()
    check(page_countdowns == kiro_countdowns,
          "%s: the countdowns at %s are not kiro's:\n  page %r\n  kiro %r" % (what, moment, page_countdowns,
                                                                           kiro_countdowns))
    check(len(kiro_countdowns) > 0, "%s: kiro lists nothing at %s" % (what, moment))
    # The line of now, in the column of the broadcast day, at its height.
    now = driver.execute_script("""
      var line = document.querySelectorAll('.now'), body = line.length && line[0].closest('.body');
      if (line.length !== 1) return {count: line.length};
      var span = +getComputedStyle(document.querySelector('.week')).getPropertyValue('--span');
      return {count: 1, date: line[0].closest('.day').getAttribute('data-date'),
              top: line[0].getBoundingClientRect().top - body.getBoundingClientRect().top,
              scale: body.getBoundingClientRect().height / span,
              today: Array.prototype.map.call(document.querySelectorAll('.day.today'),
                                              function (d) { return d.getAttribute('data-date'); })};""")
    second = moment.hour * 3600 + moment.minute * 60 + moment.second
    day = moment.date() - datetime.timedelta(days=1 if second < boundary else 0)
    top = second - boundary + (86400 if second < boundary else 0)
    if check(now["count"] == 1, "%s: %d lines of now at %s" % (what, now["count"], moment)):
        check(now["date"] == day.isoformat(), "%s: now at %s is in %s's column" % (what, moment, now["date"]))
        check(abs(now["top"] - top * now["scale"]) <= 1,
              "%s: now at %s stands at %.1f px, not %.1f" % (what, moment, now["top"], top * now["scale"]))
        check(now["today"] == [day.isoformat()], "%s: the columns standing out at %s: %r" % (what, moment,
                                                                                             now["today"]))
    # Nothing fetched but the page itself.
    requests = set()
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            requests.add(message["params"]["request"]["url"])
    check(requests <= {"file://" + page}, "%s: the page fetched %r" % (what, sorted(requests - {"file://" + page})))
    return blocks


def run_week(what, driver, chn, prg, moments, screenshot=None, by_title=True):
    folder = make_folder(chn, prg)
    try:
        lines = read_pair(folder)
        airings = expected_airings(folder, lines)
        page = write_page(folder, moments[0])
        for moment in moments:
            blocks = check_moment(what, driver, page, folder, moment, lines, airings, by_title)
        check_grid(what, blocks, lines, airings)
        if screenshot:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": 1200, "height": 760, "deviceScaleFactor": 1, "mobile": False})
            open_at(driver, page, moments[0])
            driver.execute_script("document.querySelector('.now').scrollIntoView({block: 'center'});")
            driver.save_screenshot(screenshot)
            driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        return folder, page, blocks
    except Exception:
        shutil.rmtree(folder, ignore_errors=True)
        raise


def main():
    driver = start_browser()
    folders = []
    try:
        os.makedirs(out_dir, exist_ok=True)
        chn = open(os.path.join(sample_dir, "kiro.chn"), "rb").read()
        prg = open(os.path.join(sample_dir, "kiro.prg"), "rb").read()
        friday = datetime.datetime(2026, 12, 18)
        moments = [friday.replace(hour=19, minute=30), friday.replace(hour=19, minute=54, second=1),
                   friday + datetime.timedelta(hours=25),  # Saturday 01:00, in Friday's night
                   datetime.datetime(2026, 12, 14, 4, 30),  # the week's first second
                   datetime.datetime(2026, 12, 20, 23, 59, 59)]
        folder, page, _ = run_week("sample", driver, chn, prg, moments,
                                   screenshot=os.path.join(out_dir, "kiro-week.png"))
        folders.append(folder)

        # One landscape page in print.
        pdf = base64.b64decode(driver.execute_cdp_cmd("Page.printToPDF", {
            "landscape": True, "printBackground": True, "preferCSSPageSize": True})["data"])
        open(os.path.join(out_dir, "kiro-week.pdf"), "wb").write(pdf)
        pages = len(re.findall(rb"/Type\s*/Page(?!s)", pdf))
        check(pages == 1, "the sample week prints on %d pages" % pages)
        # A phone's width: the columns scroll, the page does not widen.
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 390, "height": 800, "deviceScaleFactor": 2, "mobile": True})
        open_at(driver, page, moments[0])
        widths = driver.execute_script("""var s = document.querySelector('.scroll');
          return [s.scrollWidth, s.clientWidth, document.documentElement.scrollWidth, innerWidth];""")
        check(widths[0] > widths[1] and widths[2] <= widths[3] + 1,
              "on a phone's width the columns do not scroll within the page: %r" % widths)
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        # The dark scheme.
        colours = []
        for scheme in ("light", "dark"):
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                   {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
            colours.append(driver.execute_script("return getComputedStyle(document.body).backgroundColor;"))
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
        check(colours[0] != colours[1], "the dark scheme has the light one's background: %r" % colours)

        # Hostile titles and names, and awkward lines: the 25:00 line and the
        # Saturday 00:30 one both in Friday's night, an end before the start.
        hostile_chn = ("1 総合\r\n3 <b>&amp;\"'\r\n4 \x01制御\r\n;END\r\n").encode("cp932")
        hostile_prg = b"\r\n".join([
            "<script>window.pwned=1</script> 1 ----o-- 20:00:00-20:30:00".encode(),
            b"<img/src=x/onerror=window.pwned=2> 3 ----o-- 20:00:00-21:00:00",
            b"A&B\"C'D&amp; 4 ooooooo 21:00:00-21:30:00",
            "制御\x1b[41m文字\x07 1 ----o-- 21:15:00-22:00:00".encode("cp932"),
            b"\xa0\x85\x40" + "壊".encode("cp932") + b" 3 ----o-- 22:00:00-22:30:00",
            "〓ゲタ 1 ----o-- 23:30:00-00:30:00".encode("cp932"),
            "映画 3 ----o-- 25:00:00-27:00:00".encode("cp932"),
            "朝の番組 1 -----o- 00:30:00-01:00:00".encode("cp932"),
            "深夜便 4 ooooooo 00:00:00-05:00:00".encode("cp932"),
            b";END", b""])
        folder, page, blocks = run_week("hostile", driver, hostile_chn, hostile_prg,
                                        [friday.replace(hour=21, minute=20)], by_title=False)
        folders.append(folder)
        state = driver.execute_script("""return [typeof window.pwned, document.scripts.length,
          document.querySelectorAll('img, .programme b *, .channel *').length];""")
        check(state == ["undefined", 1, 0], "a title or name added markup or script: %r" % state)
        titles = {b["title"] for b in blocks}
        names = {b["name"] for b in blocks}
        for title in ("<script>window.pwned=1</script>", "<img/src=x/onerror=window.pwned=2>",
                      "A&B\"C'D&amp;", "制御〓[41m文字〓", "〓ゲタ"):
            check(title in titles, "no block titled %r as text: %r" % (title, sorted(titles)))
        check(any(t.count("〓") >= 2 and t.endswith("壊") and len(t) <= 4 for t in titles),
              "the invalid Shift_JIS title does not show as 〓: %r" % sorted(titles))
        check({"<b>&amp;\"'", "〓制御"} <= names, "the channel names are not shown as text: %r" % sorted(names))
        check(all(not re.search("[\x00-\x1f\x7f]", t) for t in titles | names), "a control character shows")
    finally:
        driver.quit()
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)
    if failures:
        print("%d failures" % failures)
        return 1
    print("ok: kiro-week's page in chromium; screenshot in %s" % os.path.join(out_dir, "kiro-week.png"))
    return 0


sys.exit(main())
