"""The task scripts ("Task.json") and their bubble pictures. The ids are those the development
server hands out; the objects match the seeded rooms: the owner's avatar (1), furniture whose
"bubble_id" is the task (2 plants, 3 beds, 4 the bathtub), a category (5, cupboards and
shelves), one decoration (6, the starter room's bed) and one decoration that stands several
times in a room (7, the dining chairs of the bathroom-and-dining suit)."""

import ui_kit as k


def obj(bubble, rule, object_id=0, category_id=0):
    return {'object_id': object_id, 'category_id': category_id, 'bubble': bubble, 'bubble_rule': rule}


def step(which, do, times):
    return {'which': which, 'do': do, 'times': times}


TASKS = [
    (1, 1, '给小屋主人一个大大的拥抱', [obj('task_heart', 'one', object_id=1)],
     [step('me', 'walk', 0), step('friend', 'laugh', 2), step('me', 'laugh', 2.5)]),
    (2, 0, '给植物浇浇水', [obj('task_water', 'one', category_id=40)],
     [step('me', 'walk', 0), step('me', 'flower', 3)]),
    (3, 0, '在床上打个盹', [obj('task_sleep', 'one', category_id=21)],
     [step('me', 'walk', 0), step('me', 'tired', 2)]),
    (4, 0, '洗个香香澡', [obj('task_bath', 'one', category_id=25)],
     [step('me', 'walk', 0), step('me', 'jumpwash', 3)]),
    (5, 0, '帮忙擦擦柜子', [obj('task_clean', 'all', category_id=24)],
     [step('me', 'walk', 0), step('me', 'clean', 2.5)]),
    (6, 0, '躺上去睡一觉', [obj('task_sleep', 'all', object_id=100210001)],
     [step('me', 'walk', 0), step('me', 'sleep', 3)]),
    (7, 0, '坐下来歇一歇', [obj('task_sit', 'all', object_id=100220004)],
     [step('me', 'walk', 0), step('friend', 'mengda', 1.5), step('me', 'sit01', 2)]),
]

BUBBLES = {
    'task_heart': (k.PINK, k.icon_heart),
    'task_water': (k.SKY, lambda p, x, y, s, c: water_drop(p, x, y, s, c)),
    'task_sleep': (k.BLUE, lambda p, x, y, s, c: moon(p, x, y, s, c)),
    'task_bath': (k.SKY, lambda p, x, y, s, c: bubbles(p, x, y, s, c)),
    'task_clean': (k.GREEN, k.icon_star),
    'task_sit': (k.ORANGE, lambda p, x, y, s, c: chair(p, x, y, s, c)),
}


def water_drop(p, x, y, s, c):
    p.poly([(x + s * 0.5, y + s * 0.04), (x + s * 0.82, y + s * 0.56), (x + s * 0.18, y + s * 0.56)], c)
    p.circle(x + s * 0.5, y + s * 0.62, s * 0.32, c)


def moon(p, x, y, s, c):
    p.circle(x + s * 0.5, y + s * 0.5, s * 0.42, c)
    p.circle(x + s * 0.66, y + s * 0.38, s * 0.34, (255, 250, 236))
    p.text(x + s * 0.78, y + s * 0.2, 'z', int(s * 0.3), c)


def bubbles(p, x, y, s, c):
    for cx, cy, r in ((0.36, 0.6, 0.26), (0.7, 0.36, 0.2), (0.74, 0.76, 0.14)):
        p.circle(x + s * cx, y + s * cy, s * r, None, outline=c, width=s * 0.07)


def chair(p, x, y, s, c):
    p.rrect(x + s * 0.2, y + s * 0.06, x + s * 0.36, y + s * 0.9, s * 0.05, c)
    p.rrect(x + s * 0.2, y + s * 0.5, x + s * 0.82, y + s * 0.62, s * 0.05, c)
    p.rrect(x + s * 0.7, y + s * 0.5, x + s * 0.82, y + s * 0.9, s * 0.05, c)


def bubble_picture(colour, icon):
    """Shown inside the task bubble: a coloured badge with the task's sign."""
    p = k.Pen(64, 64)
    icon(p, 8, 8, 48, colour)
    return p.finish()


def document():
    tasks = []
    for id, kind, description, objects, animations in TASKS:
        tasks.append({'id': id, 'generate': kind,
                      'action': {'description': description, 'objects': objects, 'animations': animations}})
    return {'task': tasks}


def write(st):
    for name, (colour, icon) in BUBBLES.items():
        st.art(name + '.png', bubble_picture(colour, icon))
    st.out.json('Task.json', document())
