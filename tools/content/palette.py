"""The colours of the game's interface pictures, shared by every tool that draws interface textures.

Dark navy panels with steel-blue controls; brass marks what is pressed or focused. Text is the fonts'
white with its dark shadow, which reads on all of these.
"""

# Panels (dialog bodies, list backgrounds).
OUTLINE = (8, 14, 20)
PANEL = (34, 56, 74)
PANEL_LIGHT = (122, 158, 182)  # bevel, lit edges
PANEL_DARK = (16, 27, 37)  # bevel, shadowed edges
TITLE_TOP = (16, 30, 44)
TITLE_BOTTOM = (30, 52, 72)

# Controls at rest (buttons, selectors, arrows).
STEEL_TOP = (112, 152, 178)
STEEL_BOTTOM = (58, 94, 120)
STEEL_LIGHT = (178, 208, 224)
STEEL_DARK = (34, 60, 80)
STEEL_OUTLINE = (10, 20, 28)

# Pressed or focused controls.
BRASS_TOP = (170, 122, 40)
BRASS_BOTTOM = (226, 180, 86)
BRASS_LIGHT = (246, 218, 150)
BRASS_DARK = (104, 70, 18)
BRASS_OUTLINE = (36, 22, 6)

# Marks drawn on controls (arrows).
MARK = (236, 242, 246)
MARK_SHADOW = (14, 24, 32)


def mix(a, b, f):
    """The colour f of the way from a to b."""
    return tuple(int(round(x + (y - x) * f)) for x, y in zip(a, b))
