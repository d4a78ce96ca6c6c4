#!/usr/bin/env python3
"""Runs tools/check-docs over small documentation trees written to a temporary folder, each with
its expected exit code and the lines its output must hold.

  python3 tools/check_docs_test.py --kiln build/kiln
"""

import argparse
import subprocess
import sys
import tempfile
import unittest
from dataclasses import dataclass, field
from pathlib import Path

CHECK = Path(__file__).resolve().parent / 'check-docs'
KILN = None

FENCE = '```'


def block(info, text):
    return f'{FENCE}{info}\n{text}\n{FENCE}\n'


GOOD_SCRIPT = block('js kiln-script', "console.log('from the script', 6 * 7);")
GOOD_APP = block('js kiln-app', "const { app } = process._linkedBinding('application');\n"
                 "app.on('ready', () => { console.log('ready'); app.quit(); });")


@dataclass
class Case:
    name: str
    files: dict  # path from the root -> contents
    exit_code: int
    expected: list  # substrings of the output
    arguments: list = field(default_factory=list)


CASES = [
    Case(
        name='samples that run and print what they say, with a scenario and good links, pass',
        files={
            'README.md': '# Title\n\nSee [the module](docs/modules/a.md) and [a folder](docs).\n\n'
                         + GOOD_SCRIPT + block('text kiln-output', '\nfrom the script 42\n'),
            'docs/modules/a.md': '[Back](../../README.md#title), [site](https://example.com/)\n\n'
                                 + block('json kiln-scenario', '{"screenReader": true}')
                                 + GOOD_APP + block('text kiln-output', 'ready')
                                 + block('js', 'not a sample: never run(')
                                 + '    indented code is no sample either\n',
        },
        exit_code=0,
        expected=['the documentation holds: 2 samples ran, 2 files'],
    ),
    Case(
        name='a script that throws fails, named by its file and line',
        files={
            'README.md': GOOD_SCRIPT,
            'docs/broken.md': 'Text.\n\n' + block('js kiln-script',
                                                  "throw new Error('this sample broke');"),
        },
        exit_code=1,
        expected=['docs/broken.md:3: the script ended with exit code 1', 'this sample broke',
                  '1 documentation problems'],
    ),
    Case(
        name='an application that ends with an error code fails',
        files={
            'README.md': block('js kiln-app', "process._linkedBinding('application')"
                                              ".app.on('ready', () => process.exit(3));"),
        },
        exit_code=1,
        expected=['README.md:1: the application ended with exit code 3'],
    ),
    Case(
        name='an application that never quits fails at the time limit',
        files={'README.md': block('js kiln-app', 'setInterval(() => {}, 1000);')},
        arguments=['--time-limit', '5'],
        exit_code=1,
        expected=['README.md:1: did not end within 5 s'],
    ),
    Case(
        name='a sample that prints other lines than its output block fails',
        files={
            'README.md': GOOD_SCRIPT + block('text kiln-output', 'from the script 41'),
        },
        exit_code=1,
        expected=['README.md:1: the script printed other lines than its output block',
                  'expected: from the script 41', 'printed:  from the script 42'],
    ),
    Case(
        name='a scenario the desktop refuses fails the application after it',
        files={
            'README.md': block('json kiln-scenario', '{"monitor": []}') + GOOD_APP,
        },
        exit_code=1,
        expected=['README.md:4: the application ended with exit code 1',
                  'bad desktop scenario'],
    ),
    Case(
        name='links that name nothing or are not relative fail; blocks out of place fail',
        files={
            'README.md': 'A [gone](docs/gone.md) link, an [absolute](/etc/passwd) one,\n'
                         'and `[code](is/not/a/link.md)`.\n\n'
                         + block('text kiln-output', 'alone')
                         + block('json kiln-scenario', '{}'),
        },
        exit_code=1,
        expected=['README.md:1: the link docs/gone.md names nothing',
                  'README.md:1: the link /etc/passwd is not relative',
                  'README.md:4: an output block that follows no sample',
                  'README.md:7: a scenario block that no sample follows',
                  '4 documentation problems'],
    ),
    Case(
        name='a section link must name a heading of its page, as its title makes the anchor',
        files={
            'README.md': '# Kiln\n\n## Page questions (the `frame`\'s)\n\n## Notes\n\n## Notes\n\n'
                         'Good: [a](docs/a.md#page-questions), [b](#page-questions-the-frames),\n'
                         '[c](#notes-1), [d](docs/a.md#the-code_name).\n'
                         'Dead: [e](docs/a.md#page-question), [f](#notes-2), [g](docs/a.md#hidden).\n',
            'docs/a.md': '# A\n\n## Page questions\n\n### The `code_name`\n\n'
                         + block('text', '# hidden'),
        },
        exit_code=1,
        expected=['README.md:11: the link docs/a.md#page-question names no section of a.md',
                  'README.md:11: the link #notes-2 names no section of README.md',
                  'README.md:11: the link docs/a.md#hidden names no section of a.md',
                  '3 documentation problems'],
    ),
]


class CheckDocsTest(unittest.TestCase):
    def test_cases(self):
        for case in CASES:
            with self.subTest(case.name), tempfile.TemporaryDirectory() as root:
                for path, text in case.files.items():
                    file = Path(root) / path
                    file.parent.mkdir(parents=True, exist_ok=True)
                    file.write_text(text, encoding='utf-8')
                command = [sys.executable, str(CHECK), '--kiln', KILN, '--root', root]
                done = subprocess.run(command + case.arguments, capture_output=True, text=True,
                                      timeout=300)
                output = done.stdout + done.stderr
                self.assertEqual(done.returncode, case.exit_code, output)
                for text in case.expected:
                    self.assertIn(text, output)


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--kiln', required=True)
    known, rest = parser.parse_known_args()
    KILN = str(Path(known.kiln).resolve())
    unittest.main(argv=[sys.argv[0]] + rest)
