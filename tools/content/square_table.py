"""The packaged square table: two by two tiles, with drawers along one side so each turn shows."""

from furniture import BIRCH, GOLD, WALNUT, item, legs
from iso import shade
from model import Model


@item(100230010, 23, '方形餐桌', (2, 2, 0.75), 'R4', top=True, priority=10)
def _():
    m = Model(2, 2, 0.75)
    legs(m, 0.02, 0.02, 1.98, 1.98, 0.63, 0.12, WALNUT)
    # A drawer case under the front half: the table reads differently from each side.
    m.box(0.15, 1.0, 0.3, 1.85, 1.95, 0.63, WALNUT,
          details=[('rect', 'front', 0.25, 0.95, 0.36, 0.58, shade(WALNUT, 1.15)),
                   ('rect', 'front', 1.05, 1.75, 0.36, 0.58, shade(WALNUT, 1.15)),
                   ('rect', 'front', 0.53, 0.67, 0.45, 0.5, GOLD),
                   ('rect', 'front', 1.33, 1.47, 0.45, 0.5, GOLD)])
    m.box(0, 0, 0.63, 2, 2, 0.75, BIRCH,
          details=[('line', 'front', 0.05, 0.66, 1.95, 0.66, shade(BIRCH, 0.8), 0.6)])
    return m
