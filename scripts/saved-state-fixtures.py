#!/usr/bin/env python3
"""Saves the fixtures of tests/data/saved-states with one build of the plug-in.

    scripts/saved-state-fixtures.py HOST MODULE COMMIT [RESAVE_HOST]

HOST is that build's plauvix-host, MODULE its Plauvix.vst3 and COMMIT the
short commit it was built from, which ends each fixture's name. RESAVE_HOST,
by default HOST, is the host that restores and saves again (see below); any
build's will do, since the module does the restore and the save. The host
saves the module's state as a host keeps it in a project; the plug-in's own
blob is cut out of that and kept as KIND-COMMIT.state:

  defaults              a new instance
  minimum, maximum      every parameter at the start or end of its range
  many-digits           values between steps, whose text has many digits
  references-non-ascii  references-non-ascii.input.xml restored into the
                        module and saved again by it

The last needs a host that saves again after a load: plauvix-host state
--load with PLAUVIX_RESAVE_TO=FILE in its environment, which then also takes
its locale from the environment, as a desktop host does (README.md there says
how). It runs under LC_ALL=C.UTF-8; the C locale's result is only reported.

After adding fixtures, record their expectations as
tests/SavedStateHistoryTest.cpp says.
"""

import os
import re
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
FIXTURES = os.path.join(SOURCE, "tests", "data", "saved-states")

# JUCE's MemoryBlock base64: its own alphabet, six bits at a time from the
# bytes taken as one little-endian bit string, after "SIZE.".
ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
MAGIC = b"VC2!"
COMPONENT = re.compile(rb"(<IComponent>)([^<]*)(</IComponent>)")

IN_BETWEEN = [
    "Width=33.333", "Mid Vol=-3.25", "Mid Pan=12.345", "Mid Filter=2",
    "Mid Filter Freq 1=1234.567", "Mid Filter Q 1=0.7071", "Mid Filter Gain 1=-3.25",
    "Mid Filter Freq 2=87.65", "Mid Filter Q 2=17.99", "Mid Filter Gain 2=0.01",
    "Left Vol=-0.07", "Left Pan=-12.34", "Left Filter Freq 3=4567.89", "Left Filter Q 3=1.41",
    "Left Distort Color=3", "Left Distort Gain=7.77", "Right Filter Freq 4=15432.1",
    "Right Filter Q 4=0.33", "Right Filter Gain 4=23.99", "Right Compress Type=1",
    "Right Compress Gain=11.11", "Input=-0.01", "Mix=66.67", "Output=-23.99",
]


def decode(text):
    size_text, data = text.strip().split(".", 1)
    size = int(size_text)
    bits = 0
    for i, char in enumerate(data):
        bits |= ALPHABET.index(char) << (6 * i)
    return (bits & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def encode(data):
    bits = int.from_bytes(data, "little")
    num_chars = (len(data) * 8 + 5) // 6
    return "%d.%s" % (len(data), "".join(ALPHABET[(bits >> (6 * i)) & 63] for i in range(num_chars)))


def unwrap(blob):
    """The blob up to its zero byte: the VST3 wrapper may append data of its own."""
    if blob[:4] != MAGIC:
        raise SystemExit("not a VC2! blob")
    (length,) = struct.unpack_from("<I", blob, 4)
    if len(blob) < 8 + length + 1 or blob[8 + length] != 0:
        raise SystemExit("blob shorter than its length field says")
    return blob[: 8 + length + 1]


def wrap(text):
    return MAGIC + struct.pack("<I", len(text)) + text + b"\0"


def plugin_blob(host_state):
    match = COMPONENT.search(unwrap(host_state)[8:-1])
    if match is None:
        raise SystemExit("no IComponent data in the saved state")
    return unwrap(decode(match.group(2).decode("ascii")))


def host_state_holding(blob, template):
    text = unwrap(template)[8:-1]
    return wrap(COMPONENT.sub(lambda m: m.group(1) + encode(blob).encode("ascii") + m.group(3), text, count=1))


def parameters():
    """(display name, start, end) in host order."""
    rows = re.findall(r'PLAUVIX_PARAMETER \(\w+,\s*"([^"]+)",\s*([-0-9.]+)f,\s*([-0-9.]+)f',
                      open(os.path.join(SOURCE, "source", "processor", "ParameterList.def")).read())
    return [(name, start, end) for name, start, end in rows]


def save(host, module, settings, work):
    path = os.path.join(work, "saved")
    args = [host, "state", module, "--save", path]
    for setting in settings:
        args += ["--set", setting]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    return open(path, "rb").read()


def resave(host, module, blob, template, work, locale):
    loaded = os.path.join(work, "to-load")
    saved = os.path.join(work, "resaved")
    open(loaded, "wb").write(host_state_holding(blob, template))
    env = dict(os.environ, PLAUVIX_RESAVE_TO=saved, LC_ALL=locale, LANG=locale)
    subprocess.run([host, "state", module, "--load", loaded], check=True, stdout=subprocess.DEVNULL, env=env)
    return plugin_blob(open(saved, "rb").read())


def main(args):
    if len(args) not in (3, 4):
        raise SystemExit(__doc__)
    host, module, commit = args[:3]
    resave_host = args[3] if len(args) == 4 else host
    table = parameters()
    assert len(table) == 76, len(table)

    with tempfile.TemporaryDirectory() as work:
        defaults = save(host, module, [], work)
        states = {
            "defaults": plugin_blob(defaults),
            "minimum": plugin_blob(save(host, module, ["%s=%s" % (n, s) for n, s, _ in table], work)),
            "maximum": plugin_blob(save(host, module, ["%s=%s" % (n, e) for n, _, e in table], work)),
            "many-digits": plugin_blob(save(host, module, IN_BETWEEN, work)),
        }
        text = open(os.path.join(FIXTURES, "references-non-ascii.input.xml"), "rb").read().rstrip(b"\n")
        states["references-non-ascii"] = resave(resave_host, module, wrap(text), defaults, work, "C.UTF-8")
        in_c = resave(resave_host, module, wrap(text), defaults, work, "C")
        print("references-non-ascii in the C locale: %s" % (
            "the same" if in_c == states["references-non-ascii"] else
            "the defaults (blob refused)" if in_c == states["defaults"] else "something else"))

    for kind, blob in states.items():
        path = os.path.join(FIXTURES, "%s-%s.state" % (kind, commit))
        open(path, "wb").write(blob)
        print("%s: %d bytes" % (path, len(blob)))


if __name__ == "__main__":
    main(sys.argv[1:])
