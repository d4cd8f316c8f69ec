#!/usr/bin/python3
"""Runs the content generator twice into scratch directories and checks that both runs give
byte-identical trees and that the committed content/ is exactly what the generator writes."""

import argparse
import os
import shutil
import subprocess
import sys


def tree(root):
    out = {}
    for d, _, files in os.walk(root):
        for f in files:
            p = os.path.join(d, f)
            with open(p, 'rb') as fh:
                out[os.path.relpath(p, root)] = fh.read()
    return out


def diff(a, b, label_a, label_b):
    problems = []
    for name in sorted(set(a) | set(b)):
        if name not in a:
            problems.append('%s: only in %s' % (name, label_b))
        elif name not in b:
            problems.append('%s: only in %s' % (name, label_a))
        elif a[name] != b[name]:
            problems.append('%s: differs between %s and %s' % (name, label_a, label_b))
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--source', required=True, help='repository root')
    ap.add_argument('--work', required=True, help='scratch directory')
    args = ap.parse_args()
    gen = os.path.join(args.source, 'tools', 'content', 'generate.py')
    if os.path.isdir(args.work):
        shutil.rmtree(args.work)
    os.makedirs(args.work)
    runs = []
    for name in ('first', 'second'):
        out = os.path.join(args.work, name)
        subprocess.run([sys.executable, '-B', gen, '--out', out], check=True, stdout=subprocess.DEVNULL)
        runs.append(tree(out))
    problems = diff(runs[0], runs[1], 'first run', 'second run')
    if problems:
        print('the generator is not deterministic:')
        print('\n'.join(problems[:40]))
        return 1
    committed = tree(os.path.join(args.source, 'content'))
    # files placed by the build, not by the generator, are not compared
    committed = {k: v for k, v in committed.items() if not k.endswith(('.TTF', '.ttf'))}
    problems = diff(runs[0], committed, 'generator output', 'content/')
    if problems:
        print('content/ is stale; run /usr/bin/python3 tools/content/generate.py and commit:')
        print('\n'.join(problems[:40]))
        return 1
    shutil.rmtree(args.work)
    print('generator deterministic, %d files equal to content/' % len(committed))
    return 0


if __name__ == '__main__':
    sys.exit(main())
