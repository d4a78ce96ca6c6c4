#!/usr/bin/env python3
"""Drives tests/apps/inspection from outside, as an inspection client would.

  drive.py --kiln path/to/kiln --app tests/apps/inspection

Starts kiln with --inspection-port on a free loopback port and reads the address it prints, with
its token, from standard error. Reads the target list under the token and finds the page view by
its URL and title; checks each refusal of the server over real sockets; opens the page's socket,
sets the page offline with the emulation command, asks the capability query, reads the page's
tree (html with head and body), a styled paragraph's matched rules and an insertion the page's
script makes; then lets the app load again: that load must fail as
disconnected (-106). The WebSocket client is written here over the socket module. Every wait is
bounded, so a server that never answers fails the test instead of hanging it.
"""
import argparse
import base64
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import urllib.request

TIMEOUT = 30


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Kiln:
    """The process, with its standard error read on a thread so that it never blocks."""

    def __init__(self, args):
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True)
        self.err_lines = []
        self.address = None
        self.address_seen = threading.Event()
        self.reader = threading.Thread(target=self._read_err, daemon=True)
        self.reader.start()

    def _read_err(self):
        for line in self.process.stderr:
            self.err_lines.append(line)
            found = re.match(r"kiln: inspection server at (http://\S+)$", line.rstrip("\n"))
            if found and self.address is None:
                self.address = found.group(1)
                self.address_seen.set()

    def stderr(self):
        self.reader.join(timeout=TIMEOUT)
        return "".join(self.err_lines)


def fail(message, kiln=None):
    if kiln is not None:
        kiln.process.kill()
        kiln.process.wait(timeout=TIMEOUT)
        out = kiln.process.stdout.read()
        sys.stderr.write("kiln stdout:\n%s\nkiln stderr:\n%s\n" % (out, kiln.stderr()))
    sys.exit("inspection test: " + message)


def raw_request(port, text):
    """Sends `text` as it stands and reads the answer to the end."""
    with socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT) as peer:
        peer.sendall(text.encode("latin-1"))
        answer = b""
        while True:
            chunk = peer.recv(65536)
            if not chunk:
                return answer.decode("latin-1")
            answer += chunk


class WebSocket:
    """A minimal RFC 6455 client: masked frames out, whole messages in."""

    KEY = base64.b64encode(b"kiln-inspection!").decode()

    def __init__(self, port, path, extra=""):
        self.peer = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
        self.peer.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\n"
                           "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\n"
                           "Sec-WebSocket-Version: 13\r\n%s\r\n"
                           % (path, port, self.KEY, extra)).encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            chunk = self.peer.recv(65536)
            if not chunk:
                break
            self.buffer += chunk
        head, _, self.buffer = self.buffer.partition(b"\r\n\r\n")
        self.status = head.split(b"\r\n")[0].decode("latin-1")

    def send_frame(self, opcode, payload, final=True):
        mask = os.urandom(4)
        head = bytes([(0x80 if final else 0) | opcode])
        if len(payload) < 126:
            head += bytes([0x80 | len(payload)])
        elif len(payload) < 65536:
            head += bytes([0x80 | 126]) + struct.pack(">H", len(payload))
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", len(payload))
        key = (mask * (len(payload) // 4 + 1))[:len(payload)]
        masked = (int.from_bytes(payload, "big") ^ int.from_bytes(key, "big")).to_bytes(
            len(payload), "big")
        self.peer.sendall(head + mask + masked)

    def send_text(self, text):
        self.send_frame(0x1, text.encode())

    def _fill(self, count):
        while len(self.buffer) < count:
            chunk = self.peer.recv(65536)
            if not chunk:
                raise EOFError("the server closed the socket")
            self.buffer += chunk

    def read_frame(self):
        self._fill(2)
        opcode = self.buffer[0] & 0x0F
        length = self.buffer[1] & 0x7F
        offset = 2
        if length == 126:
            self._fill(4)
            length = struct.unpack(">H", self.buffer[2:4])[0]
            offset = 4
        elif length == 127:
            self._fill(10)
            length = struct.unpack(">Q", self.buffer[2:10])[0]
            offset = 10
        self._fill(offset + length)
        payload = self.buffer[offset:offset + length]
        self.buffer = self.buffer[offset + length:]
        return opcode, payload

    def read_json(self):
        opcode, payload = self.read_frame()
        if opcode != 0x1:
            raise ValueError("expected a text frame, got opcode %d: %r" % (opcode, payload))
        return json.loads(payload)

    def close(self):
        self.peer.close()


def call(client, call_id, method, params=None):
    """Sends a command and reads up to its reply; the notifications before it come back too."""
    command = {"id": call_id, "method": method}
    if params is not None:
        command["params"] = params
    client.send_text(json.dumps(command))
    notifications = []
    while True:
        message = client.read_json()
        if message.get("id") == call_id:
            return message, notifications
        notifications.append(message)


def find_node(node, test):
    """The first node of a tree record, in tree order, that passes `test`."""
    if test(node):
        return node
    for child in node.get("children", []):
        found = find_node(child, test)
        if found is not None:
            return found
    return None


def check_refusals(kiln, port, token, page_path):
    """Each refusal of the server, and that it answers nothing else."""
    host = "Host: 127.0.0.1:%d\r\n" % port
    upgrade = ("Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
               "Sec-WebSocket-Key: %s\r\n" % WebSocket.KEY)
    cases = [
        ("no token", "GET /targets HTTP/1.1\r\n%s\r\n" % host, 404),
        ("a wrong token", "GET /%s/targets HTTP/1.1\r\n%s\r\n" % ("0" * 32, host), 404),
        ("a foreign host", "GET /%s/targets HTTP/1.1\r\nHost: attacker.test:%d\r\n\r\n"
         % (token, port), 403),
        ("a foreign origin", "GET %s HTTP/1.1\r\n%sOrigin: http://attacker.test\r\n%s\r\n"
         % (page_path, host, upgrade), 403),
        ("another method", "POST /%s/targets HTTP/1.1\r\n%sContent-Length: 0\r\n\r\n"
         % (token, host), 405),
        ("a head over 8 KiB", "GET /%s/targets HTTP/1.1\r\n%sX-Pad: %s\r\n\r\n"
         % (token, host, "a" * 8192), 431),
    ]
    for what, request, status in cases:
        answer = raw_request(port, request)
        if not answer.startswith("HTTP/1.1 %d " % status):
            fail("%s: expected %d, got %r" % (what, status, answer[:200]), kiln)
        if token in answer or "[" in answer.partition("\r\n\r\n")[2]:
            fail("%s: the refusal answered more than its status: %r" % (what, answer), kiln)

    # Refusals on an open socket close it with their status.
    for what, send, status in [
            ("a binary message", lambda ws: ws.send_frame(0x2, b"{}"), 1003),
            ("a message over 16 MiB", lambda ws: ws.send_frame(0x1, b"x" * (16 * 1024 * 1024 + 1)),
             1009)]:
        ws = WebSocket(port, page_path)
        if not ws.status.startswith("HTTP/1.1 101 "):
            fail("%s: the upgrade was refused: %s" % (what, ws.status), kiln)
        try:
            send(ws)
        except OSError:
            pass  # the server may close before the whole message is in
        opcode, payload = ws.read_frame()
        if opcode != 0x8 or payload[:2] != struct.pack(">H", status):
            fail("%s: expected a close with %d, got %d %r" % (what, status, opcode, payload), kiln)
        ws.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kiln", required=True)
    parser.add_argument("--app", required=True)
    args = parser.parse_args()

    port = free_port()
    log_dir = tempfile.mkdtemp(prefix="kiln-network-log-")
    log_path = os.path.join(log_dir, "network.jsonl")
    kiln = Kiln([args.kiln, "--inspection-port=%d" % port, "--network-log=" + log_path,
                 args.app])
    # The app prints its first record once the page view has loaded.
    line = kiln.process.stdout.readline()
    while line.strip() == "":
        if kiln.process.poll() is not None:
            fail("kiln ended before the page loaded", kiln)
        line = kiln.process.stdout.readline()
    ready = json.loads(line)
    if ready.get("first") != ["finished"]:
        fail("the first load did not finish: %s" % line, kiln)

    if not kiln.address_seen.wait(TIMEOUT):
        fail("kiln printed no inspection server address", kiln)
    found = re.fullmatch(r"http://127\.0\.0\.1:(\d+)/([0-9a-f]{32})/", kiln.address)
    if not found or int(found.group(1)) != port:
        fail("the printed address is not the server's: " + kiln.address, kiln)
    token = found.group(2)

    with urllib.request.urlopen(kiln.address + "targets", timeout=TIMEOUT) as answer:
        targets = json.load(answer)
    page_url = "http://127.0.0.1:%d/first" % ready["server"]
    pages = [t for t in targets if t.get("url") == page_url]
    if len(pages) != 1 or pages[0].get("title") != "/first" or pages[0].get("kind") != "page":
        fail("the target list does not name the page view: %s" % targets, kiln)
    address = pages[0]["socket"]
    prefix = "ws://127.0.0.1:%d/%s/page/" % (port, token)
    if address != prefix + pages[0]["id"]:
        fail("the target's socket is not under the token: " + address, kiln)
    page_path = address[len("ws://127.0.0.1:%d" % port):]

    check_refusals(kiln, port, token, page_path)

    client = WebSocket(port, page_path, "Origin: http://127.0.0.1:%d\r\n" % port)
    if not client.status.startswith("HTTP/1.1 101 "):
        fail("the page's socket was refused: " + client.status, kiln)
    second = raw_request(port, "GET %s HTTP/1.1\r\nHost: localhost:%d\r\nUpgrade: websocket\r\n"
                         "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                         "Sec-WebSocket-Key: %s\r\n\r\n" % (page_path, port, WebSocket.KEY))
    if not second.startswith("HTTP/1.1 409 "):
        fail("a second client of the page was not refused: %r" % second[:200], kiln)
    client.send_text(json.dumps({"id": 1, "method": "Network.emulateNetworkConditions",
                                 "params": {"offline": True, "latency": 0,
                                            "downloadThroughput": 0, "uploadThroughput": 0}}))
    reply = client.read_json()
    if reply != {"id": 1, "result": {}}:
        fail("emulation reply: %s" % reply, kiln)
    client.send_text(json.dumps({"id": 2, "method": "Network.canEmulateNetworkConditions"}))
    reply = client.read_json()
    if reply != {"id": 2, "result": {"result": True}}:
        fail("capability reply: %s" % reply, kiln)
    # Everything else is the page's inspection session's to answer.
    client.send_text(json.dumps({"id": 3, "method": "Kiln.ping"}))
    reply = client.read_json()
    if reply.get("id") != 3 or reply.get("error", {}).get("code") != -32601:
        fail("the page's session: %s" % reply, kiln)
    client.send_text(json.dumps({"id": 4, "method": "NodeTree.enable"}))
    reply = client.read_json()
    if reply != {"id": 4, "result": {}}:
        fail("enabling the node tree: %s" % reply, kiln)
    client.send_text(json.dumps({"id": 5, "method": "NodeTree.getRootNode",
                                 "params": {"depth": 2}}))
    reply = client.read_json()
    root = reply.get("result", {}).get("root", {})
    html = (root.get("children") or [{}])[0]
    names = [child.get("localName") for child in html.get("children", [])]
    if reply.get("id") != 5 or html.get("localName") != "html" or names != ["head", "body"]:
        fail("the page's tree: %s" % reply, kiln)
    # The whole tree: the styled paragraph's id, then its matched rules from the page's sheet.
    reply, _ = call(client, 6, "NodeTree.getRootNode", {"depth": -1})
    styled = find_node(reply.get("result", {}).get("root", {}),
                       lambda node: "hi" in node.get("attributes", []))
    if styled is None:
        fail("no styled paragraph in the tree: %s" % reply, kiln)
    reply, _ = call(client, 7, "Cascade.enable")
    if reply != {"id": 7, "result": {}}:
        fail("enabling the style domain: %s" % reply, kiln)
    reply, _ = call(client, 8, "Cascade.collectNodeMatches", {"nodeId": styled["nodeId"]})
    if reply.get("id") != 8 or '"text": "p.hi"' not in json.dumps(reply.get("result")):
        fail("the paragraph's matched rules: %s" % reply, kiln)
    # The page's script inserts into the body, which the tree above sent: a notification follows.
    for _ in range(50):
        message = client.read_json()
        if message.get("method") == "NodeTree.childInserted":
            break
    else:
        fail("no insertion was reported", kiln)
    # A message far over a megabyte is under the cap and reaches the page whole.
    reply, _ = call(client, 9, "NodeTree.getRootNode", {"pad": "x" * (3 * 1024 * 1024)})
    if reply.get("id") != 9:
        fail("the large message: %s" % reply, kiln)
    client.close()
    # The socket went and its session with it: the page takes a new client.
    again = WebSocket(port, page_path)
    if not again.status.startswith("HTTP/1.1 101 "):
        fail("the page refused a client after the first went: " + again.status, kiln)
    reply, _ = call(again, 4, "Cascade.enable")
    if reply.get("id") != 4:
        fail("the second session: %s" % reply, kiln)
    again.close()

    # The app's own server is not the page's network: /go reaches it, and the page loads again.
    with urllib.request.urlopen("http://127.0.0.1:%d/go" % ready["server"], timeout=TIMEOUT) as go:
        go.read()
    try:
        kiln.process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        fail("kiln did not end after the second load", kiln)
    out = kiln.process.stdout.read()
    err = kiln.stderr()
    second = [json.loads(l) for l in out.splitlines() if l.strip()]
    if second != [{"second": ["failed", -106]}] or kiln.process.returncode != 0:
        sys.stderr.write(err)
        fail("second load: %s (exit %d)" % (out, kiln.process.returncode))
    if err.count(token) != 1:
        sys.stderr.write(err)
        fail("the token shows on standard error beyond the address line")
    check_network_log(log_path, token)
    shutil.rmtree(log_dir)
    print("inspection test: passed")


def check_network_log(path, token):
    """The log is JSON lines: the constants first, then events with one start and one end of
    each request."""
    with open(path, encoding="utf-8") as log:
        text = log.read()
    if token in text:
        fail("the network log holds the inspection token")
    lines = [json.loads(line) for line in text.splitlines()]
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
