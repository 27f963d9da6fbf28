# A heavy real week for kiro-week's benchmark: 30 channels, each with a full
# broadcast day (05:00 to 28:00) for the weekdays (ooooo--), one for Saturday
# and one for Sunday, of programmes 15 minutes to 1 hour 45 long: 2,000 programme
# lines in all, in UTF-8, which kiro reads as it reads Shift_JIS.
#   awk -v dir=DIR -f bench/make_heavy_week.awk
BEGIN {
  srand(20261218)
  split("ニュース 情報 ドラマ アニメ 映画 スポーツ 音楽 バラエティ ドキュメント 料理 旅 クイズ", kind, " ")
  split("ooooo-- -----o- ------o", days, " ")
  chn = dir "/kiro.chn"; prg = dir "/kiro.prg"
  for (c = 1; c <= 30; c++) printf "%d 放送局%02d\r\n", c, c > chn
  print ";END\r" > chn
  lines = 0
  for (c = 1; c <= 30; c++)
    for (d = 1; d <= 3; d++)
      for (at = 5 * 60; at < 28 * 60 && lines < 2000; at += length_) {
        length_ = 15 * (1 + int(rand() * 7))
        printf "%s%s第%d回 %d %s %02d:%02d:00-%02d:%02d:00\r\n", kind[1 + int(rand() * 12)],
          (rand() < 0.3 ? "「夜の特集」" : ""), ++lines, c, days[d], int(at / 60), at % 60,
          int((at + length_) / 60), (at + length_) % 60 > prg
      }
  print ";END\r" > prg
}
