#!/usr/bin/env python3
"""Writes a week's XMLTV guide of several MB, in Japanese, to standard output.

Titles, channel names and descriptions are mostly multi-byte UTF-8, and at
every 4 KiB of the file a character is placed across the boundary: a 2-byte
one cut after its first byte, a 3-byte one after its first or second, a 4-byte
one after its first, second or third, in turn. A reader that hands the text on
in pieces of any size that divides 4 KiB, or of a size it chooses itself, meets
a character cut in two at nearly every piece's end.

  large_guide.py [MIB]   (default 4: the guide is a little over MIB MiB)
"""
import sys

STEP = 4096
# (character, where it is cut): the six ways to cut a 2-, 3- or 4-byte character.
CUTS = [("é", 1), ("健", 1), ("健", 2), ("𠮷", 1), ("𠮷", 2), ("𠮷", 3)]
TITLES = ["【特選！時代劇】", "やまと", "きょうの健康", "ニュース・気象情報", "ｄボタン天気",
          "名曲アルバム", "Ｃａｆé ガイド", "𠮷野家の日々", "ドキュメント７２時間", "みんなのうた"]
CHANNELS = ["総合", "教育", "ＢＳプレミアム", "地元局テレビ", "放送大学"]
WORDS = "今日の出来事を各地の話題とともに伝えます。天気予報、交通情報、スポーツの結果も。"
DAYS = ["20261214", "20261215", "20261216", "20261217", "20261218", "20261219", "20261220"]


class guide_writer:
    def __init__(self):
        self.parts = []
        self.size = 0
        self.cut = 0  # the next of CUTS

    def add(self, text):
        data = text.encode()
        self.parts.append(data)
        self.size += len(data)

    def description(self, before, base):
        """A description's text, to come `before` bytes from here, a character
        cut at the next 4 KiB boundary when that boundary falls in this
        programme."""
        data = base.encode()
        boundary = (self.size // STEP + 1) * STEP
        if self.size + before + len(data) + 400 < boundary:  # a programme is shorter
            return base
        character, cut = CUTS[self.cut % len(CUTS)]
        self.cut += 1
        # Fill up to the character with ASCII and 3-byte text, then the rest.
        room = max(boundary - cut - self.size - before, 0)
        filler = ""
        while len(filler.encode()) + 3 <= room:
            filler += "話"
        filler += "x" * (room - len(filler.encode()))
        return filler + character + base


def main():
    mib = float(sys.argv[1]) if len(sys.argv) > 1 else 4
    out = guide_writer()
    out.add('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE tv SYSTEM "xmltv.dtd">\n'
            '<tv source-info-name="大きな番組表">\n')
    for number, name in enumerate(CHANNELS):
        out.add(f'  <channel id="ch{number}.example"><display-name lang="ja">{name}</display-name>'
                f'</channel>\n')
    n = 0
    while out.size < mib * 1024 * 1024:
        channel = n % len(CHANNELS)
        day = DAYS[(n // len(CHANNELS)) % len(DAYS)]
        slot = (n // (len(CHANNELS) * len(DAYS))) % 96
        hour, minute = slot // 4, slot % 4 * 15
        title = TITLES[(slot + channel) % len(TITLES)]
        start = (f'  <programme start="{day}{hour:02}{minute:02}00 +0900" '
                 f'stop="{day}{hour:02}{minute + 14:02}00 +0900" channel="ch{channel}.example">'
                 f'<title lang="ja">{title}</title><desc lang="ja">')
        description = out.description(len(start.encode()), WORDS[: 10 + n % 30])
        out.add(start)
        out.add(description)
        out.add('</desc></programme>\n')
        n += 1
    out.add('</tv>\n')
    sys.stdout.buffer.write(b"".join(out.parts))


main()
