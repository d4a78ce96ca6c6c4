#!/usr/bin/env python3
"""Runs tools/check-layers over small source trees written to a temporary folder, each with its
expected exit code and the lines its output must hold.

  python3 tools/check_layers_test.py
"""

import subprocess
import sys
import tempfile
import unittest
from dataclasses import dataclass
from pathlib import Path

CHECK = Path(__file__).resolve().parent / 'check-layers'
# The repository's own table, for the cases that show its order.
REPOSITORY_TABLE = Path(__file__).resolve().parent / 'layers'

# The same shape as the real table: a leaf layer, a one-folder layer, an ordered layer, and a layer
# with a group between two ordered folders, one of them listed below another listed folder.
TABLE = """\
# A small layer table for the fixtures.
leaves:   base/check < base/text
os:       win
platform: base/threads < base/tasks
app:      app/api/binding < app/dom app/css app/html app/media < app/api
"""


def includes(*targets):
    return ''.join(f'#include "{target}"\n' for target in targets)


@dataclass
class Case:
    name: str
    files: dict  # path from the root -> contents
    exit_code: int
    expected: list  # substrings of the output
    table: str = TABLE  # the layer table's text


CASES = [
    Case(
        name='downward includes, includes inside one folder and a group without a cycle pass',
        files={
            'base/check/check.h': '#pragma once\n',
            'base/text/utf.h': includes('base/check/check.h', 'base/text/internal/tables.h'),
            'base/text/internal/tables.h': includes('base/text/utf.h'),
            'win/handles.h': includes('base/text/utf.h', 'sys/types.h'),
            'win/internal/store.cc': includes('win/handles.h', 'base/check/check.h'),
            'base/threads/thread.h': includes('win/handles.h'),
            'base/tasks/loop.cc': includes('base/threads/thread.h', 'base/tasks/loop.h'),
            'app/dom/node.cc': includes('app/css/style.h', 'app/media/player.h', 'v8.h'),
            'app/css/style.h': includes('app/media/player.h', 'app/api/binding/convert.h'),
            # app/api covers app/api/modules, whose includes of the binding folder go down.
            'app/api/modules/fs.cc': includes('app/api/binding/convert.h', 'app/dom/node.h'),
            'app/api/binding/convert.h': includes('base/tasks/loop.h'),
        },
        exit_code=0,
        expected=['layer order holds: 11 files, 16 includes'],
    ),
    Case(
        name='an include of a higher layer fails',
        files={
            'base/tasks/loop.h': '#pragma once\n',
            'win/internal/store.cc': '#include <stdio.h>\n\n' + includes('base/tasks/loop.h'),
        },
        exit_code=1,
        expected=[
            'win/internal/store.cc:3: reaches up a layer (win, layer os, includes base/tasks, '
            'layer platform): includes "base/tasks/loop.h"\n',
            '1 layer-order errors',
        ],
    ),
    Case(
        name="an include of a later folder of its layer's order fails",
        files={
            'base/threads/thread.cc': includes('base/threads/thread.h', 'base/tasks/loop.h'),
            # The deeper listed folder is not covered by app/api, so this reaches up too.
            'app/api/binding/convert.h': includes('app/api/module.h'),
        },
        exit_code=1,
        expected=[
            "base/threads/thread.cc:2: reaches up its layer's order (base/threads includes "
            'base/tasks, which comes after it): includes "base/tasks/loop.h"\n',
            "app/api/binding/convert.h:1: reaches up its layer's order (app/api/binding includes "
            'app/api, which comes after it): includes "app/api/module.h"\n',
            '2 layer-order errors',
        ],
    ),
    Case(
        name='a cycle between folders of one group fails at every include on it',
        files={
            'app/dom/node.cc': includes('app/dom/node.h', 'app/css/style.h', 'app/media/player.h'),
            'app/css/style.h': includes('app/html/parser.h'),
            'app/html/parser.cc': includes('app/html/parser.h', 'app/dom/node.h'),
            'app/html/tokenizer.cc': includes('app/dom/node.h'),
            # Off the cycle: the media folder includes no folder of the group.
            'app/media/player.h': includes('base/text/utf.h'),
        },
        exit_code=1,
        expected=[
            'app/dom/node.cc:2: closes a cycle between folders of one group '
            '(app/dom -> app/css -> app/html -> app/dom): includes "app/css/style.h"\n',
            'app/css/style.h:1: closes a cycle between folders of one group '
            '(app/css -> app/html -> app/dom -> app/css): includes "app/html/parser.h"\n',
            'app/html/parser.cc:2: closes a cycle between folders of one group '
            '(app/html -> app/dom -> app/css -> app/html): includes "app/dom/node.h"\n',
            'app/html/tokenizer.cc:1: closes a cycle between folders of one group '
            '(app/html -> app/dom -> app/css -> app/html): includes "app/dom/node.h"\n',
            '4 layer-order errors',
        ],
    ),
    Case(
        name='a file loose in a divided folder or an include target in no folder of the table fails',
        files={
            'base/stray.cc': includes('app/dom/node.h'),
            'base/tasks/loop.cc': includes('base/check/check.h', 'base/stray.h'),
        },
        exit_code=1,
        expected=[
            'base/stray.cc: is loose in base, whose files belong in its listed sub-folders\n',
            'base/tasks/loop.cc:2: its target is in no folder of the layer table: '
            'includes "base/stray.h"\n',
            '2 layer-order errors',
        ],
    ),
    Case(
        name='benchmarks and files that are not sources may include anything',
        files={
            'win/handles.cc': includes('win/handles.h'),
            'win/handles_benchmark.cc': includes('base/tasks/loop.h'),
            'win/README.md': includes('app/api/module.h'),
        },
        exit_code=0,
        expected=['layer order holds: 1 files, 1 includes'],
    ),
    Case(
        name='a fuzz target lies in the highest folder it includes: one below what it drives fails',
        files={
            'app/dom/node_fuzzer.cc': includes('app/dom/node.h', 'win/handles.h'),
            'win/registry_fuzzer.cc': includes('win/handles.h', 'app/dom/node.h'),
        },
        exit_code=1,
        expected=[
            'win/registry_fuzzer.cc:2: reaches up a layer (win, layer os, includes app/dom, layer '
            'app): includes "app/dom/node.h"\n',
            '1 layer-order errors',
        ],
    ),
    Case(
        name='tests and test folders obey the order: a test or its support that includes upward '
             'fails',
        files={
            'win/handles_test.cc': includes('win/handles.h', 'app/api/module.h'),
            'win/test/fake_desktop.h': includes('base/check/check.h'),
            'base/tasks/test/task_environment.cc': includes('base/threads/thread.h',
                                                            'app/api/module.h'),
            'base/threads/thread_test.cc': includes('base/tasks/test/task_environment.h'),
        },
        exit_code=1,
        expected=[
            'win/handles_test.cc:2: reaches up a layer (win, layer os, includes app/api, '
            'layer app): includes "app/api/module.h"\n',
            'base/tasks/test/task_environment.cc:2: reaches up a layer (base/tasks, layer '
            'platform, includes app/api, layer app): includes "app/api/module.h"\n',
            "base/threads/thread_test.cc:1: reaches up its layer's order (base/threads includes "
            'base/tasks, which comes after it): includes "base/tasks/test/task_environment.h"\n',
            '3 layer-order errors',
        ],
    ),
    Case(
        name='a file loose in a folder divided into listed sub-folders fails',
        files={
            'app/dom/events/event.h': includes('app/dom/nodes/node.h'),
            'app/dom/nodes/node.h': includes('app/dom/events/event.h'),
            'app/dom/node_list.cc': includes('app/dom/nodes/node.h'),
            'app/dom/nodes/node_test.cc': includes('app/dom/nodes/node.h'),
        },
        table=TABLE.replace('app/dom app/css', 'app/dom/events < app/dom/nodes < app/css'),
        exit_code=1,
        expected=[
            'app/dom/events/event.h:1: reaches up its layer\'s order (app/dom/events includes '
            'app/dom/nodes, which comes after it): includes "app/dom/nodes/node.h"\n',
            'app/dom/node_list.cc: is loose in app/dom, whose files belong in its listed '
            'sub-folders\n',
            '2 layer-order errors',
        ],
    ),
    Case(
        name="the repository's order of the runtime base folders: page over loader over ipc over "
             'threads, and no climb back',
        files={
            'runtime_base/page/frame.cc': includes('runtime_base/loader/request.h',
                                                   'runtime_base/ipc/host_message.h'),
            'runtime_base/loader/request.h': includes('runtime_base/url/parsed_url.h'),
            'runtime_base/ipc/host_message.h': includes('runtime_base/threads/host_threads.h'),
            'runtime_base/ipc/channel.cc': includes('runtime_base/process/process_types.h'),
            'runtime_base/strings/string_storage.cc': includes('runtime_base/heap/partitions.h'),
            'runtime_base/heap/partitions.h': includes('runtime_base/strings/ref_string.h'),
        },
        table=REPOSITORY_TABLE.read_text(),
        exit_code=1,
        expected=[
            "runtime_base/ipc/channel.cc:1: reaches up its layer's order (runtime_base/ipc "
            'includes runtime_base/process, which comes after it): includes '
            '"runtime_base/process/process_types.h"\n',
            "runtime_base/heap/partitions.h:1: reaches up its layer's order (runtime_base/heap "
            'includes runtime_base/strings, which comes after it): includes '
            '"runtime_base/strings/ref_string.h"\n',
            '2 layer-order errors',
        ],
    ),
    Case(
        name="the repository's order of the app/api folders: the root over the modules, the "
             'application over pages over sessions over the network, the image folder low',
        files={
            'app/api/page_process_client.cc': includes('app/api/application/app.h'),
            'app/api/application/app.h': includes('app/api/page/view.h',
                                                  'app/api/image/argument_readers.h'),
            'app/api/page/view.h': includes('app/api/session/session.h'),
            'app/api/session/session.h': includes('app/api/network/job.h'),
            'app/api/network/job.h': includes('app/api/session/session.h'),
            'app/api/image/argument_readers.h': includes('app/api/main_process_client.h'),
            'app/api/binding/convert.h': includes('app/host/window_base.h'),
        },
        table=REPOSITORY_TABLE.read_text(),
        exit_code=1,
        expected=[
            "app/api/network/job.h:1: reaches up its layer's order (app/api/network includes "
            'app/api/session, which comes after it): includes "app/api/session/session.h"\n',
            "app/api/image/argument_readers.h:1: reaches up its layer's order (app/api/image "
            'includes app/api, which comes after it): includes "app/api/main_process_client.h"\n',
            "app/api/binding/convert.h:1: reaches up its layer's order (app/api/binding includes "
            'app/host, which comes after it): includes "app/host/window_base.h"\n',
            '3 layer-order errors',
        ],
    ),
]


class CheckLayersTest(unittest.TestCase):

    def test_cases(self):
        for case in CASES:
            with self.subTest(case.name), tempfile.TemporaryDirectory() as folder:
                root = Path(folder)
                (root / 'layers').write_text(case.table)
                for path, text in case.files.items():
                    (root / path).parent.mkdir(parents=True, exist_ok=True)
                    (root / path).write_text(text)
                run = subprocess.run(
                    [sys.executable, CHECK, '--root', root, '--table', root / 'layers'],
                    capture_output=True, text=True)
                self.assertEqual(run.stderr, '')
                self.assertEqual(run.returncode, case.exit_code, run.stdout)
                for line in case.expected:
                    self.assertIn(line, run.stdout)

    def test_the_engine_order_of_the_real_table(self):
        # The repository's own table: the node tree sits below style, frames above the HTML
        # classes; a lower folder reaches a higher one only through contract headers of its own.
        # The node tree's, the binding runtime's and the style engine's sub-folders keep their
        # order, no file lies loose beside the first two, and tests keep the order too: a node-tree
        # test may use the node tree's test support but not the frame harness above the frame layer.
        table = CHECK.parent / 'layers'
        cases = [
            ('engine/dom/nodes/node.cc', 'engine/css/style_engine_state.h', 1,
             "reaches up its layer's order (engine/dom/nodes includes engine/css"),
            ('engine/dom/nodes/node.cc', 'engine/dom/observers/mutation_observer.h', 1,
             "reaches up its layer's order (engine/dom/nodes includes engine/dom/observers"),
            ('engine/bindings/core/wrappable_object.cc',
             'engine/bindings/startup/script_engine_startup.h', 1,
             "reaches up its layer's order (engine/bindings/core includes engine/bindings/startup"),
            ('engine/dom/node_list.cc', 'engine/dom/nodes/node.h', 1,
             'engine/dom/node_list.cc: is loose in engine/dom, whose files belong in its listed '
             'sub-folders'),
            ('engine/bindings/wrapper.cc', 'engine/bindings/core/wrappable_object.h', 1,
             'is loose in engine/bindings'),
            ('engine/html/window_object.cc', 'engine/frame/frame_view.h', 1,
             "reaches up its layer's order (engine/html includes engine/frame"),
            ('engine/dom/nodes/node_test.cc', 'engine/testing/rendered_frame_fixture.h', 1,
             "reaches up its layer's order (engine/dom/nodes includes engine/testing"),
            ('engine/dom/nodes/test/dom_test_support.h', 'engine/frame/in_process_frame.h', 1,
             "reaches up its layer's order (engine/dom/nodes includes engine/frame"),
            ('engine/bindings/core/wrappable_object_test.cc',
             'engine/bindings/core/test/binding_test_fixture.h', 0, 'layer order holds'),
            ('engine/dom/shadow/flat_tree_test.cc', 'engine/dom/nodes/test/dom_test_support.h', 0,
             'layer order holds'),
            ('engine/testing/frame/full_screen_frame_test.cc', 'engine/frame/frame_view.h', 0,
             'layer order holds'),
            ('engine/frame/frame.cc', 'engine/html/window_object.h', 0, 'layer order holds'),
            # The HTML classes' sub-folders: the timers' entry checks read the security policy
            # below them; the element classes sit below the window's script interfaces.
            ('engine/html/timers/timer_entry_checks.cc', 'engine/html/csp/csp_directive_list.h', 0,
             'layer order holds'),
            ('engine/html/elements/image_element.cc',
             'engine/html/window/window_style_bindings.h', 1,
             "reaches up its layer's order (engine/html/elements includes engine/html/window"),
            ('engine/css/resolver.cc', 'engine/dom/hooks/dom_style_hooks.h', 0, 'layer order holds'),
            # The style engine's sub-folders: property tables, selectors, values, media queries, the
            # declaration parser, the rules, the computed values, the resolver and the object model
            # below the rest of engine/css (the document's style engine state and its hooks), which
            # they reach only through contracts of their own.
            ('engine/css/properties/style_tables.cc', 'engine/css/values/style_value.h', 1,
             "reaches up its layer's order (engine/css/properties includes engine/css/values"),
            ('engine/css/selectors/selector_matcher.cc', 'engine/css/parser/selector_parser.h', 1,
             "reaches up its layer's order (engine/css/selectors includes engine/css/parser"),
            ('engine/css/values/token_sequence.cc', 'engine/css/parser/property_syntax.h', 1,
             "reaches up its layer's order (engine/css/values includes engine/css/parser"),
            ('engine/css/media/media_query_evaluator.cc',
             'engine/css/values/numeric_style_value.h', 0, 'layer order holds'),
            ('engine/css/parser/property_registry.cc', 'engine/css/style_engine_state.h', 1,
             "reaches up its layer's order (engine/css/parser includes engine/css, which comes"),
            ('engine/css/parser/style_parser_context.cc',
             'engine/css/rules/parsed_style_sheet.h', 1,
             "reaches up its layer's order (engine/css/parser includes engine/css/rules"),
            ('engine/css/rules/parsed_style_sheet.cc', 'engine/css/cssom/style_sheet.h', 1,
             "reaches up its layer's order (engine/css/rules includes engine/css/cssom"),
            ('engine/css/rules/matched_rule_recorder.cc', 'engine/css/resolver/style_cascade.h', 1,
             "reaches up its layer's order (engine/css/rules includes engine/css/resolver"),
            ('engine/css/rules/style_rule.cc', 'engine/css/parser/property_registry.h', 0,
             'layer order holds'),
            ('engine/css/computed/computed_style_values.cc', 'engine/css/rules/style_rule.h', 0,
             'layer order holds'),
            ('engine/css/computed/computed_style_difference.cc',
             'engine/css/resolver/property_appliers.h', 1,
             "reaches up its layer's order (engine/css/computed includes engine/css/resolver"),
            ('engine/css/resolver/style_cascade.cc', 'engine/css/computed/style_flags.h', 0,
             'layer order holds'),
            ('engine/css/resolver/rule_collection.cc', 'engine/css/style_engine_state.h', 1,
             "reaches up its layer's order (engine/css/resolver includes engine/css, which comes"),
            ('engine/css/resolver/rule_collection.cc',
             'engine/css/resolver/document_resolution_state.h', 0, 'layer order holds'),
            ('engine/css/resolver/style_resolution_engine.cc', 'engine/css/cssom/font_face.h', 1,
             "reaches up its layer's order (engine/css/resolver includes engine/css/cssom"),
            ('engine/css/cssom/font_face_set.cc', 'engine/css/resolver/style_resolution_engine.h',
             0, 'layer order holds'),
            ('engine/css/cssom/style_sheet.cc', 'engine/css/style_engine_state.h', 1,
             "reaches up its layer's order (engine/css/cssom includes engine/css, which comes"),
            ('engine/css/style_engine_state.cc', 'engine/css/cssom/document_font_selector.h', 0,
             'layer order holds'),
            ('engine/css/style_engine_state.cc', 'engine/css/values/property_set.h', 0,
             'layer order holds'),
            # Tests keep the order too: one that needs the style hooks lies with the test support
            # of the top of engine/css, not beside the folder it tests.
            ('engine/css/resolver/style_resolution_state_test.cc',
             'engine/css/style_dom_hooks.h', 1,
             "reaches up its layer's order (engine/css/resolver includes engine/css, which comes"),
            ('engine/css/test/style_resolution_state_test.cc', 'engine/css/style_dom_hooks.h', 0,
             'layer order holds'),
            ('engine/css/computed/computed_style_values_test.cc',
             'engine/css/computed/test/fake_layout_node.h', 0, 'layer order holds'),
            ('engine/css/values/style_value_test.cc', 'engine/css/properties/test/style_dump.h', 0,
             'layer order holds'),
            ('engine/css/values/gradient_image_test.cc',
             'engine/css/parser/test/gradient_test_support.h', 1,
             "reaches up its layer's order (engine/css/values includes engine/css/parser"),
            # Frames sit below their input handling, which sits below the engine's page.
            ('engine/frame/frame_view.cc', 'engine/frame/input/frame_event_handler.h', 1,
             "reaches up its layer's order (engine/frame includes engine/frame/input"),
            ('engine/frame/input/key_input_handler.cc', 'engine/frame/page/engine_page.h', 1,
             "reaches up its layer's order (engine/frame/input includes engine/frame/page"),
            ('engine/frame/page/engine_page.cc', 'engine/frame/input/frame_event_handler.h', 0,
             'layer order holds'),
            # The operating-system layer's own sub-folders: crash filters and the console below
            # its loose files (errors, GUIDs, paths) and their tests' support; above them the
            # certificate stores, COM and the kernel objects, then the diagnostics and the
            # registry, the desktop, the dialogs and services, and the shell at the top.
            ('win/exceptions/unhandled_exception_filter.cc', 'win/kernel/handles.h', 1,
             "reaches up its layer's order (win/exceptions includes win/kernel"),
            ('win/certificates/certificate_store.cc', 'win/last_error.h', 0, 'layer order holds'),
            ('win/problem_report.cc', 'win/kernel/synch.h', 1,
             "reaches up its layer's order (win includes win/kernel"),
            ('win/test/scratch_files.cc', 'win/desktop/modules.h', 1,
             "reaches up its layer's order (win includes win/desktop"),
            ('win/kernel/handles.cc', 'win/certificates/certificate_store.h', 0,
             'layer order holds'),
            ('win/kernel/synch.cc', 'win/registry/registry.h', 1,
             "reaches up its layer's order (win/kernel includes win/registry"),
            ('win/diagnostics/stack_walk.cc', 'win/kernel/handles.h', 0, 'layer order holds'),
            ('win/registry/internal/registry_store.cc', 'win/kernel/internal/wait.h', 0,
             'layer order holds'),
            ('win/registry/registry.cc', 'win/desktop/window.h', 1,
             "reaches up its layer's order (win/registry includes win/desktop"),
            ('win/desktop/monitors.h', 'win/com/com.h', 0, 'layer order holds'),
            ('win/desktop/test/shared_library_module.h', 'win/desktop/modules.h', 0,
             'layer order holds'),
            ('win/desktop/taskbar_state.cc', 'win/shell/taskbar_list.h', 1,
             "reaches up its layer's order (win/desktop includes win/shell"),
            ('win/desktop/icons.cc', 'win/dialogs/task_dialog.h', 1,
             "reaches up its layer's order (win/desktop includes win/dialogs"),
            ('win/dialogs/color_dialog.cc', 'win/desktop/gdi.h', 0, 'layer order holds'),
            ('win/services/speech_voice.cc', 'win/desktop/message_queue.h', 0,
             'layer order holds'),
            ('win/services/enhanced_metafile_fuzzer.cc', 'win/desktop/gdi.h', 0,
             'layer order holds'),
            ('win/services/printers.cc', 'win/shell/shell_item.h', 1,
             "reaches up its layer's order (win/services includes win/shell"),
            ('win/kernel/processes.cc', 'win/shell/shell_execute.h', 1,
             "reaches up its layer's order (win/kernel includes win/shell"),
            ('win/shell/com_class_table.cc', 'win/services/speech_voice.h', 0,
             'layer order holds'),
            ('engine/bindings/startup/cloned_value_fuzzer.cc',
             'engine/bindings/startup/engine_instance_starter.h', 0, 'layer order holds'),
            ('engine/bindings/serialization/cloned_value_fuzzer.cc',
             'engine/bindings/startup/engine_instance_starter.h', 1,
             "reaches up its layer's order (engine/bindings/serialization includes "
             'engine/bindings/startup'),
        ]
        for source, target, exit_code, expected in cases:
            with self.subTest(f'{source} includes {target}'), \
                    tempfile.TemporaryDirectory() as folder:
                root = Path(folder)
                for path, text in {source: includes(target), target: '#pragma once\n'}.items():
                    (root / path).parent.mkdir(parents=True, exist_ok=True)
                    (root / path).write_text(text)
                run = subprocess.run([sys.executable, CHECK, '--root', root, '--table', table],
                                     capture_output=True, text=True)
                self.assertEqual(run.returncode, exit_code, run.stdout + run.stderr)
                self.assertIn(expected, run.stdout)

if __name__ == '__main__':
    unittest.main()
