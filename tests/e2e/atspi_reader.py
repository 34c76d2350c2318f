#!/usr/bin/python3
# A reader of the accessibility bus, as a screen reader is: it finds
# StarLoom's window in the AT-SPI tree, drives the window from the keyboard
# only (through xwin, as a blind user would), and checks what the tree says
# and which events it hears. It prints what it read and heard.
#
#   atspi_reader.py XWIN WINDOW TITLE
#
# Runs under Debian's own python3, which has pyatspi (python3-pyatspi).
import subprocess
import sys

import pyatspi
from gi.repository import GLib

xwin, window, title = sys.argv[1:4]
failures = []
heard = []


def check(condition, what):
    print(('ok   ' if condition else 'FAIL ') + what, flush=True)
    if not condition:
        failures.append(what)


def role(acc):
    return acc.getRoleName()


def states(acc):
    return acc.getState()


def showing(acc):
    return states(acc).contains(pyatspi.STATE_SHOWING)


def describe(acc):
    names = [pyatspi.stateToString(s) for s in states(acc).getStates()]
    keep = [s for s in names if s in ('showing', 'visible', 'focused', 'focusable')]
    return '%s "%s"%s [%s]' % (role(acc), acc.name,
                              ' (%s)' % acc.description if acc.description else '', ' '.join(keep))


def walk(acc, depth=0, out=None):
    out = [] if out is None else out
    out.append((depth, acc))
    # The drop-down lists' entries are not what is checked here.
    if role(acc) in ('combo box', 'table'):
        return out
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)
    return out


def find_frame():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for top in app:
            if top is not None and top.name == title:
                return top
    return None


def find(frame, role_name, name):
    for _, acc in walk(frame):
        if role(acc) == role_name and acc.name == name:
            return acc
    return None


def text_of(acc):
    try:
        text = acc.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def xwin_do(*args):
    subprocess.run([xwin, *args], check=True)


def on_event(event):
    source = event.source
    try:
        source_text = '%s "%s"' % (role(source), source.name)
        # The window's announcements are messages of its status bar.
        if source.parent is not None and role(source.parent) == 'status bar':
            source_text += ' in status bar'
    except Exception:
        source_text = '?'
    # What the event changed, as the reader's cache holds it after the event.
    data = ''
    try:
        if event.type.endswith('accessible-description'):
            data = source.description
        elif event.type.endswith('accessible-name'):
            data = source.name
    except Exception:
        pass
    heard.append((event.type, source_text, event.detail1, data))


frame = None
steps = []


def step(fn, delay=400):
    steps.append((fn, delay))


def run_steps(done):
    """Runs the steps, then listens until done() holds or ten seconds pass:
    a busy machine may take its time over the keys."""
    waited = [0]

    def wait_done():
        waited[0] += 100
        if done() or waited[0] >= 10000:
            pyatspi.Registry.stop()
            return False
        return True

    def next_step():
        if not steps:
            GLib.timeout_add(100, wait_done)
            return False
        fn, delay = steps.pop(0)
        fn()
        GLib.timeout_add(delay, next_step)
        return False
    GLib.timeout_add(200, next_step)


for _ in range(100):
    frame = find_frame()
    if frame is not None:
        break
    GLib.usleep(100000)
if frame is None:
    print('FAIL no window titled "%s" on the accessibility bus' % title)
    sys.exit(1)

print('== the window in browse mode')
for depth, acc in walk(frame):
    if depth <= 1:
        print('  ' * depth + describe(acc))
check(role(frame) == 'frame', 'the window is a frame, not a filler: ' + role(frame))
panel = find(frame, 'panel', '아이돌 편집')
check(panel is not None, 'the edit panel\'s frame is a grouping (panel), not a frame')
for role_name, name in [('panel', '아이돌 편집'), ('text', '아이돌명'), ('combo box', '분야'),
                        ('push button', '저장'), ('text', '보컬')]:
    acc = find(frame, role_name, name)
    check(acc is not None and not showing(acc), 'in browse mode %s "%s" is not showing' % (role_name, name))
for role_name, name in [('table', '아이돌 목록'), ('combo box', '직업 목록'), ('push button', '아이돌 추가')]:
    acc = find(frame, role_name, name)
    check(acc is not None and showing(acc), 'in browse mode %s "%s" is showing' % (role_name, name))

pyatspi.Registry.registerEventListener(
    on_event, 'object:property-change:accessible-name', 'object:property-change:accessible-description',
    'object:state-changed:showing', 'object:state-changed:focused', 'object:selection-changed')

# Keys only: Space picks the idol the roster's cursor is on, the first, Tab
# goes to the job list, two Downs choose its second job.
step(lambda: xwin_do('focus', window), 600)
step(lambda: xwin_do('key', 'space'))
step(lambda: xwin_do('key', 'Tab'))
step(lambda: xwin_do('key', 'Down'))
step(lambda: heard.append(('-- second job', '', 0, '')), 0)
step(lambda: xwin_do('key', 'Down'), 0)
said = '콘서트 투어, 보컬 8 부족, 연기 충족, 요구 30, 스피치 충족, 요구 40, 댄스 4 부족, 외국어 2 부족'
run_steps(lambda: any(t == 'object:state-changed:showing' and s == 'notification "%s" in status bar' % said
                      for t, s, _, _ in heard))
pyatspi.Registry.start()

print('== heard after the keys Space, Tab, Down, Down')
for event_type, source, detail, data in heard:
    print('  %s %s %s %s' % (event_type, source, detail, data))

jobs = find(frame, 'combo box', '직업 목록')
check(jobs is not None, 'the job list keeps its name 직업 목록 after a choice')
if jobs is not None:
    check(states(jobs).contains(pyatspi.STATE_FOCUSED), 'the focus stays on the job list')
    check(text_of(jobs) == '콘서트 투어', 'the job list\'s text is the chosen job: %s' % text_of(jobs))
    # The results alone: a reader says the job as the list's text first.
    results = said[len('콘서트 투어, '):]
    check(jobs.description == results, 'the job list\'s description names the results: ' + jobs.description)
after = [h for h in heard[heard.index(('-- second job', '', 0, '')):]]
check(any(t == 'object:state-changed:showing' and s == 'notification "%s" in status bar' % said and d == 1
          for t, s, d, _ in after),
      'the results were announced as a status bar message coming into view')
for name in ['보컬 8 부족', '연기 충족, 요구 30', '스피치 충족, 요구 40', '댄스 4 부족', '외국어 2 부족']:
    check(find(frame, 'label', name) is not None, 'a result label reads "%s"' % name)
check(find(frame, 'label', '한별') is not None, 'lblName reads the idol picked from the keyboard, 한별')
check(any(t == 'object:property-change:accessible-name' and s == 'label "보컬 8 부족"' for t, s, _, _ in after),
      'the result label told its new name')

if jobs is not None:
    # The entries under the job list, as a reader walks into it.
    check(jobs.childCount == 1, 'the job list holds its list of entries')
    if jobs.childCount == 1:
        entries = jobs.getChildAtIndex(0)
        print('  job list entries: %s "%s", %d entries' % (role(entries), entries.name, entries.childCount))
        check(entries.parent is not None, 'the list of entries has a parent')

print('== the window after the choice')
for depth, acc in walk(frame):
    if depth == 1 and showing(acc):
        print('  ' + describe(acc))

# Tab to 아이돌 추가, Space for edit mode, Tab into the first stat box and a
# comma it refuses: the hint comes into view and is read.
heard.clear()
step(lambda: xwin_do('key', 'Tab'))
step(lambda: xwin_do('key', 'space'), 600)
step(lambda: xwin_do('key', 'Tab'))
step(lambda: xwin_do('type', ','), 0)
def is_hint(source):
    return source.startswith('notification') and not source.endswith(' in status bar')


run_steps(lambda: any(t == 'object:state-changed:showing' and is_hint(s) and d == 1 for t, s, d, _ in heard))
pyatspi.Registry.start()

print('== heard after Tab, Space, Tab and a refused comma')
for event_type, source, detail, data in heard:
    print('  %s %s %s %s' % (event_type, source, detail, data))
hints = [acc for _, acc in walk(frame) if role(acc) == 'notification' and role(acc.parent) != 'status bar']
check(len(hints) == 1 and showing(hints[0]), 'the hint is a notification in view')
if hints:
    hint = hints[0]
    print('  hint: ' + describe(hint) + ' text: ' + str(text_of(hint)))
    check(bool(text_of(hint)) and text_of(hint) == hint.name, 'the hint\'s text is readable')
    check(any(t == 'object:state-changed:showing' and is_hint(s) and d == 1
              for t, s, d, _ in heard), 'the hint announced itself as it came into view')
    check(any(t == 'object:property-change:accessible-name' and is_hint(s) and d == hint.name
              for t, s, _, d in heard), 'the hint told its new name, its text')
check(any(t == 'object:state-changed:showing' and s == 'notification "아이돌 편집: 새 아이돌" in status bar' and d == 1
          for t, s, d, _ in heard), 'edit mode was announced as it opened')
for role_name, name in [('panel', '아이돌 편집'), ('text', '아이돌명'), ('combo box', '분야'),
                        ('push button', '저장')]:
    acc = find(frame, role_name, name)
    check(acc is not None and showing(acc), 'in edit mode %s "%s" is showing' % (role_name, name))

sys.exit(1 if failures else 0)
