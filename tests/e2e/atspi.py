"""Reads the program's accessibility tree as a screen reader meets it: over AT-SPI, on the
accessibility bus that the bus launcher of the script's private session runs.

Standard library only, so a small D-Bus client of its own: it authenticates as the user (EXTERNAL),
sends method calls and reads their replies, many at a time, and decodes the replies' bodies. The
tree is walked from the registry's root through every application's windows.

    tree = AccessibilityTree(session_bus_address)
    for node in tree.nodes():
        print(node.role, node.name)
"""

import os
import socket
import struct
import time
import urllib.parse

# AT-SPI state bits (AtspiStateType).
EDITABLE = 7
FOCUSABLE = 11
SENSITIVE = 24
VISIBLE = 30

ACCESSIBLE = "org.a11y.atspi.Accessible"
ACTION = "org.a11y.atspi.Action"
PROPERTIES = "org.freedesktop.DBus.Properties"
REGISTRY = "org.a11y.atspi.Registry"
ROOT = "/org/a11y/atspi/accessible/root"

# What a player operates: a node of one of these roles must carry a name.
CONTROL_ROLES = {
    "button", "push button", "toggle button", "check box", "radio button", "switch", "slider", "spin button",
    "combo box", "entry", "search box", "password text", "link", "menu item", "check menu item",
    "radio menu item", "page tab", "list item", "tree item",
}
# The names GTK gives a button's role.
BUTTON_ROLES = {"button", "push button"}
# The direction isolation marks drawn text carries: a screen reader would read them out.
ISOLATION_MARKS = ("\u2068", "\u2069")


# What holds controls rather than being one: a scroll area that takes the focus to scroll by keys
# is still a place, not a control.
CONTAINER_ROLES = {
    "application", "frame", "window", "dialog", "group", "panel", "filler", "scroll pane", "viewport", "list",
    "table", "tree", "tree table", "layered pane", "page tab list", "tool bar", "menu bar", "menu",
}


class DBusError(Exception):
    """A call answered with an error, or a connection that failed."""


def _align(offset, size):
    return (offset + size - 1) // size * size


class _Writer:
    def __init__(self):
        self.data = bytearray()

    def pad(self, size):
        self.data += bytes(_align(len(self.data), size) - len(self.data))

    def byte(self, value):
        self.data.append(value)

    def uint32(self, value):
        self.pad(4)
        self.data += struct.pack("<I", value)

    def string(self, text, length_size=4):
        raw = text.encode()
        if length_size == 1:
            self.byte(len(raw))
        else:
            self.uint32(len(raw))
        self.data += raw + b"\0"

    def variant(self, signature, value):
        self.string(signature, 1)
        if signature in ("s", "o"):
            self.string(value)
        elif signature == "g":
            self.string(value, 1)
        elif signature == "u":
            self.uint32(value)
        else:
            raise ValueError(f"cannot write a variant of {signature}")


class _Reader:
    """Decodes values of a signature from a message's body."""

    FIXED = {"y": ("<B", 1), "b": ("<I", 4), "n": ("<h", 2), "q": ("<H", 2), "i": ("<i", 4), "u": ("<I", 4),
             "x": ("<q", 8), "t": ("<Q", 8), "d": ("<d", 8), "h": ("<I", 4)}

    def __init__(self, data, offset=0):
        self.data = data
        self.offset = offset

    def align(self, size):
        self.offset = _align(self.offset, size)

    def values(self, signature):
        out = []
        at = 0
        while at < len(signature):
            end = _single_type_end(signature, at)
            out.append(self.value(signature[at:end]))
            at = end
        return out

    def value(self, kind):
        code = kind[0]
        if code in self.FIXED:
            fmt, size = self.FIXED[code]
            self.align(size)
            (value,) = struct.unpack_from(fmt, self.data, self.offset)
            self.offset += size
            return bool(value) if code == "b" else value
        if code in "so":
            self.align(4)
            (length,) = struct.unpack_from("<I", self.data, self.offset)
            start = self.offset + 4
            self.offset = start + length + 1
            return self.data[start:start + length].decode(errors="replace")
        if code == "g":
            length = self.data[self.offset]
            start = self.offset + 1
            self.offset = start + length + 1
            return self.data[start:start + length].decode()
        if code == "v":
            signature = self.value("g")
            return self.value(signature)
        if code == "a":
            self.align(4)
            (length,) = struct.unpack_from("<I", self.data, self.offset)
            self.offset += 4
            element = kind[1:]
            self.align(8 if element[0] in "xtd({" else _alignment(element[0]))
            end = self.offset + length
            items = []
            while self.offset < end:
                items.append(self.value(element))
            if element[0] == "{":
                return dict(items)
            return items
        if code in "({":
            self.align(8)
            return tuple(self.values(kind[1:-1]))
        raise ValueError(f"cannot read {kind}")


def _alignment(code):
    return {"y": 1, "g": 1, "v": 1, "n": 2, "q": 2, "x": 8, "t": 8, "d": 8, "(": 8, "{": 8}.get(code, 4)


def _single_type_end(signature, at):
    code = signature[at]
    if code == "a":
        return _single_type_end(signature, at + 1)
    if code in "({":
        close = ")" if code == "(" else "}"
        depth = 0
        for end in range(at, len(signature)):
            if signature[end] == code:
                depth += 1
            elif signature[end] == close:
                depth -= 1
                if depth == 0:
                    return end + 1
        raise ValueError(f"unbalanced signature {signature}")
    return at + 1


def _connect(address):
    """A socket to the first usable unix address of a D-Bus address list."""
    for entry in address.split(";"):
        transport, _, options = entry.partition(":")
        if transport != "unix":
            continue
        fields = dict(option.split("=", 1) for option in options.split(",") if "=" in option)
        fields = {key: urllib.parse.unquote(value) for key, value in fields.items()}
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        if "path" in fields:
            sock.connect(fields["path"])
        elif "abstract" in fields:
            sock.connect("\0" + fields["abstract"])
        else:
            sock.close()
            continue
        return sock
    raise DBusError(f"no unix address to connect to in {address!r}")


class Bus:
    """One connection to a message bus: method calls out, their replies in."""

    def __init__(self, address, timeout=10.0):
        self.sock = _connect(address)
        self.sock.settimeout(timeout)
        self.serial = 0
        self.buffer = b""
        self.replies = {}
        self.sock.sendall(b"\0AUTH EXTERNAL " + str(os.getuid()).encode().hex().encode() + b"\r\n")
        answer = self._line()
        if not answer.startswith(b"OK"):
            raise DBusError(f"the bus refused the user: {answer!r}")
        self.sock.sendall(b"BEGIN\r\n")
        self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello")

    def close(self):
        self.sock.close()

    def _line(self):
        while b"\r\n" not in self.buffer:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise DBusError("the bus closed the connection")
            self.buffer += chunk
        line, _, self.buffer = self.buffer.partition(b"\r\n")
        return line

    def send(self, destination, path, interface, member, signature="", args=()):
        """Sends a method call; returns its serial, to `reply` later."""
        self.serial += 1
        body = _Writer()
        for code, value in zip(signature, args):
            if code == "s":
                body.string(value)
            elif code == "i":
                body.pad(4)
                body.data += struct.pack("<i", value)
            else:
                raise ValueError(f"cannot send an argument of {code}")
        fields = [(1, "o", path), (2, "s", interface), (3, "s", member), (6, "s", destination)]
        if signature:
            fields.append((8, "g", signature))
        header = _Writer()
        header.data += b"l\x01\x00\x01"
        header.uint32(len(body.data))
        header.uint32(self.serial)
        array = _Writer()
        for code, kind, value in fields:
            array.pad(8)
            array.byte(code)
            array.variant(kind, value)
        # The array's length counts from its first element, which starts 8-aligned at offset 16.
        header.uint32(len(array.data))
        header.data += array.data
        header.pad(8)
        self.sock.sendall(bytes(header.data) + bytes(body.data))
        return self.serial

    def _message(self):
        """The next message off the connection: (type, reply serial, signature, error name, body)."""
        while len(self.buffer) < 16:
            self._fill()
        if self.buffer[0:1] != b"l":
            raise DBusError("a big-endian message, which this client does not read")
        kind = self.buffer[1]
        body_length, _, fields_length = struct.unpack_from("<III", self.buffer, 4)
        start = _align(16 + fields_length, 8)
        total = start + body_length
        while len(self.buffer) < total:
            self._fill()
        message, self.buffer = self.buffer[:total], self.buffer[total:]
        reader = _Reader(message, 12)
        fields = dict(reader.value("a(yv)"))
        return kind, fields.get(5), fields.get(8, ""), fields.get(4), _Reader(message, start)

    def _fill(self):
        chunk = self.sock.recv(65536)
        if not chunk:
            raise DBusError("the bus closed the connection")
        self.buffer += chunk

    def reply(self, serial):
        """The decoded body of the reply to call `serial`, as a list of values; raises on an error."""
        while serial not in self.replies:
            kind, reply_to, signature, error, body = self._message()
            if kind in (2, 3) and reply_to is not None:
                self.replies[reply_to] = (kind, error, body.values(signature))
        kind, error, values = self.replies.pop(serial)
        if kind == 3:
            raise DBusError(f"{error}: {values[0] if values else ''}")
        return values

    def call(self, destination, path, interface, member, signature="", args=()):
        return self.reply(self.send(destination, path, interface, member, signature, args))


class Node:
    """One accessible object: its role's name, its name, its description, its state bits and its
    children."""

    def __init__(self, bus_name, path, role, name, states, children, parent, description=""):
        self.bus_name = bus_name
        self.path = path
        self.role = role
        self.name = name
        self.description = description
        self.states = states
        self.children = children
        self.parent = parent

    def has(self, state):
        word, bit = divmod(state, 32)
        return word < len(self.states) and bool(self.states[word] >> bit & 1)

    def inside_control(self):
        """Whether the node is a part of a control that holds it (a drop-down's button, a menu
        button's toggle): a screen reader names the control, not its parts."""
        node = self.parent
        while node is not None:
            if node.role in CONTROL_ROLES:
                return True
            node = node.parent
        return False

    def within(self, other):
        """Whether the node lies inside `other`."""
        node = self.parent
        while node is not None:
            if node is other:
                return True
            node = node.parent
        return False

    def where(self):
        """The roles and names from the window down to this node, to say where a finding lies."""
        chain = []
        node = self
        while node is not None:
            chain.append(f"{node.role} {node.name!r}")
            node = node.parent
        return " < ".join(chain[:4])

    def __repr__(self):
        return f"{self.role} {self.name!r}"


def accessibility_bus_address(session_address, patience=10.0):
    """The accessibility bus's address, from the bus launcher on the session bus."""
    deadline = time.monotonic() + patience
    while True:
        session = Bus(session_address)
        try:
            return session.call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress")[0]
        except DBusError:
            if time.monotonic() > deadline:
                raise
        finally:
            session.close()
        time.sleep(0.1)


def _generic_name(name):
    """GTK names a node without a name of its own after its widget type (GtkMenuButton, QelFixed):
    a screen reader reads that out, but it names nothing a player knows."""
    return not name.strip() or (name[:3] in ("Gtk", "Adw", "Qel") and name.isidentifier())


class AccessibilityTree:
    """A reading of every application's accessible objects on the accessibility bus."""

    def __init__(self, session_address):
        self.bus = Bus(accessibility_bus_address(session_address))

    def close(self):
        self.bus.close()

    def nodes(self):
        """Every node under the registry's root, read level by level, each level's calls sent
        together."""
        # The program registers its root a moment after its window shows.
        deadline = time.monotonic() + 10
        apps = self.bus.call(REGISTRY, ROOT, ACCESSIBLE, "GetChildren")[0]
        while not apps and time.monotonic() < deadline:
            time.sleep(0.1)
            apps = self.bus.call(REGISTRY, ROOT, ACCESSIBLE, "GetChildren")[0]
        level = [(name, path, None) for name, path in apps]
        found = []
        while level:
            asked = []
            for name, path, parent in level:
                serials = (self.bus.send(name, path, ACCESSIBLE, "GetRoleName"),
                           self.bus.send(name, path, PROPERTIES, "GetAll", "s", (ACCESSIBLE,)),
                           self.bus.send(name, path, ACCESSIBLE, "GetState"),
                           self.bus.send(name, path, ACCESSIBLE, "GetChildren"))
                asked.append((name, path, parent, serials))
            level = []
            for name, path, parent, serials in asked:
                try:
                    role, texts, states, children = (self.bus.reply(serial)[0] for serial in serials)
                except DBusError:
                    # A node gone between the two readings (a card closing) is passed over.
                    continue
                node = Node(name, path, role, texts.get("Name", ""), states, children, parent,
                            texts.get("Description", ""))
                found.append(node)
                level.extend((child_name, child_path, node) for child_name, child_path in children
                             if child_path != "/org/a11y/atspi/null")
        return found

    def description(self, node):
        """What the node's description reads now (None once the node is gone)."""
        try:
            return self.bus.call(node.bus_name, node.path, PROPERTIES, "Get", "ss", (ACCESSIBLE, "Description"))[0]
        except DBusError:
            return None

    def actions(self, node):
        """The names of the actions assistive technology can take on the node (a button's press),
        in their order; empty once the node is gone."""
        try:
            return [name for name, _, _ in self.bus.call(node.bus_name, node.path, ACTION, "GetActions")[0]]
        except DBusError:
            return []

    def do_action(self, node, index):
        """Takes the node's action `index` as a screen reader does (its "activate"); whether the
        program says it was done."""
        return self.bus.call(node.bus_name, node.path, ACTION, "DoAction", "i", (index,))[0]

    def findings(self):
        """What a screen reader would meet wrongly: a control without a name of its own (a role
        that is operated, or anything a player can move the focus to), a button without an action
        to press it, and a name or description that carries direction isolation marks."""
        out = []
        nodes = self.nodes()
        for node in nodes:
            control = node.role in CONTROL_ROLES or (node.has(FOCUSABLE) and node.role not in CONTAINER_ROLES)
            # A text one can only read (a licence, release notes) is read out as its text.
            if node.role in ("text box", "text") and not node.has(EDITABLE):
                control = False
            if control and node.has(VISIBLE) and not node.inside_control() and _generic_name(node.name):
                out.append(f"{node.where()}: no accessible name")
            # A screen reader presses a button through its actions, as GTK's own offer "click" (a
            # menu button through the button it holds).
            if (node.role in BUTTON_ROLES and node.has(VISIBLE) and node.has(SENSITIVE) and not self.actions(node)
                    and not any(inner.role in BUTTON_ROLES and inner.within(node) and self.actions(inner)
                                for inner in nodes)):
                out.append(f"{node.where()}: a button without an action to press it")
            for what, text in (("name", node.name), ("description", node.description)):
                if any(mark in text for mark in ISOLATION_MARKS):
                    out.append(f"{node.where()}: its {what} {text!r} carries direction isolation marks")
        return out
