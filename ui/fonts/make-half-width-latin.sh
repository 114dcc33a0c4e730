#!/usr/bin/env bash
# Makes KestruneHalfWidthLatin.otf, the face the values and the pane draw Latin text in: the
# half-width Latin glyphs of Noto Sans Mono CJK SC, and nothing else. In the installed
# collection the fixed-width face differs from Noto Sans CJK SC only in these characters (the
# glyphs, advances and every other character are shared), so drawing them from this small face
# and the rest from Noto Sans CJK SC, which the window's labels have opened already, looks the
# same as the fixed-width face while its 1.9 MiB of tables are never touched.
# The result is committed; run this only to make it again. Needs fonts-noto-cjk and
# python3-fonttools (Debian 12: Noto CJK 2.004).
set -euo pipefail
cd "$(dirname "$0")"
/usr/bin/env python3 - <<'PYTHON'
from fontTools import subset
from fontTools.ttLib import TTFont

collection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"


def face_index(family):
    for index in range(20):
        face = TTFont(collection, fontNumber=index, lazy=True)
        if face["name"].getDebugName(1) == family:
            return index
    raise SystemExit(f"{family} is not in {collection}")


mono = face_index("Noto Sans Mono CJK SC")
proportional = TTFont(collection, fontNumber=face_index("Noto Sans CJK SC"), lazy=True)
proportional_map = proportional.getBestCmap()
mono_map = TTFont(collection, fontNumber=mono, lazy=True).getBestCmap()
half_width = sorted(c for c, glyph in mono_map.items() if proportional_map.get(c) != glyph)

options = subset.Options()
options.font_number = mono
options.name_IDs = ["*"]
options.name_languages = ["*"]
options.notdef_outline = True
# Only the features that are on by default for horizontal text; the alternates (full width,
# vertical, ruby...) would pull in hundreds of glyphs the face is never asked for.
options.layout_features = ["ccmp", "locl", "liga", "clig", "calt", "rlig", "kern", "mark", "mkmk"]
font = subset.load_font(collection, options)
subsetter = subset.Subsetter(options)
subsetter.populate(unicodes=half_width)
subsetter.subset(font)

# A modified font under the OFL takes a name of its own.
family = "Kestrune Half-Width Latin"
postscript = "KestruneHalfWidthLatin-Regular"
for record in font["name"].names:
    if record.nameID in (1, 4, 16):
        record.string = family
    elif record.nameID == 3:
        record.string = f"{font['head'].fontRevision:.3f};{postscript}"
    elif record.nameID == 6:
        record.string = postscript
font["CFF "].cff.fontNames = [postscript]
font.save("KestruneHalfWidthLatin.otf")
print(f"{len(half_width)} characters, {len(font.getGlyphOrder())} glyphs")
PYTHON
