天気 1 ooooooo 06:55:00-07:00:00 #kiro-import
ニュース 1 ooooo-- 19:00:00-19:54:00 #kiro-import
深夜便 2 -----o- 00:30:00-01:00:00 #kiro-import
映画 2 ----o-- 23:30:00-25:00:00 #kiro-import
Good　Morning　Caf〓 3 ------o 08:00:00-08:30:00 #kiro-import
Late　Show 4 --o---- 19:00:00-20:00:00 #kiro-import
;END
