#!/usr/bin/env python3
"""Drives tests/apps/inspection from outside, as an inspection client would.

  drive.py --kiln path/to/kiln --app tests/apps/inspection

Starts kiln with --inspection-port on a free loopback port, reads the target list over HTTP,
opens the page target's WebSocket, sets the page offline with the emulation command, asks the
capability query, and then lets the app load again: that load must fail as disconnected (-106).
Every wait is bounded, so a server that never answers fails the test instead of hanging it.
"""
import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import urllib.request

import websocket


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def fail(message, kiln=None):
    if kiln is not None:
        kiln.kill()
        out, err = kiln.communicate(timeout=30)
        sys.stderr.write("kiln stdout:\n%s\nkiln stderr:\n%s\n" % (out, err))
    sys.exit("inspection test: " + message)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kiln", required=True)
    parser.add_argument("--app", required=True)
    args = parser.parse_args()

    port = free_port()
    log_dir = tempfile.mkdtemp(prefix="kiln-network-log-")
    log_path = os.path.join(log_dir, "network.jsonl")
    kiln = subprocess.Popen([args.kiln, "--inspection-port=%d" % port,
                             "--network-log=" + log_path, args.app],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    # The app prints its first record once the page view has loaded.
    line = kiln.stdout.readline()
    while line.strip() == "":
        if kiln.poll() is not None:
            fail("kiln ended before the page loaded", kiln)
        line = kiln.stdout.readline()
    ready = json.loads(line)
    if ready.get("first") != ["finished"]:
        fail("the first load did not finish: %s" % line, kiln)

    with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=30) as answer:
        targets = json.load(answer)
    pages = [t for t in targets if t.get("type") == "page"]
    if not pages:
        fail("no page in the target list: %s" % targets, kiln)
    address = pages[0]["webSocketDebuggerUrl"]
    if not address.startswith("ws://127.0.0.1:%d/" % port):
        fail("the target's address is not the loopback server's: " + address, kiln)

    client = websocket.create_connection(address, timeout=30)
    client.send(json.dumps({"id": 1, "method": "Network.emulateNetworkConditions",
                            "params": {"offline": True, "latency": 0,
                                       "downloadThroughput": 0, "uploadThroughput": 0}}))
    reply = json.loads(client.recv())
    if reply != {"id": 1, "result": {}}:
        fail("emulation reply: %s" % reply, kiln)
    client.send(json.dumps({"id": 2, "method": "Network.canEmulateNetworkConditions"}))
    reply = json.loads(client.recv())
    if reply != {"id": 2, "result": {"result": True}}:
        fail("capability reply: %s" % reply, kiln)
    client.send(json.dumps({"id": 3, "method": "Page.reload"}))
    reply = json.loads(client.recv())
    if reply.get("id") != 3 or reply.get("error", {}).get("code") != -32601:
        fail("other methods: %s" % reply, kiln)
    client.close()

    # The app's own server is not the page's network: /go reaches it, and the page loads again.
    with urllib.request.urlopen("http://127.0.0.1:%d/go" % ready["server"], timeout=30) as go:
        go.read()
    try:
        out, err = kiln.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        fail("kiln did not end after the second load", kiln)
    second = [json.loads(l) for l in out.splitlines() if l.strip()]
    if second != [{"second": ["failed", -106]}] or kiln.returncode != 0:
        sys.stderr.write(err)
        fail("second load: %s (exit %d)" % (out, kiln.returncode))
    check_network_log(log_path)
    shutil.rmtree(log_dir)
    print("inspection test: passed")


def check_network_log(path):
    """The log is JSON lines: the constants first, then events with one start and one end of
    each request."""
    with open(path, encoding="utf-8") as log:
        lines = [json.loads(line) for line in log]
    if not lines or "constants" not in lines[0]:
        fail("the network log does not open with its constants")
    if "--network-log=" not in lines[0]["constants"]["clientInfo"]["command_line"]:
        fail("the constants lack the command line: %s" % lines[0])
    requests = {}
    for event in lines[1:]:
        if event["type"] != "request":
            continue
        phases = requests.setdefault(event["source"], [])
        phases.append(event["phase"])
    if len(requests) < 2:
        fail("the log holds fewer than the two page loads: %s" % lines)
    for source, phases in requests.items():
        if phases != ["start", "end"]:
            fail("request %s logged %s" % (source, phases))
    errors = [e for e in lines[1:] if e["type"] == "error"]
    if not any(e["params"].get("net_error") == -106 for e in errors):
        fail("the offline load left no error event: %s" % lines)


if __name__ == "__main__":
    main()
