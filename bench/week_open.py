#!/usr/bin/python3
# How long headless Chromium takes to open a page of kiro-week: from the start of
# the navigation to the end of its load event (the page's script has run and
# given the week its countdowns by then), the median of five loads in one browser.
#   bench/week_open.py PAGE
import shutil
import statistics
import sys

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

options = webdriver.ChromeOptions()
for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                 "--window-size=1400,1000"):
    options.add_argument(argument)
options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                          options=options)
try:
    times = []
    for _ in range(5):
        driver.get("about:blank")
        driver.get("file://" + sys.argv[1])
        times.append(driver.execute_script(
            "var t = performance.getEntriesByType('navigation')[0]; return t.loadEventEnd - t.startTime;"))
    print("%.0f" % statistics.median(times))
finally:
    driver.quit()
