"""Everything the screens load by name: layouts, their art, the armatures, sounds and the task
table. Each family of screens has its own module; this one runs them in a fixed order and
checks the layouts against the tag tables of docs/formats/screens.md."""

import screen_kit
import screens_feedback
import screens_home
import screens_social
import screens_editors
import screens_account
import sounds
import animations
import tasks


def write(out):
    st = screen_kit.Studio(out)
    screens_feedback.write(st)
    screens_home.write(st)
    screens_social.write(st)
    screens_editors.write(st)
    screens_account.write(st)
    animations.write(st)
    tasks.write(st)
    sounds.write(out)
    screen_kit.check_layouts(st.layouts, screen_kit.read_tables())
    return st
