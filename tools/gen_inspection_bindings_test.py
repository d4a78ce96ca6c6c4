#!/usr/bin/env python3
"""Tests that tools/gen-inspection-bindings refuses descriptions that break its naming rules."""

import copy
import importlib.machinery
import importlib.util
import json
import os
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
loader = importlib.machinery.SourceFileLoader("gen", os.path.join(HERE, "gen-inspection-bindings"))
module_spec = importlib.util.spec_from_loader("gen", loader)
gen = importlib.util.module_from_spec(module_spec)
loader.exec_module(gen)

with open(gen.DATA, encoding="utf-8") as f:
    DESCRIPTION = json.load(f)


def node_tree():
    return copy.deepcopy(DESCRIPTION["domains"][0])


def check(domain):
    gen.Domain(domain).check()


class GeneratorRulesTest(unittest.TestCase):
    def test_the_description_passes_and_method_names_are_lower_camel(self):
        domain = gen.Domain(node_tree())
        domain.check()
        self.assertEqual(domain.method("GetRootNode"), "NodeTree.getRootNode")
        self.assertEqual(gen.snake("includeUserAgentShadowDOM"), "include_user_agent_shadow_dom")

    def refused(self, domain, text):
        with self.assertRaises(gen.DescriptionError) as caught:
            check(domain)
        self.assertIn(text, str(caught.exception))

    def test_a_role_spelt_two_ways_is_refused(self):
        domain = node_tree()
        # A notification naming the node id must use the node id's key.
        notification = [n for n in domain["notifications"] if n["name"] == "AttributeChanged"][0]
        notification["params"][0] = "elementId integer"
        self.refused(domain, "one role, several texts")

    def test_an_undeclared_shared_key_is_refused(self):
        domain = node_tree()
        domain["commands"][4]["results"] = ["query string[]"]
        self.refused(domain, "'query' is used by 2 lists")

    def test_a_repeated_key_or_command_is_refused(self):
        domain = node_tree()
        domain["commands"][5]["params"].append("depth integer")
        self.refused(domain, "appears twice")
        domain = node_tree()
        domain["commands"].append({"name": "Enable"})
        self.refused(domain, "unique")

    def test_records_need_the_conversions_they_are_used_with(self):
        domain = node_tree()
        domain["commands"][0]["params"] = ["node NodeTreeNodeRecord"]
        self.refused(domain, "has no reader")

    def test_redirects_lead_to_commands(self):
        domain = node_tree()
        domain["redirects"] = [{"from": "NodeTree.old", "to": "NodeTree.missing"}]
        self.refused(domain, "not a command")
        # Another domain's command is served by that domain's dispatcher; the name must be whole.
        domain["redirects"] = [{"from": "NodeTree.old", "to": "Other.command"}]
        check(domain)
        domain["redirects"] = [{"from": "NodeTree.old", "to": "other command"}]
        self.refused(domain, "not a full method name")

    def test_notifications_share_a_record_only_with_one_layout(self):
        domain = node_tree()
        removed = [n for n in domain["notifications"] if n["name"] == "AttributeRemoved"][0]
        changed = [n for n in domain["notifications"] if n["name"] == "AttributeChanged"][0]
        removed["record"] = changed["record"] = "NodeTreeAttributeParams"
        self.refused(domain, "notifications of different members")
        removed["params"] = list(changed["params"])
        check(domain)

    def test_imported_records_need_the_conversion_their_use_calls_for(self):
        # Imported records keep (file, written, read); a parameter needs a reader there.
        known = {"NodeTreeNodeRecord": ("node_tree", True, False),
                 "NodeTreeRectangle": ("node_tree", True, True)}
        domain = {"name": "Other", "file": "other", "imports": list(known),
                  "commands": [{"name": "Take", "params": ["clip NodeTreeRectangle"]}]}
        gen.Domain(copy.deepcopy(domain), known).check()
        domain["commands"][0]["params"] = ["node NodeTreeNodeRecord"]
        with self.assertRaises(gen.DescriptionError) as caught:
            gen.Domain(copy.deepcopy(domain), known).check()
        self.assertIn("has no reader", str(caught.exception))

    def test_lists_of_lists_and_embedded_json_are_for_what_is_only_written(self):
        domain = {"name": "Other", "file": "other",
                  "records": [{"name": "OtherThing", "read": False, "write": True,
                               "fields": ["stack? json"]}],
                  "commands": [{"name": "Time", "results": ["timings number[][]"]}]}
        check(copy.deepcopy(domain))
        refused = copy.deepcopy(domain)
        refused["commands"][0]["params"] = ["timings number[][]"]
        refused["commands"][0]["results"] = []
        self.refused(refused, "lists of lists")
        refused = copy.deepcopy(domain)
        refused["records"][0]["read"] = True
        self.refused(refused, "unknown type 'json'")

    def test_record_names_take_the_domain_prefix_and_operations_no_command_name(self):
        domain = {"name": "OtherLayer", "file": "other",
                  "records": [{"name": "OtherTile", "read": True, "write": True,
                               "fields": ["x number"]}]}
        self.refused(copy.deepcopy(domain), "names start with the domain's")
        domain["prefix"] = "Other"
        check(copy.deepcopy(domain))
        domain["prefix"] = "Layer"
        self.refused(copy.deepcopy(domain), "does not begin the domain's name")
        domain["prefix"] = "Other"
        domain["commands"] = [{"name": "Enable"}]
        domain["operations"] = [{"name": "Enable"}]
        self.refused(domain, "no command's name")

    def test_roles_shared_across_domains_keep_one_text(self):
        domains, known = {}, {}
        for d in copy.deepcopy(DESCRIPTION["domains"]):
            domain = gen.Domain(d, known)
            for name in domain.record_order:
                known[name] = (domain.file, domain.records[name]["write"],
                               domain.records[name]["read"])
            domains[domain.name] = domain
        gen.check_cross_domain_links(DESCRIPTION["links"], domains)
        with self.assertRaises(gen.DescriptionError) as caught:
            gen.check_cross_domain_links([["DomBreakpoint param SetRequestBreakpoint 1",
                                           "MessageLog record MessageLogEntry 6"]], domains)
        self.assertIn("across domains", str(caught.exception))
        with self.assertRaises(gen.DescriptionError):
            gen.check_cross_domain_links([["Missing param X 1"]], domains)


if __name__ == "__main__":
    unittest.main()
