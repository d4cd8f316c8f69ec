#!/usr/bin/env python3
"""Opens a player's web page in headless Chromium through its WebDriver and reports, as one JSON
object on stdout, what a person would see: the name, whether each picture loaded, the notes in
order, the friends' links and the name on the first friend's page, the title, and the browser's
console. Saves screenshots at 360 and 1280 px wide. The caller checks the figures."""
import base64
import json
import os
import socket
import subprocess
import sys
import time
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def call(base, method, path, body=None):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=60) as response:
        return json.loads(response.read().decode())["value"]


def main():
    url, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    port = free_port()
    driver = subprocess.Popen(["chromedriver", "--port=%d" % port],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    base = "http://127.0.0.1:%d" % port
    try:
        for _ in range(600):  # until the driver answers; it reports itself ready
            try:
                if call(base, "GET", "/status").get("ready"):
                    break
            except OSError:
                time.sleep(0.05)
        arguments = ["--headless=new", "--disable-gpu", "--window-size=1280,900"]
        if os.geteuid() == 0:
            arguments.append("--no-sandbox")  # Chromium refuses to sandbox as root
        session = call(base, "POST", "/session", {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"args": arguments},
            "goog:loggingPrefs": {"browser": "ALL"}}}})["sessionId"]
        s = "/session/" + session

        def run(script):
            return call(base, "POST", s + "/execute/sync", {"script": script, "args": []})

        call(base, "POST", s + "/url", {"url": url})
        seen = run("""
            const pictures = [...document.images].map(i => ({id: i.id, src: i.getAttribute('src'),
                                                             width: i.naturalWidth, complete: i.complete}));
            return {title: document.title,
                    name: document.getElementById('name').textContent,
                    pictures: pictures,
                    notes: [...document.querySelectorAll('#notes .text')].map(n => n.textContent),
                    writers: [...document.querySelectorAll('#notes .writer')].map(n => n.firstChild.textContent.trim()),
                    friends: [...document.querySelectorAll('#friends a')].map(a => ({href: a.getAttribute('href'),
                                                                                   name: a.textContent}))};""")
        for width in (360, 1280):
            call(base, "POST", s + "/window/rect", {"width": width, "height": 900})
            png = call(base, "GET", s + "/screenshot")
            with open(os.path.join(shots, "player-page-%d.png" % width), "wb") as out:
                out.write(base64.b64decode(png))
        if seen["friends"]:
            call(base, "POST", s + "/url", {"url": url.rsplit("/p/", 1)[0] + seen["friends"][0]["href"]})
            seen["friend_page_name"] = run("return document.getElementById('name').textContent;")
        seen["console"] = call(base, "POST", s + "/se/log", {"type": "browser"})
        call(base, "DELETE", s)
        print(json.dumps(seen, ensure_ascii=False))
    finally:
        driver.terminate()
        driver.wait(timeout=30)


if __name__ == "__main__":
    main()
