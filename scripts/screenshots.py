#!/usr/bin/env python3
"""Renders every screen of the game offscreen at three phone shapes into docs/, through the JSON driver, and
each screen alone into docs/screens/, the pictures the tests compare the screens' layouts with."""
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BINARY = os.path.join(ROOT, "build", "trivane")
SHAPES = {"9x21": "540x1260", "9x16": "540x960", "3x4": "720x960"}


class Game:
    def __init__(self, screen, extra):
        self.data = tempfile.mkdtemp(prefix="trivane-shots-")
        args = [BINARY, "--offscreen", "--drive", "--seed", "4", "--screen", screen, "--data-dir", self.data] + extra
        self.p = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True)

    def send(self, **cmd):
        self.p.stdin.write(json.dumps(cmd) + "\n")
        self.p.stdin.flush()
        return json.loads(self.p.stdout.readline())

    def step(self, n):
        return self.send(cmd="step", frames=n)

    def state(self):
        return self.send(cmd="state")

    def press(self, path, frames):
        """Taps the element at that path, then lets the given frames run."""
        self.send(cmd="press", path=path)
        self.step(frames)

    def shot(self, path):
        answer = self.send(cmd="screenshot", path=path)
        if not answer.get("ok"):
            sys.exit("screenshot failed: " + json.dumps(answer))

    def active(self, key):
        return any(s["key"] == key and s["active"] for s in self.state()["screens"])

    def quit(self):
        self.send(cmd="quit")
        self.p.wait()

    def play_some(self, moves):
        """Drags items to the trays that take them, like the bot does."""
        for _ in range(moves):
            s = self.state()
            if not s["isPlay"]:
                return
            trays = [t for t in s["trays"] if t["active"] and t["open"] and not t["complete"]]
            claimed = {t["kind"] for t in s["trays"] if t["kind"]}
            free = [i for i in s["items"] if not i["onTray"] and i["world"][1] < 1.6
                    and 60 < i["screen"][1] < s.get("screenHeight", 10000)]
            move = None
            for t in trays:
                if t["kind"]:
                    for i in free:
                        if i["name"] == t["kind"] and t["have"] < t["need"]:
                            move = (i, t)
                            break
                if move:
                    break
            if not move:
                empty = [t for t in trays if not t["kind"]]
                for i in free:
                    if empty and i["name"] not in claimed:
                        move = (i, empty[0])
                        break
            if not move:
                self.step(20)
                continue
            item, tray = move
            self.send(cmd="drag", **{"from": item["screen"], "to": tray["screen"], "frames": 8})
            self.step(30)


def screen_pictures():
    """The unit tests' picture check, told to write its pictures instead of comparing them."""
    tests = os.path.join(ROOT, "build", "tests", "trivane_tests")
    env = dict(os.environ, TRIVANE_WRITE_PICTURES="1")
    subprocess.run([tests, "--gtest_filter=*ScreenPictures*"], env=env, check=True, stdout=subprocess.DEVNULL)
    print("screen pictures done")


def main():
    screen_pictures()
    for shape, screen in SHAPES.items():
        out = lambda name: os.path.join(ROOT, "docs", "%s-%s.png" % (name, shape))
        g = Game(screen, ["--ads", "manual"])
        g.step(2)
        g.shot(out("splash"))
        g.send(cmd="ads", event="loaded")
        g.step(60)
        g.shot(out("start"))
        g.press("Hud_Play/m_Play", 150)
        g.play_some(6)
        g.shot(out("play"))
        g.press("Hud_Play/m_Btn_Pause", 30)
        g.shot(out("pause"))
        g.press("Popup_Pause/m_Btn_Play", 30)
        g.play_some(60)
        g.step(60)
        if g.active("Popup_Complete"):
            g.shot(out("complete"))
        g.quit()

        g = Game(screen, ["--set", "Key_Data_Coin_Now=1250", "--set", "Key_Setting_Tutorial=0",
                          "--set", "Key_Data_BG_Active=bg1,bg3"])
        g.step(300)
        g.press("Hud_Play/m_Play", 30)
        g.press("Hud_Play/m_Btn_Shop", 40)
        g.shot(out("store"))
        g.quit()

        g = Game(screen, ["--set", "Key_Setting_Tutorial=0", "--set", "Key_Data_Game_Level=2"])
        g.step(300)
        g.press("Hud_Play/m_Play", 200)
        g.play_some(4)
        g.step(62 * 60)
        if g.active("Popup_TimeOut"):
            g.shot(out("timeout"))
            g.press("Popup_TimeOut/m_Btn_Continue", 60)
            if g.active("Popup_End"):
                g.shot(out("end"))
        g.quit()
        # The rate prompt comes with a win once the countdown of played levels reaches zero.
        g = Game(screen, ["--set", "Key_Setting_Tutorial=0", "--set", "Key_Number_Played=1"])
        g.step(300)
        g.press("Hud_Play/m_Play", 150)
        g.play_some(80)
        g.step(60)
        if g.active("Popup_Rate"):
            g.shot(out("rate"))
        g.quit()
        print("screens at", shape, "done")


if __name__ == "__main__":
    main()
