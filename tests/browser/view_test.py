#!/usr/bin/python3
"""edftool view in a real browser: headless Chromium, driven through chromium-driver by Selenium.

It views a recording with known square waves (view_test_recording) and checks what the page
drew: the min and max of known pixel columns at the whole recording, single samples after
zooming in with the keyboard, the jump to an annotation found in the list; and that the server
refuses a request without the token, with a wrong token or for another host name. Then the same
waves in an EDF+D file with a gap: nothing drawn in it, the trace on either side. A screenshot
is kept in the artifacts directory.

    view_test.py EDFTOOL VIEW_TEST_RECORDING ARTIFACTS_DIR
"""
import http.client
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

# The recordings, as view_test_recording writes them.
LENGTH = 600.0
GAP = (30.0, 40.0)  # in the EDF+D one, which ends at 70 s


def pressure(t):
    return 100.0 if int(t // 10) % 2 == 0 else -100.0


def fast_level(t):
    return 0.0 if int(t // 30) % 2 == 0 else 100.0


def fail(message):
    raise AssertionError(message)


def start_viewer(edftool, recording):
    viewer = subprocess.Popen([edftool, "view", recording, "--no-browser"], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
    deadline = time.time() + 20
    while time.time() < deadline:
        line = viewer.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:(\d+)/([0-9a-f]{32})/", line)
        if found:
            return viewer, found.group(0), int(found.group(1)), found.group(2)
        if not line and viewer.poll() is not None:
            break
    viewer.kill()
    fail("edftool view printed no address: " + viewer.stderr.read())


def status_of(port, path, host):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    connection.request("GET", path, headers={"Host": host})
    status = connection.getresponse().status
    connection.close()
    return status


def check_refusals(port, token):
    here = f"127.0.0.1:{port}"
    cases = [
        (f"/{token}/", here, 200),
        (f"/{token}/api/recording", f"localhost:{port}", 200),
        ("/", here, 403),
        ("/api/recording", here, 403),
        (f"/{'0' * 32}/api/recording", here, 403),
        (f"/{token}/api/recording", f"evil.example:{port}", 403),  # DNS rebinding
        (f"/{token}/api/recording", "127.0.0.1:1", 403),
    ]
    for path, host, want in cases:
        got = status_of(port, path, host)
        if got != want:
            fail(f"GET {path} for host {host}: {got}, not {want}")


def browser(profile):
    options = webdriver.ChromeOptions()
    chromium = shutil.which("chromium") or fail("no chromium on PATH")
    options.binary_location = chromium
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1400,900", "--force-device-scale-factor=1", f"--user-data-dir={profile}"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    return webdriver.Chrome(service=Service(driver_path), options=options)


def wait_ready(driver):
    WebDriverWait(driver, 15).until(lambda d: d.execute_script("return window.tqedfViewer && window.tqedfViewer.ready()"))


def check_whole_recording(driver):
    """At the whole recording, known columns hold the known min and max, and the pixels show them."""
    view = driver.execute_script("return tqedfViewer.view()")
    plot = driver.execute_script("return tqedfViewer.plot()")
    if abs(view["from"]) > 1e-9 or abs(view["to"] - LENGTH) > 1e-9:
        fail(f"the first view is {view}, not the whole recording")
    width = plot["width"]
    per_column = LENGTH / width
    modes = [driver.execute_script(f"return tqedfViewer.lane({i}).mode") for i in (0, 1)]
    if modes != ["columns", "columns"]:
        fail(f"the whole recording is drawn as {modes}, not as columns")
    checked = []
    for x in range(3, width - 3, 7):
        first, end = x * per_column, (x + 1) * per_column
        # Only columns away from the steps, whose content is known whatever the rounding.
        if int((first - per_column) // 10) != int((end + per_column) // 10):
            continue
        got = driver.execute_script(f"return tqedfViewer.column(0, {x})")
        if got is None or abs(got["min"] - pressure(first)) > 1e-6 or abs(got["max"] - pressure(first)) > 1e-6:
            fail(f"Pressure column {x} ({first:.2f} s): {got}, not {pressure(first)}")
        if int((first - per_column) // 30) == int((end + per_column) // 30):
            level = fast_level(first)
            got = driver.execute_script(f"return tqedfViewer.column(1, {x})")
            if got is None or abs(got["min"] - (level - 50)) > 1e-6 or abs(got["max"] - (level + 50)) > 1e-6:
                fail(f"Fast column {x} ({first:.2f} s): {got}, not {level - 50} .. {level + 50}")
        checked.append(x)
    if len(checked) < 50:
        fail(f"only {len(checked)} columns checked")
    # The canvas itself: ink where the trace is, none well away from it.
    for x in (checked[1], checked[len(checked) // 3], checked[-2]):
        t = (x + 0.5) * per_column
        y = driver.execute_script(f"return tqedfViewer.yOf(0, {pressure(t)})")
        other = driver.execute_script(f"return tqedfViewer.yOf(0, {-pressure(t)})")
        left = plot["left"]
        # The darkest blue of the pixel rows around y (the bar covers the row y falls in).
        ink = driver.execute_script(
            "const c = document.getElementById('canvas').getContext('2d');"
            "const blue = (x, y) => { const d = c.getImageData(x, y - 1, 1, 3).data;"
            "  let best = 0; for (let i = 0; i < 12; i += 4) if (d[i] < 120) best = Math.max(best, d[i + 2] * d[i + 3] / 255);"
            "  return best; };"
            f"return [blue({left + x}, {int(y)}), blue({left + x}, {int(other)})];")
        trace, away = ink
        if trace < 100:
            fail(f"no trace drawn at column {x}, y {y}")
        if away >= 100:
            fail(f"a trace drawn where there is none at column {x}, y {other}")


def check_zoom_to_samples(driver):
    """Zoomed in with the keyboard until single samples show, they are the recording's samples."""
    driver.find_element(By.ID, "chart").click()
    chart = driver.find_element(By.ID, "chart")
    for _ in range(12):
        chart.send_keys("+")
        wait_ready(driver)
        if driver.execute_script("return tqedfViewer.lane(1).mode") == "samples":
            break
    else:
        fail("zooming in never showed single samples")
    view = driver.execute_script("return tqedfViewer.view()")
    if view["to"] - view["from"] > 5:
        fail(f"samples shown for {view}, a stretch too long for them")
    samples = driver.execute_script("return tqedfViewer.samples(1)")
    if len(samples) < 10:
        fail(f"only {len(samples)} samples drawn")
    for s in samples:
        k = round(s["t"] * 500)
        want = (50 if k % 2 == 0 else -50) + fast_level(k / 500)
        if abs(s["v"] - want) > 1e-6:
            fail(f"sample at {s['t']} s is {s['v']}, not {want}")
    for s in driver.execute_script("return tqedfViewer.samples(0)"):
        if abs(s["v"] - pressure(round(s["t"] * 100) / 100)) > 1e-6:
            fail(f"Pressure sample at {s['t']} s is {s['v']}")


def check_annotation_jump(driver):
    """An annotation found by search in the list is jumped to with a click."""
    search = driver.find_element(By.ID, "search")
    search.clear()
    search.send_keys("FLUSH")
    WebDriverWait(driver, 10).until(
        lambda d: [e.text for e in d.find_elements(By.CSS_SELECTOR, "#annotations li")] and
        all("Flush test" in e.text for e in d.find_elements(By.CSS_SELECTOR, "#annotations li")))
    items = driver.find_elements(By.CSS_SELECTOR, "#annotations li")
    if len(items) != 1:
        fail(f"the search found {len(items)} annotations")
    items[0].click()
    wait_ready(driver)
    view = driver.execute_script("return tqedfViewer.view()")
    if not view["from"] < 123.5 < view["to"]:
        fail(f"the jump to the annotation at 123.5 s shows {view}")


def check_gap(driver):
    """In the EDF+D recording, the columns of the gap hold nothing and show no ink; those beside it do."""
    view = driver.execute_script("return tqedfViewer.view()")
    plot = driver.execute_script("return tqedfViewer.plot()")
    if abs(view["from"]) > 1e-9 or abs(view["to"] - 70) > 1e-9:
        fail(f"the first view of the EDF+D recording is {view}, not 0 to 70 s")
    per_column = 70 / plot["width"]
    inside = [x for x in range(plot["width"]) if GAP[0] + per_column < x * per_column < GAP[1] - 2 * per_column]
    beside = [int((GAP[0] - 5) / per_column), int((GAP[1] + 5) / per_column)]
    if not inside:
        fail("no column lies in the gap")
    for lane in (0, 1):
        for x in inside:
            if driver.execute_script(f"return tqedfViewer.column({lane}, {x})") is not None:
                fail(f"lane {lane} draws column {x} ({x * per_column:.2f} s) in the gap")
        for x in beside:
            if driver.execute_script(f"return tqedfViewer.column({lane}, {x})") is None:
                fail(f"lane {lane} draws nothing at column {x} ({x * per_column:.2f} s), beside the gap")
    # No trace's blue anywhere down the lanes in the middle of the gap.
    x = plot["left"] + inside[len(inside) // 2]
    top = driver.execute_script("return tqedfViewer.lane(0).top")
    bottom = driver.execute_script("const l = tqedfViewer.lane(1); return l.top + l.height")
    ink = driver.execute_script(
        "const d = document.getElementById('canvas').getContext('2d')"
        f".getImageData({x}, {top}, 1, {bottom - top}).data;"
        "let n = 0; for (let i = 0; i < d.length; i += 4) if (d[i] < 120 && d[i + 2] > 100 && d[i + 3] > 100) n++;"
        "return n;")
    if ink:
        fail(f"{ink} pixels of trace drawn in the gap at x {x}")


def view_gapped(edftool, recording, profile, screenshot):
    viewer, url, _, _ = start_viewer(edftool, recording)
    driver = None
    try:
        driver = browser(profile)
        driver.get(url)
        wait_ready(driver)
        check_gap(driver)
        driver.save_screenshot(screenshot)
    finally:
        if driver is not None:
            driver.quit()
        viewer.send_signal(signal.SIGINT)
        viewer.wait(10)


def main():
    edftool, maker, artifacts = sys.argv[1:4]
    os.makedirs(artifacts, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        recording = os.path.join(scratch, "square.edf")
        gapped = os.path.join(scratch, "gapped.edf")
        subprocess.run([maker, recording, gapped], check=True)
        viewer, url, port, token = start_viewer(edftool, recording)
        driver = None
        try:
            check_refusals(port, token)
            driver = browser(os.path.join(scratch, "profile"))
            driver.get(url)
            wait_ready(driver)
            check_whole_recording(driver)
            check_zoom_to_samples(driver)
            check_annotation_jump(driver)
            driver.save_screenshot(os.path.join(artifacts, "view.png"))
            errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
            if errors:
                fail(f"the page logged errors: {errors}")
        finally:
            if driver is not None:
                driver.quit()
            viewer.send_signal(signal.SIGINT)
            try:
                status = viewer.wait(10)
            except subprocess.TimeoutExpired:
                viewer.kill()
                fail("edftool view did not end on Ctrl-C")
        if status != 0:
            fail(f"edftool view ended with status {status} on Ctrl-C: {viewer.stderr.read()}")
        view_gapped(edftool, gapped, os.path.join(scratch, "gapped-profile"), os.path.join(artifacts, "view-gapped.png"))
    print(f"browser test of edftool view: passed (screenshot {os.path.join(artifacts, 'view.png')})")


if __name__ == "__main__":
    main()
