#!/usr/bin/env python3
"""Writes the component-state fuzzer's seed corpus (component-corpus/): VST3
component states as the framework's wrapper writes them (the plug-in's blob,
then 8 zero bytes, the private value tree, its size as a little-endian 64-bit
number and "JUCEPrivateData"), and states whose trailer has sizes, counts,
values and nesting at and beyond every edge. The trees are written byte by
byte the way ValueTree::writeToStream and var::writeToStream write them; the
fuzzer checks at start-up that the wrapper's own save ends with exactly the
trailer written here for its Bypass. The files are kept in the repository;
run this again after the parameter table changes."""
import os
import struct

from parameter_table import rows

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "component-corpus")

IDENTIFIER = b"JUCEPrivateData"
INT_MAX = 0x7fffffff


def plugin_blob(params):
    """The plug-in's blob as it saves one: magic, text length, text, zero byte."""
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n\n<PARAMETERS>\n'
            + "".join('  <PARAM id="%s" value="%s"/>\n' % p for p in params) + "</PARAMETERS>\n").encode()
    return b"VC2!" + struct.pack("<I", len(text)) + text + b"\0"


def g(v):
    return repr(float(v))


full_blob = plugin_blob([(r[0], g(r[5])) for r in rows])
small_blob = plugin_blob([("width", "33.0"), ("mix", "50.0")])


# The stream writer's pieces (OutputStream, var, ValueTree).
def compressed(n):
    magnitude = abs(n)
    data = b""
    while magnitude > 0:
        data += bytes([magnitude & 0xff])
        magnitude >>= 8
    return bytes([len(data) | (0x80 if n < 0 else 0)]) + data


def string(s):
    return (s.encode() if isinstance(s, str) else s) + b"\0"


def var_bool(b):
    return compressed(1) + bytes([2 if b else 3])


def var_int(n):
    return compressed(5) + b"\x01" + struct.pack("<i", n)


def var_int64(n):
    return compressed(9) + b"\x06" + struct.pack("<q", n)


def var_double(d):
    return compressed(9) + b"\x04" + struct.pack("<d", d)


def var_string(s):
    data = string(s)
    return compressed(len(data) + 1) + b"\x05" + data


def var_binary(data):
    return compressed(len(data) + 1) + b"\x08" + data


def var_array(items):
    body = compressed(len(items)) + b"".join(items)
    return compressed(len(body) + 1) + b"\x07" + body


def var_undefined():
    return compressed(1) + b"\x09"


def var_void():
    return compressed(0)


def tree(properties, children=(), type_name="JUCEPrivateData"):
    return (string(type_name) + compressed(len(properties))
            + b"".join(string(name) + value for name, value in properties)
            + compressed(len(children)) + b"".join(children))


def private(bypass):
    return tree([("Bypass", var_bool(bypass))])


def trailer(tree_bytes, size=None, zeros=b"\0" * 8):
    return zeros + tree_bytes + struct.pack("<Q", len(tree_bytes) if size is None else size) + IDENTIFIER


def state(tree_bytes, blob=small_blob, **kwargs):
    return blob + trailer(tree_bytes, **kwargs)


seeds = {
    "valid-bypass-on": full_blob + trailer(private(True)),
    "valid-bypass-off": full_blob + trailer(private(False)),
    "valid-small-bypass-on": state(private(True)),
    "valid-small-bypass-off": state(private(False)),
    "valid-no-trailer": full_blob,
    "valid-trailer-only": trailer(private(True)),
    "valid-empty-private-tree": state(tree([])),
    "odd-two-trailers": state(private(False), blob=small_blob + trailer(private(True))),
    "odd-zeros-not-zero": state(private(True), zeros=b"\x01" * 8),
    "odd-blob-cut-by-the-trailer": full_blob[:-40] + trailer(private(True)),
    "odd-other-tree-type": state(tree([("Bypass", var_bool(True))], type_name="Other")),
    "odd-empty-tree-type": state(tree([("Bypass", var_bool(True))], type_name="")),
    "odd-bypass-twice": state(tree([("Bypass", var_bool(True)), ("Bypass", var_bool(False))])),
    "odd-bypass-after-others": state(tree([("a", var_int(1)), ("b", var_string("x")), ("Bypass", var_bool(True))])),
    "odd-bypass-in-a-child": state(tree([], [tree([("Bypass", var_bool(True))], type_name="c")])),
    "odd-empty-property-name": state(tree([("", var_bool(True)), ("Bypass", var_bool(True))])),
    "odd-bytes-after-the-tree": state(private(True) + b"\x01\x02\x03"),
    "odd-bad-compressed-int": state(string("JUCEPrivateData") + b"\x05\x01\x00\x00\x00\x00" + string("Bypass") + var_bool(True) + b"\0"),
}

# Sizes at and around the edges: nothing, one short and one over of the tree,
# the tree spanning everything before it (blob included, with and without
# room for its 8 bytes), and sizes that wrap when added to the rest.
tree_bytes = private(True)
edge_sizes = {
    "0": 0,
    "one-short": len(tree_bytes) - 1,
    "one-over": len(tree_bytes) + 1,
    "9-over": len(tree_bytes) + 9,
    "fits-everything": len(small_blob) + len(tree_bytes),
    "one-beyond-everything": len(small_blob) + len(tree_bytes) + 1,
    "beyond-the-8-bytes": len(small_blob) + len(tree_bytes) + 8,
    "2^31": 1 << 31,
    "2^32": 1 << 32,
    "2^32+100": (1 << 32) + 100,
    "2^63": 1 << 63,
    "2^64-1": (1 << 64) - 1,
    "2^64-23": (1 << 64) - 23,
}
for name, size in edge_sizes.items():
    seeds["size-" + name] = state(tree_bytes, size=size)
seeds["size-fits-with-no-blob"] = trailer(tree_bytes)
seeds["size-7-of-8-zeros"] = b"\0" * 7 + tree_bytes + struct.pack("<Q", len(tree_bytes) + 1) + IDENTIFIER
seeds["size-only-the-identifier"] = IDENTIFIER
seeds["size-field-and-identifier"] = struct.pack("<Q", 0) + IDENTIFIER


# Each count at 0, 1 and the largest int, and negative, with nothing after it:
# the property count, a var's size, an array's length, the children count.
def counts(name, make):
    for label, n in (("0", 0), ("1", 1), ("max", INT_MAX), ("minus-1", -1)):
        seeds["count-%s-%s" % (name, label)] = state(make(n))


counts("properties", lambda n: string("JUCEPrivateData") + compressed(n) + string("Bypass") + var_bool(True))
counts("var-size", lambda n: string("JUCEPrivateData") + compressed(1) + string("Bypass") + compressed(n) + b"\x05" + b"1\0" + b"\0")
counts("binary-size", lambda n: string("JUCEPrivateData") + compressed(1) + string("Bypass") + compressed(n) + b"\x08" + b"\0")
counts("array-length", lambda n: string("JUCEPrivateData") + compressed(1) + string("Bypass")
       + compressed(INT_MAX) + b"\x07" + compressed(n) + var_bool(True) + b"\0")
counts("children", lambda n: string("JUCEPrivateData") + compressed(1) + string("Bypass") + var_bool(True) + compressed(n)
       + tree([], type_name="c"))
# The smallest int, whose negation the stream reader cannot hold.
seeds["count-properties-min-int"] = state(string("JUCEPrivateData") + b"\x84\x00\x00\x00\x80" + string("Bypass") + var_bool(True) + b"\0")

# Every var marker as the Bypass value, with its own size and with sizes that
# do not fit it, and markers no writer uses.
values = {
    "void": var_void(),
    "int-1": var_int(1),
    "int-0": var_int(0),
    "int-minus-1": var_int(-1),
    "bool-true": var_bool(True),
    "bool-false": var_bool(False),
    "double-1": var_double(1.0),
    "double-half": var_double(0.5),
    "double-nan": var_double(float("nan")),
    "double-inf": var_double(float("inf")),
    "string-1": var_string("1"),
    "string-true": var_string("true"),
    "string-0": var_string("0"),
    "string-long": var_string("1" * 100000),
    "int64-1": var_int64(1),
    "int64-min": var_int64(-(1 << 63)),
    "array-empty": var_array([]),
    "array-true": var_array([var_bool(True)]),
    "array-nested": var_array([var_array([var_array([var_bool(True)])])]),
    "binary-empty": var_binary(b""),
    "binary-1": var_binary(b"\x01"),
    "undefined": var_undefined(),
    "marker-0": compressed(2) + b"\x00\x01",
    "marker-10": compressed(2) + b"\x0a\x01",
    "marker-255": compressed(2) + b"\xff\x01",
    "int-size-2": compressed(2) + b"\x01\x01",
    "double-size-3": compressed(3) + b"\x04\x00\x00",
    "bool-size-9": compressed(9) + b"\x02" + b"\0" * 8,
    "array-size-short": compressed(2) + b"\x07" + compressed(1) + var_bool(True),
}
for name, value in values.items():
    seeds["value-" + name] = state(tree([("Bypass", value)]))

# Deep nesting (one level is what the wrapper writes), whole and cut short.
deep = 150000
nested = b"".join(string("c") + compressed(0) + compressed(1) for _ in range(deep)) + string("c") + compressed(0) + compressed(0)
seeds["nesting-150000"] = state(string("JUCEPrivateData") + compressed(1) + string("Bypass") + var_bool(True) + compressed(1) + nested)
seeds["nesting-150000-cut-short"] = state(string("JUCEPrivateData") + compressed(1) + string("Bypass") + var_bool(True)
                                          + compressed(1) + nested[: len(nested) // 2])
seeds["nesting-arrays-100000"] = state(tree([("Bypass", b"".join(compressed(INT_MAX) + b"\x07" + compressed(1) for _ in range(100000))
                                                        + var_bool(True))]))

# Long and many property names.
seeds["name-100000-bytes"] = state(tree([("n" * 100000, var_bool(True)), ("Bypass", var_bool(True))]))
seeds["names-70000-distinct"] = state(tree([("n%d" % i, var_void()) for i in range(70000)] + [("Bypass", var_bool(True))]))

os.makedirs(out, exist_ok=True)
for name in os.listdir(out):
    if name.endswith(".state") and not name.startswith("regression-"):
        os.remove(os.path.join(out, name))
for name, data in seeds.items():
    with open(os.path.join(out, name + ".state"), "wb") as f:
        f.write(data)
print("wrote %d seeds to %s" % (len(seeds), out))
