ƒjƒ…[ƒX 1 ooooo-- 19:00-19:54
;END
