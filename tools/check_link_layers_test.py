#!/usr/bin/env python3
"""Runs tools/check-link-layers over small build folders compiled into a temporary folder: each
case compiles a few units, laid out as the build lays out its objects, and expects an exit code and
lines of output.

  python3 tools/check_link_layers_test.py [--cxx COMPILER]
"""

import argparse
import subprocess
import sys
import tempfile
import unittest
from dataclasses import dataclass
from pathlib import Path

CHECK = Path(__file__).resolve().parent / 'check-link-layers'
COMPILER = 'c++'

TABLE = """\
leaves:   base/check < base/text
engine:   engine/nodes < engine/documents
"""


@dataclass
class Case:
    name: str
    units: dict  # source path from the root -> contents
    exit_code: int
    expected: list  # substrings of the output
    absent: tuple = ()  # substrings the output must not hold
    known: str = None  # the text of a --known list, when the run is given one
    removed: tuple = ()  # sources deleted once compiled, as a moved file leaves its old object


CASES = [
    Case(
        name='calls down and within a folder pass, inline copies in the lower unit pass',
        units={
            'base/check/check.cc': 'int Checked(int value) { return value; }\n',
            'base/text/text.cc': 'int Checked(int); int Length() { return Checked(3); }\n',
            'engine/nodes/node.cc': ('int Length(); inline int Twice(int v) { return 2 * v; }\n'
                                     'int NodeCount() { return Twice(Length()); }\n'),
            'engine/documents/document.cc': ('int NodeCount(); inline int Twice(int v) '
                                             '{ return 2 * v; }\nint Nodes() { return '
                                             'Twice(NodeCount()); }\n'),
        },
        exit_code=0,
        expected=['link layer order holds across 4 compiled units'],
    ),
    Case(
        name='a member of a lower class defined in a higher folder is an upward call',
        units={
            'engine/nodes/node.h': ('struct Node { int Depth() const; int Size() const; };\n'),
            'engine/nodes/node.cc': ('#include "engine/nodes/node.h"\n'
                                     'int Node::Size() const { return Depth() + 1; }\n'),
            'engine/documents/node_depth.cc': ('#include "engine/nodes/node.h"\n'
                                               'int Node::Depth() const { return 1; }\n'),
        },
        exit_code=1,
        expected=['engine/nodes/node.cc: uses Node::Depth() const, defined only in '
                  'engine/documents, above engine/nodes', '1 engine/nodes -> engine/documents'],
    ),
    Case(
        name='tests, test support and allocation functions may reach up',
        units={
            'engine/documents/document.cc': 'int Nodes() { return 4; }\n',
            'engine/nodes/node_test.cc': 'int Nodes(); int Case() { return Nodes(); }\n',
            'engine/nodes/test/fixture.cc': 'int Nodes(); int Fixture() { return Nodes(); }\n',
            'base/check/check.cc': 'int* Make() { return new int(1); }\n',
            'engine/documents/allocation.cc': ('#include <cstdlib>\n#include <new>\n'
                                               'void* operator new(std::size_t size) '
                                               '{ return std::malloc(size ? size : 1); }\n'),
        },
        exit_code=0,
        expected=['link layer order holds'],
    ),
    Case(
        name='the object a moved file left behind is not read',
        units={
            'engine/documents/document.cc': 'int Nodes() { return 4; }\n',
            'engine/documents/node_count.cc': 'int Nodes(); int Count() { return Nodes(); }\n',
            'engine/nodes/node_count.cc': 'int Nodes(); int Count() { return Nodes(); }\n',
        },
        removed=('engine/nodes/node_count.cc',),
        exit_code=0,
        expected=['link layer order holds across 2 compiled units'],
    ),
    Case(
        name='a use the known list holds does not fail the check',
        units={
            'engine/nodes/node.h': ('struct Node { int Depth() const; int Size() const; };\n'),
            'engine/nodes/node.cc': ('#include "engine/nodes/node.h"\n'
                                     'int Node::Size() const { return Depth() + 1; }\n'),
            'engine/documents/node_depth.cc': ('#include "engine/nodes/node.h"\n'
                                               'int Node::Depth() const { return 1; }\n'),
        },
        known='# still to mend\nengine/nodes/node.cc: Node::Depth() const\n',
        exit_code=0,
        expected=['(1 listed uses still to be mended)'],
    ),
    Case(
        name='a listed use that is no longer found fails the check, so the list only shrinks',
        units={'engine/nodes/node.cc': 'int Size() { return 1; }\n'},
        known='engine/nodes/node.cc: Node::Depth() const\n',
        exit_code=1,
        expected=['engine/nodes/node.cc: Node::Depth() const: listed in'],
    ),
]


class LinkLayerCheckTest(unittest.TestCase):
    def run_case(self, case):
        with tempfile.TemporaryDirectory() as scratch:
            root = Path(scratch) / 'src'
            build = Path(scratch) / 'build'
            (root / 'tools').mkdir(parents=True)
            (root / 'tools' / 'layers').write_text(TABLE)
            for path, text in case.units.items():
                (root / path).parent.mkdir(parents=True, exist_ok=True)
                (root / path).write_text(text)
            for path in case.units:
                if not path.endswith('.cc'):
                    continue
                library = 'kiln_' + path.rsplit('/', 1)[0].replace('/', '_')
                target = build / 'CMakeFiles' / f'{library}.dir' / f'{path}.o'
                target.parent.mkdir(parents=True, exist_ok=True)
                subprocess.run([COMPILER, '-std=c++20', '-O0', '-c', '-I', str(root),
                                str(root / path), '-o', str(target)], check=True)
            for path in case.removed:
                (root / path).unlink()
            command = [sys.executable, str(CHECK), '--build', str(build), '--root', str(root)]
            if case.known is not None:
                (root / 'known').write_text(case.known)
                command += ['--known', str(root / 'known')]
            result = subprocess.run(command, capture_output=True, text=True)
            output = result.stdout + result.stderr
            self.assertEqual(result.returncode, case.exit_code, output)
            for text in case.expected:
                self.assertIn(text, output)
            for text in case.absent:
                self.assertNotIn(text, output)

    def test_cases(self):
        for case in CASES:
            with self.subTest(case.name):
                self.run_case(case)

    def test_an_empty_build_folder_is_an_error(self):
        with tempfile.TemporaryDirectory() as scratch:
            result = subprocess.run([sys.executable, str(CHECK), '--build', scratch],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 2, result.stderr)
            self.assertIn('no object files', result.stderr)


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--cxx', default=COMPILER)
    args, rest = parser.parse_known_args()
    COMPILER = args.cxx
    unittest.main(argv=[sys.argv[0]] + rest)
