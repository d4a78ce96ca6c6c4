#!/usr/bin/env python3
"""Builds a small project over the build's precompiled-header sets (cmake/precompiled_headers.cmake)
with the precompiled headers on and off: a unit that uses a header it does not include compiles
with them, so only a build without them (-DKILN_PCH=OFF, one phase of .ci/run) reports it.

  python3 tools/precompiled_headers_test.py [--cxx COMPILER]
"""

import argparse
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CXX = 'c++'

PROJECT = """\
cmake_minimum_required(VERSION 3.25)
project(precompiled_headers_fixture LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(KILN_WARNING_FLAGS -Wall -Wextra -Werror)
add_library(kiln_deps INTERFACE)
find_package(GTest REQUIRED)
include("{root}/cmake/precompiled_headers.cmake")
foreach(unit complete missing_include)
  add_library(${{unit}} STATIC ${{unit}}.cc)
  target_compile_options(${{unit}} PRIVATE ${{KILN_WARNING_FLAGS}})
  target_include_directories(${{unit}} PRIVATE "{root}")
  kiln_use_pch(${{unit}} base)
endforeach()
"""

# The same function twice: once with the includes it needs, once relying on what a precompiled
# header happens to hold (the standard library's vector and string, base's bound callbacks).
BODY = """\
int CountWords() {
  std::vector<std::string> words{"one", "two"};
  base::Callback<int()> count = base::BindOnce([](int n) { return n; }, int(words.size()));
  return std::move(count).Run();
}
"""
COMPLETE = ('#include <string>\n#include <utility>\n#include <vector>\n\n'
            '#include "base/callback/bind.h"\n#include "base/callback/callback.h"\n\n' + BODY)
MISSING_INCLUDE = BODY


class PrecompiledHeadersTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix='kiln-pch-')
        source = Path(cls.folder.name) / 'source'
        source.mkdir()
        (source / 'CMakeLists.txt').write_text(PROJECT.format(root=ROOT))
        (source / 'complete.cc').write_text(COMPLETE)
        (source / 'missing_include.cc').write_text(MISSING_INCLUDE)
        cls.source = source

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def build(self, pch, unit):
        build = Path(self.folder.name) / f'build-pch-{pch}'
        if not (build / 'build.ninja').exists():
            subprocess.run(['cmake', '-S', str(self.source), '-B', str(build), '-G', 'Ninja',
                            f'-DCMAKE_CXX_COMPILER={CXX}', f'-DKILN_PCH={pch}'],
                           check=True, capture_output=True, text=True)
        return subprocess.run(['cmake', '--build', str(build), '--target', unit],
                              capture_output=True, text=True)

    def test_units(self):
        # (precompiled headers, unit, whether it builds, what a failure names)
        cases = [
            ('OFF', 'complete', True, None),
            ('OFF', 'missing_include', False, r".vector. is not a member of .std."),
            ('ON', 'complete', True, None),
            # The precompiled set hides the missing includes: why one phase builds without it.
            ('ON', 'missing_include', True, None),
        ]
        for pch, unit, builds, message in cases:
            with self.subTest(pch=pch, unit=unit):
                result = self.build(pch, unit)
                output = result.stdout + result.stderr
                self.assertEqual(result.returncode == 0, builds, output)
                if message:
                    self.assertRegex(output, message)


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--cxx', default=CXX)
    arguments, rest = parser.parse_known_args()
    CXX = arguments.cxx
    unittest.main(argv=[sys.argv[0]] + rest)
