#!/usr/bin/env python3
"""Includes flow one way: a room includes only itself and the rooms below it, and no loop of
includes runs through a room's files. A file and its header are one piece (frame.h and
frame.cpp), so frame.h taking a type from run.h while run.cpp includes frame.h is a loop."""
import os
import re
import sys

# Top to bottom: each room may include the rooms after it.
ROOMS = ['tools', 'app', 'physics', 'kit', 'shared']
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def pieces(top):
    """Every source file of the rooms, as piece -> the pieces it includes."""
    graph = {}
    for room in ROOMS:
        for folder, _, names in os.walk(os.path.join(top, room)):
            for name in names:
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.join(folder, name)
                piece = os.path.relpath(os.path.splitext(path)[0], top)
                with open(path, encoding='utf-8') as f:
                    text = f.read()
                targets = graph.setdefault(piece, set())
                for included in INCLUDE.findall(text):
                    target = os.path.splitext(included)[0]
                    if target != piece and target.split('/')[0] in ROOMS:
                        targets.add(target)
    return graph


def upward(graph):
    faults = []
    for piece, targets in sorted(graph.items()):
        rank = ROOMS.index(piece.split('/')[0])
        for target in sorted(targets):
            if ROOMS.index(target.split('/')[0]) < rank:
                faults.append(f'{piece} includes {target}, a room above it')
    return faults


def loops(graph):
    """Each loop once, as the pieces it runs through."""
    found = []
    state = {}

    def visit(piece, trail):
        state[piece] = 'open'
        trail.append(piece)
        for target in sorted(graph.get(piece, ())):
            if state.get(target) == 'open':
                found.append(trail[trail.index(target):] + [target])
            elif target not in state:
                visit(target, trail)
        trail.pop()
        state[piece] = 'done'

    for piece in sorted(graph):
        if piece not in state:
            visit(piece, [])
    return [' -> '.join(loop) for loop in found]


def main():
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    graph = pieces(top)
    faults = upward(graph) + [f'a loop of includes: {loop}' for loop in loops(graph)]
    for fault in faults:
        print(f'includes: {fault}')
    if faults:
        print(f'includes: {len(faults)} faults in {len(graph)} pieces')
        return 1
    print(f'includes: {len(graph)} pieces, every include downwards, no loop')
    return 0


if __name__ == '__main__':
    sys.exit(main())
