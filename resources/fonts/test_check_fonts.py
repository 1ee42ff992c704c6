#!/usr/bin/python3
"""Self-test of check_fonts.py: the committed fonts pass, and damaged copies
of them (reversed counter, overlapping contours, lost outline, wrong names,
wrong metrics, extra character) are each rejected.

    /usr/bin/python3 resources/fonts/test_check_fonts.py
"""

import importlib.util
import os
import shutil
import sys
import tempfile

from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))


def load_checker(directory):
    loader = importlib.util.spec_from_file_location("check_fonts_copy", os.path.join(directory, "check_fonts.py"))
    mod = importlib.util.module_from_spec(loader)
    loader.loader.exec_module(mod)
    return mod


def run_checker(directory):
    mod = load_checker(directory)
    mod.HERE = directory
    mod.failures.clear()
    for want in mod.FONTS:
        mod.check_font(want)
    return list(mod.failures)


def reverse_contour(glyph, index):
    start = 0 if index == 0 else glyph.endPtsOfContours[index - 1] + 1
    end = glyph.endPtsOfContours[index]
    glyph.coordinates[start:end + 1] = list(reversed(glyph.coordinates[start:end + 1]))
    flags = list(glyph.flags[start:end + 1])
    glyph.flags[start:end + 1] = bytearray(reversed(flags))


def mutate_reverse_counter(font):
    g = font["glyf"]["O"]
    reverse_contour(g, 1)


def mutate_reverse_all(font):
    g = font["glyf"]["H"]
    reverse_contour(g, 0)


def mutate_overlap(font):
    # draw the outer contour of "I" twice
    glyf = font["glyf"]
    g = glyf["I"]
    coords, ends, flags = g.getCoordinates(glyf)
    n = len(coords)
    g.coordinates.extend(list(coords))
    g.flags.extend(bytearray(flags))
    g.endPtsOfContours.append(n + ends[-1])
    g.numberOfContours += 1


def mutate_empty(font):
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    font["glyf"]["K"] = TTGlyphPen(None).glyph()


def mutate_name(font):
    font["name"].setName("Orbitron Medium", 4, 3, 1, 0x409)


def mutate_weight(font):
    font["OS/2"].usWeightClass = 400


def mutate_descent(font):
    font["hhea"].descent = -200


def mutate_linegap(font):
    font["OS/2"].sTypoLineGap = 100


def mutate_extra_char(font):
    for t in font["cmap"].tables:
        t.cmap[0xA0] = "space"


def mutate_missing_char(font):
    for t in font["cmap"].tables:
        t.cmap.pop(ord("~"), None)


def mutate_title_caret(font):
    # the title face must not cover "^" (or anything between "]" and "a")
    for t in font["cmap"].tables:
        t.cmap[ord("^")] = "bracketright"


def mutate_title_off_grid(font):
    g = font["glyf"]["E"]
    x, y = g.coordinates[0]
    g.coordinates[0] = (x + 30, y)


def mutate_title_ascent(font):
    font["OS/2"].usWinAscent = 750


CAPTION, TITLE = "orbitronmedium.ttf", "arcade.ttf"
MUTATIONS = [(CAPTION, m) for m in (
    mutate_reverse_counter, mutate_reverse_all, mutate_overlap, mutate_empty,
    mutate_name, mutate_weight, mutate_descent, mutate_linegap,
    mutate_extra_char, mutate_missing_char)] + [(TITLE, m) for m in (
        mutate_title_caret, mutate_title_off_grid, mutate_title_ascent, mutate_reverse_all)]


def main():
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        for f in ("check_fonts.py", "orbitronmedium.ttf", "arcade.ttf"):
            shutil.copy(os.path.join(HERE, f), tmp)
        if run_checker(tmp):
            problems.append("the committed fonts do not pass: %r" % run_checker(tmp))
        for target, mutate in MUTATIONS:
            case = os.path.join(tmp, "%s-%s" % (target, mutate.__name__))
            os.mkdir(case)
            for f in ("check_fonts.py", CAPTION, TITLE):
                shutil.copy(os.path.join(tmp, f), case)
            font = TTFont(os.path.join(tmp, target))
            mutate(font)
            font.save(os.path.join(case, target))
            found = [f for f in run_checker(case) if f.startswith(target)]
            if not found:
                problems.append("%s on %s was not detected" % (mutate.__name__, target))
            else:
                print("%-22s %-18s -> %s" % (mutate.__name__, target, found[0]))
    for p in problems:
        print("FAIL", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
