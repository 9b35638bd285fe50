#!/usr/bin/env python3
"""Writes the game's SVG pictures into assets/pictures/, one file per sprite name.

The sprite table (assets/sprites/placeholders.json) names every sprite and gives its colour and
outline shape; this script draws each name in the house style (assets/pictures/STYLE.md), with
hand-made drawings for the board's pieces, where a player must tell kinds apart by shape.
Run it after changing the table or a drawing here, and commit the SVG files it writes:

    python3 tools/artbake/drawpictures.py
"""
import json
import math
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TABLE = os.path.join(ROOT, "assets", "sprites", "placeholders.json")
OUT = os.path.join(ROOT, "assets", "pictures")

S = 128  # canvas; the bake scales it
OUTLINE = 5  # stroke width on the canvas
RADIUS = 22  # corner radius of boxes
FONT = "DejaVu Sans"

# The six block colours; each has a shape of its own so that colour is never the only cue.
BLOCK = [
    ("red", "#E53935", "circle"),
    ("orange", "#F5891F", "square"),
    ("yellow", "#FADB27", "triangle"),
    ("green", "#2EB350", "diamond"),
    ("blue", "#2F7DEB", "star"),
    ("purple", "#9A4FD6", "hexagon"),
]


# ---------------------------------------------------------------- colour helpers
def rgba(text):
    text = text.lstrip("#")
    r, g, b = int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16)
    a = int(text[6:8], 16) / 255 if len(text) == 8 else 1.0
    return r, g, b, a


def hexof(r, g, b):
    return "#%02X%02X%02X" % tuple(max(0, min(255, int(round(v)))) for v in (r, g, b))


def mix(color, other, t):
    r, g, b, _ = rgba(color)
    r2, g2, b2, _ = rgba(other)
    return hexof(r + (r2 - r) * t, g + (g2 - g) * t, b + (b2 - b) * t)


def lighter(color, t=0.4):
    return mix(color, "#FFFFFF", t)


def darker(color, t=0.45):
    return mix(color, "#000000", t)


def alpha(color):
    return rgba(color)[3]


def solid(color):
    r, g, b, _ = rgba(color)
    return hexof(r, g, b)


def luminance(color):
    r, g, b, _ = rgba(color)
    return (0.299 * r + 0.587 * g + 0.114 * b) / 255


# ---------------------------------------------------------------- shapes (paths on the canvas)
def rounded_rect(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return (f"M{x + r:.1f},{y:.1f} H{x + w - r:.1f} A{r:.1f},{r:.1f} 0 0 1 {x + w:.1f},{y + r:.1f} "
            f"V{y + h - r:.1f} A{r:.1f},{r:.1f} 0 0 1 {x + w - r:.1f},{y + h:.1f} H{x + r:.1f} "
            f"A{r:.1f},{r:.1f} 0 0 1 {x:.1f},{y + h - r:.1f} V{y + r:.1f} A{r:.1f},{r:.1f} 0 0 1 {x + r:.1f},{y:.1f} Z")


def rounded_rect_ccw(x, y, w, h, r):
    """The rounded rect drawn the other way round: it fills together with circle() where they overlap."""
    r = min(r, w / 2, h / 2)
    return (f"M{x + r:.1f},{y:.1f} A{r:.1f},{r:.1f} 0 0 0 {x:.1f},{y + r:.1f} V{y + h - r:.1f} "
            f"A{r:.1f},{r:.1f} 0 0 0 {x + r:.1f},{y + h:.1f} H{x + w - r:.1f} "
            f"A{r:.1f},{r:.1f} 0 0 0 {x + w:.1f},{y + h - r:.1f} V{y + r:.1f} "
            f"A{r:.1f},{r:.1f} 0 0 0 {x + w - r:.1f},{y:.1f} Z")


def polygon(points):
    return "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in points) + " Z"


def regular(n, cx, cy, r, start=-90, inner=None):
    pts = []
    steps = n * 2 if inner else n
    for i in range(steps):
        a = math.radians(start + i * 360 / steps)
        rr = inner if inner and i % 2 else r
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return polygon(pts)


def circle(cx, cy, r):
    return f"M{cx - r:.1f},{cy:.1f} A{r:.1f},{r:.1f} 0 1 0 {cx + r:.1f},{cy:.1f} A{r:.1f},{r:.1f} 0 1 0 {cx - r:.1f},{cy:.1f} Z"


def ellipse(cx, cy, rx, ry):
    return (f"M{cx - rx:.1f},{cy:.1f} A{rx:.1f},{ry:.1f} 0 1 0 {cx + rx:.1f},{cy:.1f} "
            f"A{rx:.1f},{ry:.1f} 0 1 0 {cx - rx:.1f},{cy:.1f} Z")


def rounded_polygon(points, r):
    """A polygon with its corners rounded by r (quadratic joins)."""
    out = []
    n = len(points)
    for i in range(n):
        p0, p1, p2 = points[i - 1], points[i], points[(i + 1) % n]
        d1 = math.dist(p0, p1)
        d2 = math.dist(p1, p2)
        t1 = min(r / d1, 0.5)
        t2 = min(r / d2, 0.5)
        a = (p1[0] + (p0[0] - p1[0]) * t1, p1[1] + (p0[1] - p1[1]) * t1)
        b = (p1[0] + (p2[0] - p1[0]) * t2, p1[1] + (p2[1] - p1[1]) * t2)
        out.append(("L" if out else "M") + f"{a[0]:.1f},{a[1]:.1f} Q{p1[0]:.1f},{p1[1]:.1f} {b[0]:.1f},{b[1]:.1f}")
    return " ".join(out) + " Z"


def star_points(cx, cy, r, inner, n=5):
    pts = []
    for i in range(n * 2):
        a = math.radians(-90 + i * 180 / n)
        rr = inner if i % 2 else r
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def shape_path(shape, m=8):
    """Outline of a table shape filling the canvas less a margin m."""
    lo, hi = m, S - m
    w = hi - lo
    c = S / 2
    if shape == "rounded":
        return rounded_rect(lo, lo, w, w, RADIUS)
    if shape == "square":
        return rounded_rect(lo, lo, w, w, 10)
    if shape in ("circle", "ring"):
        return circle(c, c, w / 2)
    if shape == "triangle":
        return rounded_polygon([(c, lo + 2), (hi, hi - 6), (lo, hi - 6)], 14)
    if shape == "diamond":
        return rounded_polygon([(c, lo), (hi, c), (c, hi), (lo, c)], 12)
    if shape == "star":
        return rounded_polygon(star_points(c, c + 4, w / 2 + 2, w / 4.6), 5)
    if shape == "hexagon":
        return rounded_polygon([(c + w / 2 * math.cos(math.radians(a)), c + w / 2 * math.sin(math.radians(a)))
                                for a in range(-90, 270, 60)], 10)
    if shape == "capsule_h":
        return rounded_rect(lo, c - w * 0.3, w, w * 0.6, w * 0.3)
    if shape == "capsule_v":
        return rounded_rect(c - w * 0.3, lo, w * 0.6, w, w * 0.3)
    if shape == "ellipse":
        return ellipse(c, c + 4, w / 2, w * 0.42)
    if shape == "jar":
        return (rounded_rect(lo + 18, lo, w - 36, 18, 6) + " " +
                rounded_rect(lo + 4, lo + 14, w - 8, w - 14, RADIUS))
    if shape == "dome":
        return (f"M{lo:.1f},{hi - 14:.1f} A{w / 2:.1f},{w / 2 - 8:.1f} 0 0 1 {hi:.1f},{hi - 14:.1f} "
                f"L{hi:.1f},{hi - 4:.1f} L{lo:.1f},{hi - 4:.1f} Z")
    if shape == "arrow":
        return rounded_polygon([(c - 20, lo), (c + 20, lo), (c + 20, c - 4), (hi, c - 4), (c, hi),
                                (lo, c - 4), (c - 20, c - 4)], 6)
    if shape == "cloud":
        # puffs and base all turn the same way, so that their overlaps fill instead of cancelling
        return (circle(c - 26, c + 10, 26) + " " + circle(c + 26, c + 10, 26) + " " + circle(c, c - 12, 32) +
                " " + rounded_rect_ccw(c - 46, c + 4, 92, 32, 16))
    if shape == "can":
        return (ellipse(c, lo + 14, w / 2 - 12, 12) + " " + rounded_rect(lo + 12, lo + 14, w - 24, w - 28, 6) + " " +
                ellipse(c, hi - 14, w / 2 - 12, 12))
    raise ValueError("unknown shape " + shape)


# ---------------------------------------------------------------- drawing primitives
class Svg:
    def __init__(self):
        self.defs = []
        self.body = []
        self.ids = 0
        self.size = (S, S)  # the pixels it is baked at

    def gradient(self, color):
        """Light from the top left: lighter there, darker at the bottom right."""
        self.ids += 1
        gid = f"g{self.ids}"
        self.defs.append(
            f'<linearGradient id="{gid}" x1="0.15" y1="0" x2="0.85" y2="1">'
            f'<stop offset="0" stop-color="{lighter(color, 0.38)}"/>'
            f'<stop offset="0.55" stop-color="{solid(color)}"/>'
            f'<stop offset="1" stop-color="{darker(color, 0.22)}"/></linearGradient>')
        return f"url(#{gid})"

    def add(self, text):
        self.body.append(text)

    def filled(self, d, color, outline=None, width=OUTLINE, flat=False, opacity=None, union=False):
        a = alpha(color) if opacity is None else opacity
        fill = solid(color) if flat else self.gradient(color)
        stroke = ""
        if outline:
            # a shape of overlapping parts is outlined round their union: the fill covers the inner edges
            stroke = (f' stroke="{solid(outline)}" stroke-width="{width * 2 if union else width}"'
                      f' stroke-linejoin="round" stroke-opacity="{max(alpha(outline), 0.0):.2f}"'
                      + (' paint-order="stroke"' if union else ""))
        op = f' fill-opacity="{a:.2f}"' if a < 0.999 else ""
        self.add(f'<path d="{d}" fill="{fill}"{op}{stroke}/>')

    def gloss(self, d_clip, cx=44, cy=36, rx=30, ry=16, opacity=0.35):
        self.ids += 1
        cid = f"c{self.ids}"
        self.defs.append(f'<clipPath id="{cid}"><path d="{d_clip}"/></clipPath>')
        self.add(f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="#FFFFFF" fill-opacity="{opacity}"'
                 f' transform="rotate(-20 {cx} {cy})" clip-path="url(#{cid})"/>')

    def text(self, label, color="#FFFFFF", size=None, y=None, rim=None):
        if size is None:
            size = 60 if len(label) <= 1 else 46 if len(label) == 2 else 34 if len(label) <= 3 else 26
        y = S / 2 + size * 0.36 if y is None else y
        rim = rim or ("#000000" if luminance(color) > 0.55 else "#FFFFFF")
        rim_op = 0.45 if luminance(color) > 0.55 else 0.6
        self.add(f'<text x="{S / 2}" y="{y:.1f}" font-family="{FONT}" font-weight="bold" font-size="{size}"'
                 f' text-anchor="middle" fill="{solid(color)}" stroke="{solid(rim)}" stroke-opacity="{rim_op}"'
                 f' stroke-width="{max(3, size // 10)}" stroke-linejoin="round" paint-order="stroke">'
                 f'{escape(label)}</text>')

    def write(self, path):
        width, height = self.size
        with open(path, "w", encoding="utf-8") as f:
            f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
                    f'viewBox="0 0 {S} {S}" preserveAspectRatio="none">\n')
            if self.defs:
                f.write("<defs>" + "".join(self.defs) + "</defs>\n")
            for line in self.body:
                f.write(line + "\n")
            f.write("</svg>\n")


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


# ---------------------------------------------------------------- emblems (drawn instead of letters)
def emblem(svg, letter, color):
    """Vector drawings of the table's symbol letters; a False return leaves the letter as text."""
    c = S / 2
    ink = solid(color)
    rim = "#000000" if luminance(color) > 0.55 else "#FFFFFF"
    rim_op = 0.35
    stroke = f'stroke="{rim}" stroke-opacity="{rim_op}" stroke-width="4" stroke-linejoin="round" paint-order="stroke"'

    def shape(d):
        svg.add(f'<path d="{d}" fill="{ink}" {stroke}/>')

    def line(d, width=12):
        svg.add(f'<path d="{d}" fill="none" stroke="{rim}" stroke-opacity="{rim_op}" stroke-width="{width + 5}"'
                f' stroke-linecap="round" stroke-linejoin="round"/>')
        svg.add(f'<path d="{d}" fill="none" stroke="{ink}" stroke-width="{width}" stroke-linecap="round"'
                f' stroke-linejoin="round"/>')

    if letter in ("↔", "<", ">", "↕", "↓", "↑", "↗"):
        arrows = {
            "↔": polygon([(28, c), (48, c - 18), (48, c - 7), (80, c - 7), (80, c - 18), (100, c), (80, c + 18),
                          (80, c + 7), (48, c + 7), (48, c + 18)]),
            "↕": polygon([(c, 28), (c + 18, 48), (c + 7, 48), (c + 7, 80), (c + 18, 80), (c, 100), (c - 18, 80),
                          (c - 7, 80), (c - 7, 48), (c - 18, 48)]),
            "↓": polygon([(c - 10, 30), (c + 10, 30), (c + 10, 66), (c + 24, 66), (c, 96), (c - 24, 66), (c - 10, 66)]),
            "↑": polygon([(c - 10, 98), (c + 10, 98), (c + 10, 62), (c + 24, 62), (c, 32), (c - 24, 62), (c - 10, 62)]),
            "<": polygon([(78, 36), (46, c), (78, 92), (86, 82), (64, c), (86, 46)]),
            ">": polygon([(50, 36), (82, c), (50, 92), (42, 82), (64, c), (42, 46)]),
            "↗": polygon([(46, 92), (38, 84), (70, 52), (56, 52), (56, 40), (90, 40), (90, 74), (78, 74), (78, 60)]),
        }
        shape(arrows[letter])
    elif letter == "✓":
        line("M40,66 L56,82 L90,46", 13)
    elif letter in ("✕", "×"):
        line("M44,44 L84,84 M84,44 L44,84", 13)
    elif letter == "+":
        line("M64,38 V90 M38,64 H90", 14)
    elif letter in ("–", "="):
        line("M42,56 H86 M42,74 H86" if letter == "=" else "M42,64 H86", 12)
    elif letter == "≡":
        line("M40,46 H88 M40,64 H88 M40,82 H88", 10)
    elif letter == "♥":
        shape("M64,96 C30,72 30,52 38,44 C48,34 60,38 64,48 C68,38 80,34 90,44 C98,52 98,72 64,96 Z")
    elif letter == "★":
        shape(rounded_polygon(star_points(c, c + 3, 34, 15), 3))
    elif letter in ("▲", "▼", "▶"):
        pts = {"▲": [(c, 36), (94, 88), (34, 88)], "▼": [(c, 92), (94, 40), (34, 40)],
               "▶": [(48, 36), (92, c), (48, 92)]}[letter]
        shape(rounded_polygon(pts, 6))
    elif letter == "$":
        # a coin's face: a rim and a stamped star
        svg.add(f'<circle cx="{c}" cy="{c}" r="30" fill="none" stroke="{ink}" stroke-width="6"/>')
        shape(rounded_polygon(star_points(c, c + 2, 18, 8), 2))
    elif letter == "♪" or letter == "♫":
        shape(ellipse(50, 84, 13, 10) + (" " + ellipse(84, 76, 13, 10) if letter == "♫" else ""))
        line("M62,84 V38" + (" L96,30 V76" if letter == "♫" else " L80,48"), 7)
    elif letter == "⟳":
        line("M88,64 A24,24 0 1 1 78,44", 10)
        shape(polygon([(70, 30), (94, 40), (76, 56)]))
    elif letter == "✂":
        line("M50,40 L80,86 M78,40 L48,86", 8)
        svg.add(f'<circle cx="46" cy="90" r="10" fill="none" stroke="{ink}" stroke-width="7"/>')
        svg.add(f'<circle cx="82" cy="90" r="10" fill="none" stroke="{ink}" stroke-width="7"/>')
    elif letter == "⚒":
        # the punch: a boxing glove
        shape(rounded_rect(40, 36, 48, 44, 20) + " " + rounded_rect(46, 76, 36, 18, 5))
        line("M52,56 Q64,48 76,56", 5)
    elif letter == "∞":
        line("M64,64 C52,46 34,48 34,64 C34,80 52,82 64,64 C76,46 94,48 94,64 C94,80 76,82 64,64 Z", 9)
    elif letter in ("☺", "☹"):
        svg.add(f'<circle cx="50" cy="56" r="6" fill="{ink}"/><circle cx="78" cy="56" r="6" fill="{ink}"/>')
        line("M46,76 Q64,92 82,76" if letter == "☺" else "M46,86 Q64,72 82,86", 6)
    elif letter == "❄":
        line("M64,34 V94 M38,49 L90,79 M38,79 L90,49", 6)
    elif letter == "◷":
        svg.add(f'<circle cx="{c}" cy="{c}" r="30" fill="none" stroke="{ink}" stroke-width="6"/>')
        line("M64,64 V44 M64,64 H78", 6)
    elif letter == "?":
        svg.text("?", color, 64)
    else:
        return False
    return True


# ---------------------------------------------------------------- generic picture of a table look
SLICE_BORDER = 34  # pixels of the canvas kept whole at each corner of a nine-slice picture
CAPSULE_BORDER = 62  # a capsule keeps its round ends whole


def sliced(look):
    """Plain boxes (panels, frames, rows, plates) stretch to any size by nine slices."""
    return look["shape"] in ("rounded", "square", "capsule_h") and not look.get("letter") and not look.get("inner")


def panel(look):
    svg = Svg()
    fill = look["fill"]
    outline = look.get("outline")
    # a capsule fills the canvas: its round ends are the corner slices
    radius = {"rounded": RADIUS, "square": 10, "capsule_h": 58}[look["shape"]]
    d = rounded_rect(4, 4, S - 8, S - 8, radius)
    if alpha(fill) > 0.05:
        svg.ids += 1
        gid = f"g{svg.ids}"
        # lit from above: a vertical fall-off keeps its look when the middle slices stretch
        svg.defs.append(f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
                        f'<stop offset="0" stop-color="{lighter(fill, 0.22)}"/>'
                        f'<stop offset="0.3" stop-color="{solid(fill)}"/>'
                        f'<stop offset="1" stop-color="{darker(fill, 0.18)}"/></linearGradient>')
        op = f' fill-opacity="{alpha(fill):.2f}"' if alpha(fill) < 0.999 else ""
        svg.add(f'<path d="{d}" fill="url(#{gid})"{op}/>')
    if outline:
        svg.add(f'<path d="{rounded_rect(6, 6, S - 12, S - 12, radius - 2)}" fill="none" stroke="{solid(outline)}"'
                f' stroke-width="{OUTLINE}" stroke-opacity="{alpha(outline):.2f}"/>')
    if alpha(fill) > 0.5:
        svg.add(f'<path d="M{radius + 6},13 H{S - radius - 6}" stroke="#FFFFFF" stroke-opacity="0.28"'
                ' stroke-width="4" stroke-linecap="round"/>')
    return svg


def shade(look):
    """A dim layer: one flat colour to every edge, so stretched over the screen, or laid side by side
    around a hole, it shows neither margins nor seams."""
    svg = Svg()
    fill = look["fill"]
    svg.add(f'<rect width="{S}" height="{S}" fill="{solid(fill)}" fill-opacity="{alpha(fill):.2f}"/>')
    return svg


# The map's pages, bottom and top colour: each page's top is the next one's bottom, so they meet without a seam.
MAP_PAGES = [("#74BE6E", "#86CB80"), ("#86CB80", "#92D48C"), ("#E2C77E", "#EDD596"), ("#EDD596", "#F3DFA8")]


def page(bottom, top, height=S):
    """A full-bleed picture: a vertical fall-off to every edge and no rim, so stretched over the screen
    (or past it) it shows no margin. A tall page is baked tall, so that its fall-off shows no bands."""
    svg = Svg()
    svg.size = (S, height)
    svg.ids += 1
    gid = f"g{svg.ids}"
    svg.defs.append(f'<linearGradient id="{gid}" x1="0" y1="1" x2="0" y2="0"><stop offset="0" stop-color="{bottom}"/>'
                    f'<stop offset="1" stop-color="{top}"/></linearGradient>')
    svg.add(f'<rect x="0" y="0" width="{S}" height="{S}" fill="url(#{gid})"/>')
    return svg


def generic(look, name):
    if look["shape"] == "shade":
        return shade(look)
    if sliced(look):
        return panel(look)
    svg = Svg()
    shape = look["shape"]
    fill = look["fill"]
    outline = look.get("outline")
    d = shape_path(shape)
    if shape == "ring":
        svg.add(f'<circle cx="{S / 2}" cy="{S / 2}" r="48" fill="none" stroke="{solid(fill)}" stroke-width="14"'
                f' stroke-opacity="{alpha(fill):.2f}"/>')
        if outline:
            svg.add(f'<circle cx="{S / 2}" cy="{S / 2}" r="56" fill="none" stroke="{solid(outline)}" stroke-width="3"'
                    f' stroke-opacity="{alpha(outline):.2f}"/>')
    else:
        # a soft shade under the shape, then the lit body, its outline and a gloss
        if alpha(fill) > 0.5 and shape not in ("square",) or shape == "square" and alpha(fill) > 0.5 and outline:
            svg.add(f'<path d="{d}" fill="#000000" fill-opacity="0.18" transform="translate(0 4)"/>')
        svg.filled(d, fill, outline or darker(fill, 0.5) if alpha(fill) > 0.05 else outline, union=shape == "cloud")
        if alpha(fill) > 0.5:
            svg.gloss(d)
    if look.get("inner"):
        col, inner_shape = look["inner"]
        svg.filled(shape_path(inner_shape, 38), col, darker(col, 0.5), 3)
    letter = look.get("letter")
    if letter:
        ink = look.get("letter_color", "#FFFFFF")
        if not emblem(svg, letter, ink):
            svg.text(letter, ink)
    return svg


# ---------------------------------------------------------------- the board's pieces
def block_body(svg, color, shape, margin=10):
    d = shape_path(shape, margin)
    svg.add(f'<path d="{d}" fill="#000000" fill-opacity="0.22" transform="translate(0 4)"/>')
    svg.filled(d, color, darker(color, 0.5))
    # a second, inner facet makes the block read as a cut gem
    svg.add(f'<path d="{shape_path(shape, margin + 18)}" fill="{lighter(color, 0.18)}" fill-opacity="0.55"/>')
    svg.gloss(d, opacity=0.45)


def hint_badge(svg, hint):
    """The small mark on a block that a tap here makes a rocket, a TNT or a UFO."""
    if hint == 0:
        return
    svg.add('<circle cx="96" cy="96" r="22" fill="#FFFFFF" stroke="#22283A" stroke-width="4"/>')
    if hint == 1:
        svg.add('<path d="M80,96 L88,88 L104,88 Q112,96 104,104 L88,104 Z" fill="#D0342C"/>')
        svg.add('<path d="M84,90 L78,84 M84,102 L78,108" stroke="#D0342C" stroke-width="4" stroke-linecap="round"/>')
    elif hint == 2:
        svg.add('<rect x="84" y="88" width="24" height="18" rx="3" fill="#D0342C"/>'
                '<path d="M96,88 Q96,80 102,78" fill="none" stroke="#34343A" stroke-width="3"/>'
                '<circle cx="103" cy="77" r="3" fill="#FFD23F"/>')
    elif hint == 3:
        svg.add('<ellipse cx="96" cy="99" rx="15" ry="6" fill="#7D8A94"/>'
                '<path d="M86,97 A10,10 0 0 1 106,97 Z" fill="#7FD3F0"/>')


def rocket(vertical):
    svg = Svg()
    g = "rotate(90 64 64)" if vertical else ""
    body = ("M18,64 Q30,40 58,42 L92,42 Q114,50 118,64 Q114,78 92,86 L58,86 Q30,88 18,64 Z")
    svg.add(f'<g transform="{g}">')
    svg.add('<path d="M40,42 L22,22 L52,38 Z M40,86 L22,106 L52,90 Z" fill="#D0342C" stroke="#6E1410" stroke-width="4"'
            ' stroke-linejoin="round"/>')
    svg.filled(body, "#F2F2F7", "#6E1410")
    svg.add('<path d="M92,42 Q114,50 118,64 Q114,78 92,86 Z" fill="#D0342C" stroke="#6E1410" stroke-width="4"'
            ' stroke-linejoin="round"/>')
    svg.add('<circle cx="70" cy="64" r="11" fill="#7FD3F0" stroke="#2F3B5C" stroke-width="4"/>')
    svg.add('<path d="M18,64 L4,54 L8,64 L4,74 Z" fill="#FFD23F" stroke="#F5891F" stroke-width="3"/>')
    svg.add('</g>')
    return svg


def tnt():
    svg = Svg()
    svg.add('<path d="M30,40 H98 V112 H30 Z" fill="#000" fill-opacity="0.2" transform="translate(0 4)"/>')
    for x in (30, 53, 76):
        svg.filled(rounded_rect(x, 38, 22, 74, 8), "#D0342C", "#5E1410", 4)
    svg.filled(rounded_rect(26, 62, 76, 22, 4), "#34343A", "#16161A", 4)
    svg.text("TNT", "#FFD23F", 18, 79)
    svg.add('<path d="M64,38 Q64,22 80,18" fill="none" stroke="#34343A" stroke-width="5" stroke-linecap="round"/>')
    svg.add(rf'<path d="{regular(8, 84, 16, 12, inner=5)}" fill="#FFD23F" stroke="#F5891F" stroke-width="2"/>')
    return svg


def ufo(color):
    svg = Svg()
    svg.add('<ellipse cx="64" cy="92" rx="50" ry="14" fill="#000" fill-opacity="0.2"/>')
    dome = "M34,66 A30,32 0 0 1 94,66 Z"
    svg.filled(dome, "#BDEBFA", "#2F7DEB", 4, opacity=0.85)
    svg.gloss(dome, 50, 46, 12, 8, 0.6)
    saucer = ellipse(64, 76, 54, 18)
    svg.filled(saucer, "#B9C3CD", "#3E4854")
    for x in (30, 64, 98):
        svg.add(f'<circle cx="{x}" cy="{80 if x != 64 else 84}" r="6" fill="#FFD23F" stroke="#8A5A12" stroke-width="2"/>')
    if color is None:
        svg.text("?", "#FFFFFF", 34, 68)
    else:
        name, col, shape = color
        svg.filled(shape_path(shape, 48).replace("", ""), col, darker(col, 0.5), 3)
    return svg


def jam(color):
    svg = Svg()
    jar = rounded_rect(24, 30, 80, 86, 22)
    svg.add(f'<path d="{jar}" fill="#000" fill-opacity="0.2" transform="translate(0 4)"/>')
    svg.filled(jar, "#E3EEF4", "#5C6A74", opacity=0.9)
    name, col, shape = color
    svg.filled(rounded_rect(30, 58, 68, 52, 16), col, darker(col, 0.45), 3)
    # the colour's own mark on the label so jam matches its block by shape too
    svg.filled(shape_path(shape, 44).replace("", ""), "#FFFFFF", darker(col, 0.5), 3, flat=True)
    svg.add('<g transform="translate(0 22) scale(1 0.82)"></g>')
    svg.filled(rounded_rect(32, 14, 64, 20, 6), "#C0392B", "#5E1410", 4)
    svg.gloss(jar, 42, 50, 8, 22, 0.5)
    return svg


def salt():
    svg = Svg()
    body = rounded_rect(30, 40, 68, 76, 18)
    svg.add(f'<path d="{body}" fill="#000" fill-opacity="0.2" transform="translate(0 4)"/>')
    svg.filled(body, "#FFFFFF", "#6C747C")
    svg.filled("M34,44 Q34,16 64,14 Q94,16 94,44 Z", "#B8C4D6", "#6C747C")
    for x, y in ((52, 26), (64, 22), (76, 26), (58, 34), (70, 34)):
        svg.add(f'<circle cx="{x}" cy="{y}" r="3" fill="#4E5864"/>')
    for x, y in ((48, 70), (64, 84), (80, 72), (56, 98), (76, 100)):
        svg.add(f'<rect x="{x - 4}" y="{y - 4}" width="8" height="8" rx="1" fill="#D0DAE4" transform="rotate(45 {x} {y})"/>')
    svg.gloss(body, 44, 60, 7, 20, 0.5)
    return svg


def popcorn(layers):
    """Popcorn: one puff per remaining layer, so the stages read without a number."""
    svg = Svg()
    bucket = polygon([(30, 62), (98, 62), (90, 118), (38, 118)])
    puffs = [(64, 46, 20), (44, 54, 16), (84, 54, 16), (54, 34, 14), (76, 34, 14), (64, 22, 12)]
    shown = {1: 1, 2: 3, 3: 5, 4: 6}.get(layers, 3)
    for x, y, r in puffs[:shown]:
        svg.filled(circle(x, y, r), "#FFF6D0", "#C9A23A", 3)
    svg.add(f'<path d="{bucket}" fill="#000" fill-opacity="0.2" transform="translate(0 4)"/>')
    svg.filled(bucket, "#E53935", "#6E1410")
    for x in (46, 64, 82):
        svg.add(f'<path d="M{x - 4},64 L{x - 2},116 L{x + 4},116 L{x + 4},64 Z" fill="#FFFFFF" fill-opacity="0.85"/>')
    return svg


def chocolate(layers, color=None):
    """A bar of squares; each layer lost takes a bite, and a coloured bar wears its colour's mark."""
    svg = Svg()
    bar = rounded_rect(12, 12, 104, 104, 12)
    svg.add(f'<path d="{bar}" fill="#000" fill-opacity="0.25" transform="translate(0 4)"/>')
    svg.filled(bar, "#6E4028", "#2E150A")
    cells = [(x, y) for y in range(3) for x in range(3)]
    for x, y in cells:
        svg.filled(rounded_rect(20 + x * 30, 20 + y * 30, 26, 26, 5), "#8A5234", "#4A2616", 2)
    bites = max(0, 5 - layers)
    for i in range(bites):
        cx, cy = [(112, 16), (16, 112), (112, 112), (16, 16)][i % 4]
        svg.add(f'<circle cx="{cx}" cy="{cy}" r="{16 + 4 * (i // 4)}" fill="#000000" fill-opacity="1"'
                ' style="mix-blend-mode:normal" class="bite"/>')
    if bites:
        # cut the bites out: draw them in the background colour's absence with a mask
        svg.body = [b for b in svg.body if 'class="bite"' not in b]
        svg.ids += 1
        mid = f"m{svg.ids}"
        holes = "".join(f'<circle cx="{cx}" cy="{cy}" r="18" fill="#000"/>'
                        for cx, cy in [(112, 16), (16, 112), (112, 112), (16, 16)][:bites])
        svg.defs.append(f'<mask id="{mid}"><rect width="128" height="128" fill="#FFF"/>{holes}</mask>')
        svg.body.insert(0, f'<g mask="url(#{mid})">')
        svg.add("</g>")
    if color:
        name, col, shape = color
        svg.filled(rounded_rect(8, 52, 112, 24, 6), col, darker(col, 0.5), 3)
        svg.filled(shape_path(shape, 40), col, "#FFFFFF", 4)
    svg.text(str(layers), "#FFFFFF", 22, 118) if layers > 1 else None
    return svg


def chocolate_glint():
    """The glint that runs over a chocolate bar at rest; the bar itself shows through."""
    svg = Svg()
    svg.add('<path d="M20,60 L60,20 L76,20 L20,76 Z M40,92 L92,40 L100,48 L48,100 Z" fill="#FFFFFF"'
            ' fill-opacity="0.35"/>')
    return svg


def toaster(goal):
    svg = Svg()
    body = rounded_rect(14, 40, 100, 74, 24)
    svg.add(f'<path d="{body}" fill="#000" fill-opacity="0.2" transform="translate(0 4)"/>')
    svg.filled("M34,46 V24 Q34,16 44,16 H84 Q94,16 94,24 V46 Z", "#E8C07A", "#8A5A12")
    svg.add('<path d="M40,28 H88" stroke="#C9954A" stroke-width="3"/>')
    svg.filled(body, "#B9C3CD", "#3E4854")
    svg.add('<rect x="30" y="48" width="68" height="8" rx="4" fill="#34343A"/>')
    svg.add('<rect x="100" y="62" width="12" height="20" rx="3" fill="#E53935" stroke="#5E1410" stroke-width="3"/>')
    svg.gloss(body, 40, 64, 20, 10, 0.45)
    return svg


def bring_down(big):
    svg = Svg()
    # an acorn-like treasure that must reach the bottom row; the arrow says so
    svg.add('<ellipse cx="64" cy="112" rx="40" ry="8" fill="#000" fill-opacity="0.2"/>')
    nut = "M30,56 Q30,108 64,114 Q98,108 98,56 Z"
    svg.filled(nut, "#E0B040", "#7A5A10")
    svg.filled("M22,58 Q22,30 64,28 Q106,30 106,58 Z", "#8A5A12", "#4A300A")
    svg.add('<path d="M64,28 Q66,16 74,12" fill="none" stroke="#4A300A" stroke-width="6" stroke-linecap="round"/>')
    svg.add('<path d="M64,64 V94 M52,84 L64,96 L76,84" fill="none" stroke="#FFFFFF" stroke-width="7"'
            ' stroke-linecap="round" stroke-linejoin="round"/>')
    if big:
        svg.add('<circle cx="100" cy="100" r="16" fill="#2F7DEB" stroke="#FFFFFF" stroke-width="3"/>')
        svg.text("2", "#FFFFFF", 20, 107)
        svg.body[-1] = svg.body[-1].replace(f'x="{S / 2}"', 'x="100"')
    return svg


def bubble():
    svg = Svg()
    svg.add('<circle cx="64" cy="64" r="56" fill="#9FD8FF" fill-opacity="0.35" stroke="#FFFFFF" stroke-width="5"'
            ' stroke-opacity="0.9"/>')
    svg.add('<path d="M30,52 A36,36 0 0 1 58,26" fill="none" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round"'
            ' stroke-opacity="0.85"/>')
    svg.add('<circle cx="92" cy="92" r="6" fill="#FFFFFF" fill-opacity="0.7"/>')
    return svg


def ice():
    svg = Svg()
    box = rounded_rect(6, 6, 116, 116, 16)
    svg.add(f'<path d="{box}" fill="#CFEFFF" fill-opacity="0.62" stroke="#FFFFFF" stroke-width="5"/>')
    svg.add('<path d="M14,40 L40,14 M14,70 L70,14 M88,114 L114,88" stroke="#FFFFFF" stroke-width="5"'
            ' stroke-linecap="round" stroke-opacity="0.8"/>')
    svg.add('<path d="M64,64 L82,52 M64,64 L70,86 M64,64 L44,70" stroke="#5A8FB0" stroke-width="3"'
            ' stroke-linecap="round" stroke-opacity="0.8"/>')
    return svg


def jelly(goal):
    svg = Svg()
    d = "M10,30 Q10,10 30,10 H98 Q118,10 118,30 V98 Q118,118 98,118 H30 Q10,118 10,98 Z"
    svg.add(f'<path d="{d}" fill="#FF8FC8" fill-opacity="{0.9 if goal else 0.56}" stroke="#D04C96" stroke-width="5"/>')
    svg.add('<path d="M22,40 Q24,22 42,22" fill="none" stroke="#FFFFFF" stroke-width="7" stroke-linecap="round"'
            ' stroke-opacity="0.7"/>')
    for x, y in ((86, 40), (40, 88), (92, 92)):
        svg.add(f'<circle cx="{x}" cy="{y}" r="5" fill="#FFFFFF" fill-opacity="0.45"/>')
    return svg


def can():
    svg = Svg()
    body = rounded_rect(26, 18, 76, 96, 8)
    svg.add(f'<path d="{body}" fill="#000" fill-opacity="0.2" transform="translate(0 4)"/>')
    svg.filled(body, "#8FA9BF", "#2E4558")
    svg.filled(rounded_rect(26, 46, 76, 40, 2), "#E53935", "#5E1410", 3)
    svg.add('<path d="M46,66 H82" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round"/>')
    for y in (24, 108):
        svg.add(f'<path d="M28,{y} H100" stroke="#2E4558" stroke-width="3"/>')
    svg.add('<path d="M52,12 Q64,4 76,12" fill="none" stroke="#6C747C" stroke-width="5" stroke-linecap="round"/>')
    svg.gloss(body, 40, 60, 7, 30, 0.45)
    return svg


def dome_plate(level):
    svg = Svg()
    svg.add('<ellipse cx="64" cy="104" rx="56" ry="12" fill="#000" fill-opacity="0.2"/>')
    svg.filled(ellipse(64, 100, 56, 12), "#F2F2F7", "#6C747C")
    dome = "M18,98 A46,56 0 0 1 110,98 Z"
    svg.filled(dome, "#CDD2D8", "#4E5864")
    svg.add('<circle cx="64" cy="38" r="8" fill="#8C96A0" stroke="#4E5864" stroke-width="3"/>')
    svg.gloss(dome, 44, 62, 10, 22, 0.55)
    if level == 2:
        svg.add('<path d="M30,96 L50,70 L60,80 L74,58" fill="none" stroke="#4E5864" stroke-width="4"'
                ' stroke-linejoin="round"/>')
    return svg


def pumpkin(hits=None):
    svg = Svg()
    svg.add('<ellipse cx="64" cy="112" rx="48" ry="8" fill="#000" fill-opacity="0.2"/>')
    for cx, rx in ((40, 28), (88, 28), (64, 30)):
        svg.filled(ellipse(cx, 70, rx, 42), "#E06A22", "#5E2A08", 4)
    svg.add('<path d="M64,30 Q62,16 72,10" fill="none" stroke="#2E7D32" stroke-width="8" stroke-linecap="round"/>')
    svg.add('<path d="M70,22 Q90,10 96,26" fill="#2EB350" stroke="#1B5E20" stroke-width="3"/>')
    if hits is not None:
        # a face that cracks with each hit taken: 3 untouched, 1 nearly gone
        svg.add('<path d="M44,62 L54,52 L60,64 Z M84,62 L74,52 L68,64 Z" fill="#3A1A04"/>')
        svg.add('<path d="M42,82 Q64,98 86,82 L80,90 L72,84 L64,92 L56,84 L48,90 Z" fill="#3A1A04"/>')
        for i in range(max(0, 3 - hits)):
            x = [30, 98, 64][i]
            svg.add(f'<path d="M{x},40 L{x + 6},56 L{x - 4},66 L{x + 4},80" fill="none" stroke="#3A1A04"'
                    ' stroke-width="3" stroke-linejoin="round"/>')
        svg.text(str(hits), "#FFFFFF", 22, 120) if hits > 0 else None
    return svg


def background_tile():
    svg = Svg()
    svg.add(f'<path d="{rounded_rect(3, 3, 122, 122, 12)}" fill="#1E2A4D" fill-opacity="0.82" stroke="#3A4870"'
            ' stroke-width="3"/>')
    return svg


def burst(color, shape):
    """A pop's flash: shards flying out of a glow, in the colour (and shape) of what popped."""
    svg = Svg()
    svg.ids += 1
    gid = f"r{svg.ids}"
    svg.defs.append(f'<radialGradient id="{gid}"><stop offset="0" stop-color="#FFFFFF" stop-opacity="0.95"/>'
                    f'<stop offset="0.45" stop-color="{solid(color)}" stop-opacity="0.6"/>'
                    f'<stop offset="1" stop-color="{solid(color)}" stop-opacity="0"/></radialGradient>')
    if shape == "capsule_h":
        # a line special's trail: bright along the line
        svg.add(f'<rect x="0" y="44" width="128" height="40" rx="20" fill="url(#{gid})"/>')
        svg.add('<rect x="0" y="58" width="128" height="12" rx="6" fill="#FFFFFF" fill-opacity="0.9"/>')
        return svg
    svg.add(f'<circle cx="64" cy="64" r="60" fill="url(#{gid})"/>')
    if shape == "ring":
        svg.add(f'<circle cx="64" cy="64" r="44" fill="none" stroke="{solid(color)}" stroke-width="8"/>')
        return svg
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        x, y = 64 + 44 * math.cos(a), 64 + 44 * math.sin(a)
        svg.filled(regular(4, x, y, 9, i * 45), color, darker(color, 0.4), 2, flat=True)
    return svg


def board_picture(name):
    """The hand-drawn pieces of the board by table name; None for any other name."""
    m = re.fullmatch(r"([A-Za-z0-9]+)_(\d+)", name)
    if name.startswith("FX_") and not name.startswith("FX_LvClear"):
        return None
    if not m:
        return {"BackgroundTile": background_tile, "BringDown": lambda: bring_down(False),
                "BringDown2x2": lambda: bring_down(True), "Can": can, "CanShowcase": can,
                "ChocolateBlock_fxIdle": chocolate_glint}.get(name, lambda: None)()
    table, i = m.group(1), int(m.group(2))
    if table == "GenericBlock" and i == 24:
        # a block of any colour: the six colours' shapes on one tile
        svg = Svg()
        svg.filled(shape_path("rounded", 10), "#F2F2F7", "#6F86C4")
        for k, (_, col, shape) in enumerate(BLOCK):
            x, y = 38 + (k % 3) * 26, 50 + (k // 3) * 30
            svg.add(f'<g transform="translate({x - 64 * 0.2:.1f} {y - 64 * 0.2:.1f}) scale(0.2)">')
            svg.filled(shape_path(shape, 0), col, darker(col, 0.5), 12, flat=True)
            svg.add("</g>")
        return svg
    if table == "GenericBlock" and i < 24:
        svg = Svg()
        _, col, shape = BLOCK[i // 4]
        block_body(svg, col, shape)
        hint_badge(svg, i % 4)
        return svg
    if table == "UFOBlock":
        return ufo(BLOCK[i] if i < 6 else None)
    if table == "TNTBlock":
        return tnt()
    if table == "RocketBlock":
        return rocket(i == 1)
    if table == "SaltJamBlock":
        return salt() if i == 6 else jam(BLOCK[i] if i < 6 else BLOCK[3])
    if table == "PopcornBlock":
        return popcorn(i + 1 if i < 4 else 4)
    if table == "ChocolateBlock":
        if i <= 4:
            return chocolate(i + 1)
        if i == 35:
            return chocolate(5, BLOCK[0])
        colour, layers = divmod(i - 5, 5)
        return chocolate(layers + 1, BLOCK[colour])
    if table == "ToasterBlock":
        return toaster(i == 1)
    if table == "BringDownBlock":
        return bring_down(False)
    if table == "BringDown2x2Block":
        return bring_down(True)
    if table == "BubbleBlock":
        return bubble()
    if table == "IceCubeBlock":
        return ice()
    if table == "JellyBlock":
        return jelly(True)
    if table == "CanBlock":
        return can()
    if table == "DomePlateBlock":
        return dome_plate(i)
    if table == "PumpkinBlock":
        return pumpkin()
    if table == "Pumpkin2x2Block":
        return pumpkin(i + 1 if i < 3 else 3)
    return None


# ---------------------------------------------------------------- lobby, rewards, people
def icon(draw):
    """A feature's emblem, drawn with no plate: the round lobby button is its plate."""
    def make():
        svg = Svg()
        draw(svg)
        return svg
    return make


def chest(svg, lid_open=False, gold=True):
    wood, band = ("#A0642A", "#F2C94C") if gold else ("#7D8A94", "#E3EEF4")
    box = rounded_rect(16, 58, 96, 56, 10)
    svg.add(f'<path d="{box}" fill="#000" fill-opacity="0.2" transform="translate(0 4)"/>')
    svg.filled(box, wood, darker(wood, 0.55))
    if lid_open:
        svg.add('<ellipse cx="64" cy="58" rx="46" ry="12" fill="#FFF3A0"/>')
        svg.filled("M16,58 L24,20 H104 L112,58 Z", wood, darker(wood, 0.55))
        for x, y in ((48, 50), (64, 46), (80, 50)):
            svg.filled(circle(x, y, 9), "#FADB27", "#A77B0A", 3)
    else:
        svg.filled("M16,60 Q16,26 64,24 Q112,26 112,60 Z", lighter(wood, 0.1), darker(wood, 0.55))
    svg.add(f'<path d="M16,60 H112" stroke="{band}" stroke-width="8"/>')
    svg.add(f'<path d="M40,{30 if not lid_open else 22} V112 M88,{30 if not lid_open else 22} V112" stroke="{band}"'
            ' stroke-width="7"/>')
    svg.filled(rounded_rect(54, 52, 20, 22, 4), band, darker(band, 0.5), 3)


def present(svg, paper="#E53935", ribbon="#F2C94C"):
    """A wrapped gift: a box and its lid in coloured paper, tied with a ribbon and a bow on top."""
    edge, knot = darker(paper, 0.5), darker(ribbon, 0.5)
    box = rounded_rect(22, 58, 84, 58, 10)
    svg.add(f'<path d="{box}" fill="#000" fill-opacity="0.2" transform="translate(0 4)"/>')
    svg.filled(box, paper, edge)
    svg.filled(rounded_rect(14, 40, 100, 24, 10), lighter(paper, 0.1), edge)
    svg.add(f'<path d="M64,42 V114" stroke="{ribbon}" stroke-width="14"/>')
    for loop in ("M62,40 C44,14 24,26 40,38 Z", "M66,40 C84,14 104,26 88,38 Z"):
        svg.filled(loop, ribbon, knot, 4)
    svg.filled(rounded_rect(54, 32, 20, 14, 5), ribbon, knot, 4)
    svg.gloss(box, 40, 74, 14, 8, 0.35)


def capsule(svg, top, bottom="#F2F2F7"):
    svg.add('<ellipse cx="64" cy="114" rx="36" ry="6" fill="#000" fill-opacity="0.2"/>')
    svg.filled("M18,64 A46,46 0 0 1 110,64 Z", top, darker(top, 0.5))
    svg.filled("M18,64 A46,46 0 0 0 110,64 Z", bottom, darker(bottom, 0.5))
    svg.add(f'<path d="M18,64 H110" stroke="{darker(top, 0.5)}" stroke-width="5"/>')
    svg.gloss(circle(64, 64, 46), 46, 40, 16, 9, 0.55)


def face(svg, skin, hair, cx=64, cy=68, r=40, mood=1):
    svg.filled(circle(cx, cy, r), skin, darker(skin, 0.45))
    svg.add(f'<path d="M{cx - r},{cy - 4} Q{cx - r + 4},{cy - r - 6} {cx},{cy - r} Q{cx + r - 4},{cy - r - 6} '
            f'{cx + r},{cy - 4} Q{cx + 10},{cy - r + 16} {cx - r},{cy - 4} Z" fill="{hair}"/>')
    svg.add(f'<circle cx="{cx - 14}" cy="{cy + 2}" r="5" fill="#22283A"/><circle cx="{cx + 14}" cy="{cy + 2}" r="5"'
            ' fill="#22283A"/>')
    mouth = f"M{cx - 14},{cy + 18} Q{cx},{cy + 30} {cx + 14},{cy + 18}" if mood > 0 else \
        f"M{cx - 14},{cy + 26} Q{cx},{cy + 14} {cx + 14},{cy + 26}"
    svg.add(f'<path d="{mouth}" fill="none" stroke="#22283A" stroke-width="5" stroke-linecap="round"/>')


def mascot(svg, costume=None):
    """The bunny mascot; a costume puts its piece on top."""
    for x in (44, 84):
        svg.filled(rounded_rect(x - 11, 6, 22, 54, 11), "#F2F2F7", "#B07090", 4)
        svg.add(f'<rect x="{x - 5}" y="14" width="10" height="38" rx="5" fill="#F7C6DA"/>')
    svg.filled(ellipse(64, 80, 44, 40), "#F2F2F7", "#B07090")
    svg.add('<circle cx="48" cy="76" r="5" fill="#22283A"/><circle cx="80" cy="76" r="5" fill="#22283A"/>')
    svg.add('<ellipse cx="64" cy="88" rx="6" ry="4" fill="#F29AC4"/>'
            '<path d="M56,96 Q64,102 72,96" fill="none" stroke="#22283A" stroke-width="4" stroke-linecap="round"/>')
    if costume is not None:
        COSTUMES[costume % len(COSTUMES)](svg)


def _hat(svg):
    svg.filled("M30,44 L64,2 L98,44 Z", "#9A4FD6", "#4A2470")
    svg.add('<circle cx="64" cy="4" r="7" fill="#FADB27"/>')


def _crown(svg):
    svg.filled("M30,46 L34,14 L50,30 L64,8 L78,30 L94,14 L98,46 Z", "#FFD54A", "#A77B0A")


def _flower(svg):
    for a in range(0, 360, 72):
        x = 92 + 12 * math.cos(math.radians(a))
        y = 44 + 12 * math.sin(math.radians(a))
        svg.filled(circle(x, y, 9), "#F29AC4", "#B03A5B", 3)
    svg.add('<circle cx="92" cy="44" r="7" fill="#FADB27"/>')


def _glasses(svg):
    svg.add('<circle cx="48" cy="76" r="12" fill="#2F7DEB" fill-opacity="0.35" stroke="#22283A" stroke-width="4"/>'
            '<circle cx="80" cy="76" r="12" fill="#2F7DEB" fill-opacity="0.35" stroke="#22283A" stroke-width="4"/>'
            '<path d="M60,76 H68" stroke="#22283A" stroke-width="4"/>')


def _bow(svg):
    svg.filled("M64,112 L38,100 L38,124 Z M64,112 L90,100 L90,124 Z", "#E53935", "#6E1410", 3)
    svg.add('<circle cx="64" cy="112" r="7" fill="#C0392B"/>')


def _cap(svg):
    svg.filled("M28,46 Q30,14 64,14 Q98,14 100,46 Z", "#2F7DEB", "#143E7A")
    svg.filled(rounded_rect(64, 38, 52, 12, 6), "#2F7DEB", "#143E7A", 3)


COSTUMES = [_hat, _crown, _flower, _glasses, _bow, _cap]


def costume_icon(k):
    def make():
        svg = Svg()
        svg.filled(circle(64, 64, 58), "#F7C6DA", "#9A4FD6")
        svg.add('<g transform="translate(64 74) scale(1.5) translate(-64 -40)">')
        COSTUMES[k](svg)
        svg.add('</g>')
        return svg
    return make


def portrait(k):
    skins = ["#FFE0B8", "#F1C27D", "#C68642", "#8D5524", "#FFDBAC", "#E0AC69"]
    hairs = ["#3A1F12", "#F2C94C", "#22283A", "#B03A5B", "#6E4028", "#9A4FD6"]
    backs = ["#6FA8DC", "#7BC96F", "#F29AC4", "#F5891F", "#9A4FD6", "#2EB350"]

    def make():
        svg = Svg()
        d = rounded_rect(4, 4, 120, 120, RADIUS)
        svg.filled(d, backs[k % 6], "#F2F2F7")
        face(svg, skins[k % 6], hairs[(k * 5 + 1) % 6], 64, 72, 38)
        return svg
    return make


def lobby_icons():
    def closet(svg):
        svg.add('<path d="M64,22 Q64,12 72,14 Q78,18 70,26 L64,34" fill="none" stroke="#4E5864" stroke-width="5"'
                ' stroke-linecap="round"/>')
        svg.filled("M64,34 L112,66 Q116,74 108,76 H20 Q12,74 16,66 Z", "#F29AC4", "#8A2F5A")
        svg.filled("M30,76 H98 L108,116 H20 Z", "#F06FA8", "#8A2F5A")

    def treasure(svg):
        chest(svg)

    def oneclear(svg):
        _hat(svg)
        svg.filled(circle(64, 84, 30), "#FFD54A", "#A77B0A")
        svg.text("1", "#FFFFFF", 40, 98)

    def notice(svg):
        svg.filled("M22,52 L78,24 V104 L22,76 Z", "#F5891F", "#8A4A0C")
        svg.filled(rounded_rect(14, 50, 20, 28, 4), "#F2F2F7", "#6C747C", 3)
        svg.add('<path d="M90,46 Q104,64 90,82 M100,36 Q120,64 100,92" fill="none" stroke="#FFFFFF" stroke-width="6"'
                ' stroke-linecap="round"/>')

    def sale(svg):
        svg.filled("M20,60 L60,20 H104 V64 L64,104 Z", "#E53935", "#6E1410")
        svg.add('<circle cx="88" cy="36" r="8" fill="#F2F2F7" stroke="#6E1410" stroke-width="3"/>')
        svg.text("%", "#FFFFFF", 46, 84)

    def fanpage(svg):
        svg.filled(circle(64, 64, 50), "#3B5998", "#F2F2F7")
        emblem(svg, "♥", "#FFFFFF")

    def games(svg):
        svg.filled(rounded_rect(12, 40, 104, 56, 28), "#9A4FD6", "#4A2470")
        svg.add('<path d="M36,56 V80 M24,68 H48" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round"/>')
        svg.add('<circle cx="84" cy="60" r="7" fill="#FADB27"/><circle cx="98" cy="74" r="7" fill="#2EB350"/>')

    def challenge(svg):
        svg.add('<path d="M30,116 V14" stroke="#6C747C" stroke-width="8" stroke-linecap="round"/>')
        svg.filled("M34,16 H104 L88,38 L104,60 H34 Z", "#7FD3F0", "#2F7DEB")
        svg.filled(rounded_polygon(star_points(64, 38, 14, 6), 2), "#FFFFFF", None)

    def quest(svg):
        svg.filled(rounded_rect(24, 14, 80, 104, 12), "#F2F2F7", "#4E5864")
        for i, y in enumerate((40, 66, 92)):
            svg.add(f'<path d="M36,{y} L44,{y + 8} L56,{y - 6}" fill="none" stroke="#2EB350" stroke-width="6"'
                    ' stroke-linecap="round" stroke-linejoin="round"/>'
                    f'<path d="M64,{y + 1} H92" stroke="#8C96A0" stroke-width="6" stroke-linecap="round"/>')

    def gacha(svg):
        capsule(svg, "#F06FA8")

    def inbox(svg):
        svg.filled(rounded_rect(14, 30, 100, 72, 10), "#F2F2F7", "#4E5864")
        svg.add('<path d="M18,36 L64,72 L110,36" fill="none" stroke="#4E5864" stroke-width="5" stroke-linejoin="round"/>')
        svg.add('<circle cx="104" cy="34" r="12" fill="#E53935" stroke="#FFFFFF" stroke-width="3"/>')

    def map_(svg):
        svg.filled("M14,30 L46,18 L82,30 L114,18 V98 L82,110 L46,98 L14,110 Z", "#E8CF8A", "#8A5A12")
        svg.add('<path d="M46,18 V98 M82,30 V110" stroke="#B89A48" stroke-width="4"/>')
        svg.add('<path d="M26,86 Q50,54 70,72 T104,40" fill="none" stroke="#E53935" stroke-width="5"'
                ' stroke-dasharray="8 6" stroke-linecap="round"/>')

    def options(svg):
        teeth = []
        for i in range(16):
            a = math.radians(i * 22.5)
            r = 50 if i % 2 == 0 else 38
            teeth.append((64 + r * math.cos(a), 64 + r * math.sin(a)))
        svg.filled(rounded_polygon(teeth, 4), "#B8C4D6", "#4E5864")
        svg.add('<circle cx="64" cy="64" r="16" fill="#3A4C7E" stroke="#4E5864" stroke-width="4"/>')

    def ranking(svg):
        for x, h, col in ((14, 44, "#C8CDD6"), (46, 64, "#FFD54A"), (78, 34, "#CD7F32")):
            svg.filled(rounded_rect(x, 116 - h, 36, h, 6), col, darker(col, 0.5), 4)
        svg.filled(rounded_polygon(star_points(64, 30, 18, 8), 2), "#FFD54A", "#A77B0A", 3)

    return {"lobby_icon_closet": closet, "lobby_icon_treasure": treasure, "lobby_icon_oneclear": oneclear,
            "lobby_icon_notice": notice, "lobby_icon_sale": sale, "lobby_icon_fanpage": fanpage,
            "lobby_icon_games": games, "lobby_icon_challenge": challenge, "lobby_icon_quest": quest,
            "lobby_icon_gacha": gacha, "lobby_icon_inbox": inbox, "lobby_icon_map": map_,
            "lobby_icon_options": options, "lobby_icon_ranking": ranking}


def special_pictures():
    """Hand drawings of the lobby's pictures, by sprite name."""
    out = {name: icon(draw) for name, draw in lobby_icons().items()}

    def with_svg(draw):
        def make():
            svg = Svg()
            draw(svg)
            return svg
        return make

    out.update({
        "treasure_box_gold": with_svg(lambda s: chest(s)),
        "treasure_box_gold_open": with_svg(lambda s: chest(s, True)),
        "treasure_box_silver": with_svg(lambda s: chest(s, False, False)),
        "treasure_box_idle": with_svg(lambda s: chest(s)),
        "treasure_box_open": with_svg(lambda s: chest(s, True)),
        "map_marker_treasure": with_svg(lambda s: chest(s)),
        "loading_treasure": with_svg(lambda s: chest(s)),
        "quest_box": with_svg(lambda s: chest(s, False, False)),
        "icon_present": with_svg(lambda s: present(s)),
        "stm_giftbox": with_svg(lambda s: chest(s)),
        "welcomeback_box_closed": with_svg(lambda s: chest(s)),
        "welcomeback_box_opened": with_svg(lambda s: chest(s, True)),
        "gacha_ball_up_item": with_svg(lambda s: capsule(s, "#6FB7F0")),
        "gacha_ball_down_item": with_svg(lambda s: capsule(s, "#6FB7F0")),
        "gacha_ball_up_card": with_svg(lambda s: capsule(s, "#F06FA8")),
        "gacha_ball_down_card": with_svg(lambda s: capsule(s, "#F06FA8")),
        "gacha_ball_up_gold": with_svg(lambda s: capsule(s, "#F2C94C", "#FFF6C8")),
        "gacha_ball_down_gold": with_svg(lambda s: capsule(s, "#F2C94C", "#FFF6C8")),
        "GachaBallUpImage_2": with_svg(lambda s: capsule(s, "#F2C94C", "#FFF6C8")),
        "gacha_capsule_premium": with_svg(lambda s: capsule(s, "#F2C94C", "#FFF6C8")),
        "costume_mascot": with_svg(lambda s: mascot(s)),
        "lobby_bunny": with_svg(lambda s: mascot(s)),
        "quest_bunny": with_svg(lambda s: mascot(s)),
        "map_marker_photo": portrait(0),
        "default_portrait": portrait(0),
        "ad_reward_1": with_svg(lambda s: (s.filled(shape_path("rounded"), "#F5891F", "#F2F2F7"),
                                           s.text("B", "#FFFFFF"))),
        "ad_reward_2": rocket_icon, "ad_reward_3": tnt, "icon_rocket": rocket_icon, "icon_tnt": tnt,
        "item_icon_5": lambda: ufo(None), "reward_icon_5": lambda: ufo(None), "EarnItem_4": lambda: ufo(None),
        # the timed UFO and rocket buffs show the piece they bring
        "reward_icon_14": lambda: ufo(None), "reward_icon_16": rocket_icon,
    })
    # the title's sky, lighter towards the buttons at the bottom
    out["title_bg"] = lambda: page("#5A8DD0", "#1E3E6E", 1024)
    for k in range(8):
        out[f"lobby_stage_bg_{k}"] = lambda k=k: page(*MAP_PAGES[k % len(MAP_PAGES)])
    for k in range(6):
        out[f"costume_icon_{30 + k}"] = costume_icon(k)
    for k in range(10):
        out[f"portrait_stock_{k}"] = portrait(k)
    return out


def rocket_icon():
    return rocket(False)


# ---------------------------------------------------------------- the catalogue
def load_table():
    with open(TABLE, encoding="utf-8") as f:
        table = json.load(f)
    palette = table.get("palette", {})

    def colour(text):
        if text in palette:
            return palette[text]["color"]
        return text

    looks = {}
    prefixes = []
    for rule in table["rules"]:
        look = {}
        if "block" in rule:
            look["fill"] = palette[rule["block"]]["color"]
            look["shape"] = palette[rule["block"]]["shape"]
        if "color" in rule:
            look["fill"] = colour(rule["color"])
        if "shape" in rule:
            look["shape"] = rule["shape"]
        if "outline" in rule:
            look["outline"] = colour(rule["outline"])
        if "letter" in rule:
            look["letter"] = rule["letter"]
        if "letter_color" in rule:
            look["letter_color"] = colour(rule["letter_color"])
        if "inner" in rule:
            inner = rule["inner"]
            look["inner"] = (palette[inner]["color"], palette[inner]["shape"]) if inner in palette else (
                colour(inner), "circle")
        look.setdefault("fill", "#8A9099")
        look.setdefault("shape", "rounded")
        if "names" in rule:
            for n in rule["names"]:
                looks.setdefault(n, look)
        else:
            prefixes.append((rule["prefix"], look))
    prefixes.sort(key=lambda p: -len(p[0]))
    return looks, prefixes


def main():
    looks, prefixes = load_table()
    names = dict(looks)
    # names the game composes from a prefix and a number or word: drawn from their prefix rule
    for prefix, look in prefixes:
        for suffix in table_suffixes(prefix):
            names.setdefault(prefix + suffix, look)
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        if old.endswith(".svg"):
            os.remove(os.path.join(OUT, old))
    slices = {}
    specials = special_pictures()
    for name, look in sorted(names.items()):
        svg = board_picture(name)
        if svg is None and name.startswith("FX_") and not name.startswith("FX_LvClear"):
            svg = burst(look["fill"], look["shape"])
        if svg is None and name in specials:
            svg = specials[name]()
        if svg is None:
            svg = generic(look, name)
            if sliced(look):
                slices[name] = CAPSULE_BORDER if look["shape"] == "capsule_h" else SLICE_BORDER
        svg.write(os.path.join(OUT, name + ".svg"))
    with open(os.path.join(OUT, "slices.json"), "w", encoding="utf-8") as f:
        f.write("{\n" + ",\n".join(f'  "{n}": {b}' for n, b in sorted(slices.items())) + "\n}\n")
    print(f"{len(names)} pictures in {os.path.relpath(OUT, ROOT)}")
    return 0


def table_suffixes(prefix):
    """The entries the game's tables and code compose under each prefix rule of the table."""
    numbers = lambda a, b: [str(i) for i in range(a, b + 1)]
    return {
        "RocketBlock_": [], "TNTBlock_": numbers(0, 0), "UFOBlock_": numbers(6, 6), "SaltJamBlock_": numbers(7, 7),
        "PopcornBlock_": numbers(4, 4), "ChocolateBlock_": ["35"], "ToasterBlock_": numbers(0, 1),
        "BringDownBlock_": numbers(0, 1), "BringDown2x2Block_": numbers(0, 0), "BubbleBlock_": numbers(0, 1),
        "IceCubeBlock_": numbers(0, 1), "JellyBlock_": numbers(0, 0), "CanBlock_": numbers(0, 0),
        "DomePlateBlock_": numbers(0, 2), "Pumpkin2x2Block_": numbers(3, 3), "PumpkinBlock_": numbers(0, 0),
        "map_marker_league_": numbers(1, 4), "map_marker_hat_fx_": numbers(1, 3), "map_marker_hat_": numbers(1, 3),
        "portrait_stock_": numbers(0, 9), "EarnItem_": [], "loading_tip_": numbers(1, 8),
        "loading_crown": ["", "_offline"], "streak_step_": numbers(1, 3), "ad_reward_": numbers(0, 3),
        "fx_coin_package_": numbers(1, 5), "reward_icon_": numbers(13, 16), "costume_icon_": numbers(30, 35),
        "costume_grade_back_": ["A", "B", "S"], "gacha_machine_": [], "league_star_": numbers(1, 4),
        "quest_icon_": numbers(0, 35), "quest_reward_": numbers(0, 8),
    }.get(prefix, [])


if __name__ == "__main__":
    sys.exit(main())
