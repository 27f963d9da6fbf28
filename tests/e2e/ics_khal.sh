#!/usr/bin/env bash
# Debian's khal imports kiro-ics's calendar of the sample week into a calendar of
# its own (a scratch vdir and configuration), and lists the sample Friday: the
# titles and times of that day's programmes, in file order within the same start.
#   ics_khal.sh KIRO_ICS SAMPLE_DIR
set -euo pipefail
kiro_ics=$1 sample=$2
command -v khal >/dev/null || { echo "FAIL: khal is missing: install it (tests/packages)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/vdir/kiro"
cat >"$work/config" <<CONFIG
[calendars]
[[kiro]]
path = $work/vdir/kiro
type = calendar
[sqlite]
path = $work/khal.db
[locale]
local_timezone = Asia/Tokyo
default_timezone = Asia/Tokyo
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
[default]
default_calendar = kiro
CONFIG
export HOME=$work XDG_CONFIG_HOME=$work XDG_DATA_HOME=$work TZ=Asia/Tokyo LC_ALL=C.UTF-8

# From the Monday of that week, so the Friday is a repeat, not a first airing.
"$kiro_ics" --from 2026-12-14 --alarm 5 "$sample" >"$work/week.ics"
khal -c "$work/config" import --batch "$work/week.ics"
# After an edit (a programme added), an export imported again: the new event and
# the others once each, not twice.
mkdir "$work/edited"
cp "$sample/kiro.chn" "$work/edited/"
{
  grep -av '^;END' "$sample/kiro.prg"
  printf '%s\r\n;END\r\n' '天気 1 ooooooo 18:50:00-19:00:00' | iconv -f UTF-8 -t CP932
} >"$work/edited/kiro.prg"
"$kiro_ics" --from 2026-12-14 --alarm 5 "$work/edited" >"$work/edited.ics"
khal -c "$work/config" import --batch "$work/edited.ics"
khal -c "$work/config" list --format "{start-time}-{end-time} {title}" 2026-12-18 1d >"$work/friday"

cat >"$work/expected" <<'FRIDAY'
Friday, 2026-12-18
00:00-05:00 深夜便
03:00-04:00 ショッピング
05:00-08:00 おはよう日本列島
08:00-08:15 連続テレビ小説「港の灯」
08:00-10:30 ワイドショー８
09:55-11:45 ひるまえ情報
10:30-12:00 情報ライブ
12:00-12:20 正午のニュース
12:00-13:00 お昼のバラエティ
13:00-15:00 午後の名画座
15:00-16:00 大自然ドキュメント・地球の果てまで行ってみた
15:50-17:00 夕方のアニメ劇場
16:00-16:30 えいごであそぼ
16:30-19:00 イブニング５
18:00-21:00 プロ野球中継
18:50-19:00 天気
19:00-19:54 ニュース
21:00-22:54 金曜映画劇場
21:00-23:00 ニュースウオッチ
23:00-23:55 ニュースＺＥＲＯ
FRIDAY
if ! diff -u "$work/expected" "$work/friday"; then
  echo "FAIL: khal's Friday is not the sample week's"
  exit 1
fi
echo "ok: khal lists the sample Friday"
