#!/usr/bin/env python3
"""Renders every screen of the game offscreen at three phone shapes into docs/, through the JSON driver, and
each screen alone into docs/screens/, the pictures the tests compare the screens' layouts with."""
import json
import os
import shutil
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

    def hold_over(self, item, point, frames=20):
        """Lifts the item and carries it to the screen point with the finger kept down; the held item's name,
        or None (the finger is lifted again) when the touch lifted another item."""
        (sx, sy), (tx, ty) = item["screen"], point
        self.send(cmd="touch", phase="began", x=sx, y=sy)
        held = [i["name"] for i in self.state()["items"] if i["held"]]
        if held != [item["name"]]:
            self.send(cmd="touch", phase="ended", x=sx, y=sy)
            self.step(30)
            return None
        for k in range(1, frames + 1):
            self.send(cmd="touch", phase="moved", x=sx + (tx - sx) * k / frames, y=sy + (ty - sy) * k / frames)
        for _ in range(2):
            self.send(cmd="touch", phase="stationary", x=tx, y=ty)
        return held[0]

    def let_go_away(self, point):
        """Carries the held item back over the pile and lets it go there."""
        self.send(cmd="touch", phase="moved", x=point[0], y=point[1])
        self.send(cmd="touch", phase="ended", x=point[0], y=point[1])
        self.step(60)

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


def closed_trays(g):
    return sum(1 for t in g.state()["trays"] if t["complete"])


def screen_pictures():
    """The unit tests' picture check, told to write its pictures instead of comparing them."""
    tests = os.path.join(ROOT, "build", "tests", "trivane_tests")
    env = dict(os.environ, TRIVANE_WRITE_PICTURES="1")
    subprocess.run([tests, "--gtest_filter=*ScreenPictures*"], env=env, check=True, stdout=subprocess.DEVNULL)
    print("screen pictures done")


def drag_pictures():
    """A held item over a tray that would take it and over one that would knock it back, and the freeze's own
    ring by the clock."""
    out = lambda name: os.path.join(ROOT, "docs", name + ".png")
    g = Game(SHAPES["9x16"], ["--set", "Key_Setting_Tutorial=0", "--set", "Key_Data_Time_Number=3",
                              "--set", "Key_Data_Magnet_Number=0", "--set", "Key_Data_Direction_Number=0",
                              "--ads", "none"])
    g.step(300)
    g.press("Hud_Play/m_Play", 150)
    g.play_some(1)
    s = g.state()
    tray = next(t for t in s["trays"] if t["active"] and t["kind"])
    away = [tray["screen"][0], tray["screen"][1] + 400]
    for name, fits in (("drag-accept", True), ("drag-refuse", False)):
        for item in g.state()["items"]:
            if item["onTray"] or (item["name"] == tray["kind"]) != fits or item["world"][1] > 1.6:
                continue
            if g.hold_over(item, tray["screen"]):
                g.shot(out(name))
                g.let_go_away(away)
                break
    for _ in range(200):
        g.step(30)
        if g.state()["hud"]["boosters"]["freeze"]:
            g.step(20)
            g.press("Hud_Play/m_Btn_Hint_Time", 240)
            g.shot(out("freeze"))
            break
    g.quit()
    print("drag and freeze pictures done")


def assets_with_store_page():
    """A copy of the assets whose settings name a store page, made once."""
    global STORE_ASSETS
    if STORE_ASSETS is None:
        STORE_ASSETS = os.path.join(tempfile.mkdtemp(prefix="trivane-shots-assets-"), "assets")
        shutil.copytree(os.path.join(ROOT, "assets"), STORE_ASSETS)
        path = os.path.join(STORE_ASSETS, "app.json")
        with open(path) as f:
            app = json.load(f)
        app["storePage"] = "https://trivane.invalid/store"
        with open(path, "w") as f:
            json.dump(app, f)
    return STORE_ASSETS


STORE_ASSETS = None


def tour(screen, out, extra=()):
    """Splash to store at one screen size: each screen the player meets, written where out(name) says."""
    extra = list(extra)
    g = Game(screen, extra + ["--ads", "manual"])
    g.step(2)
    g.shot(out("splash"))
    g.send(cmd="ads", event="loaded")
    g.step(60)
    g.shot(out("start"))
    g.press("Hud_Play/m_Play", 150)
    g.play_some(6)
    g.shot(out("play"))
    # The coins of the next tray that closes, on their way to the balance.
    closed = closed_trays(g)
    for _ in range(40):
        g.play_some(1)
        if closed_trays(g) > closed:
            g.step(34)
            g.shot(out("coins"))
            break
    g.press("Hud_Play/m_Btn_Pause", 30)
    g.shot(out("pause"))
    g.press("Popup_Pause/m_Btn_Play", 30)
    g.play_some(60)
    g.step(130)  # the stars have popped in and the coins counted up; the last confetti still falls
    if g.active("Popup_Complete"):
        g.shot(out("complete"))
    g.quit()

    g = Game(screen, extra + ["--set", "Key_Data_Coin_Now=1250", "--set", "Key_Setting_Tutorial=0",
                      "--set", "Key_Data_BG_Active=bg1,bg3"])
    g.step(300)
    g.press("Hud_Play/m_Play", 30)
    g.press("Hud_Play/m_Btn_Shop", 40)
    g.shot(out("store"))
    g.quit()

    g = Game(screen, extra + ["--set", "Key_Setting_Tutorial=0", "--set", "Key_Data_Game_Level=2"])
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
    # The rate prompt comes with a win once the countdown of played levels reaches zero, in a game that has
    # a store page to send the player to (the shipped settings name none yet).
    g = Game(screen, extra + ["--set", "Key_Setting_Tutorial=0", "--set", "Key_Number_Played=1",
                      "--assets", assets_with_store_page()])
    g.step(300)
    g.press("Hud_Play/m_Play", 150)
    g.play_some(80)
    g.step(60)
    if g.active("Popup_Rate"):
        g.shot(out("rate"))
    g.quit()


def motion_pictures():
    """The level-complete popup a third of a second after it opens, with full motion (stars popping, confetti)
    and with reduced motion (a fade, the stars simply there), in docs/motion-full.png and motion-reduced.png."""
    for name, reduced in (("motion-full", "0"), ("motion-reduced", "1")):
        g = Game(SHAPES["9x16"], ["--set", "Key_Setting_Tutorial=0", "--set", "Key_Setting_ReducedMotion=" + reduced])
        g.step(300)
        g.press("Hud_Play/m_Play", 150)
        for _ in range(200):
            if g.active("Popup_Complete"):
                break
            g.play_some(1)
            g.step(5)
        g.step(20)
        g.shot(os.path.join(ROOT, "docs", name + ".png"))
        g.quit()
    print("motion pictures done")


def languages():
    strings = os.path.join(ROOT, "assets", "strings")
    return sorted(f[:-5] for f in os.listdir(strings) if f.endswith(".json"))


def language_pictures():
    """The pause popup over the play screen in every language, one picture each, in docs/languages/."""
    folder = os.path.join(ROOT, "docs", "languages")
    os.makedirs(folder, exist_ok=True)
    for language in languages():
        g = Game(SHAPES["9x16"], ["--set", "Key_Setting_Tutorial=0", "--set", "Key_Setting_Language=" + language])
        g.step(300)
        g.press("Hud_Play/m_Play", 150)
        g.play_some(3)
        g.press("Hud_Play/m_Btn_Pause", 30)
        g.shot(os.path.join(folder, "pause-%s.png" % language))
        g.quit()
    print("language pictures done")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--tour":
        # scripts/screenshots.py --tour de /tmp/de: every screen in one language at 9:16, to look at.
        language, folder = sys.argv[2], sys.argv[3]
        os.makedirs(folder, exist_ok=True)
        tour(SHAPES["9x16"], lambda name: os.path.join(folder, name + ".png"),
             ["--set", "Key_Setting_Language=" + language])
        return
    screen_pictures()
    drag_pictures()
    motion_pictures()
    for shape, screen in SHAPES.items():
        tour(screen, lambda name, shape=shape: os.path.join(ROOT, "docs", "%s-%s.png" % (name, shape)))
        print("screens at", shape, "done")
    language_pictures()


if __name__ == "__main__":
    main()
