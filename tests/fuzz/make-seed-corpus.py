#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus (corpus/) from the parameter table: state
blobs the restore takes, odd ones it takes, and broken ones it refuses. The
files are kept in the repository; run this again after the table changes."""
import os
import random
import re
import struct

here = os.path.dirname(os.path.abspath(__file__))
table = os.path.join(here, "..", "..", "source", "processor", "ParameterList.def")
out = os.path.join(here, "corpus")

rows = re.findall(r'^PLAUVIX_PARAMETER \((\w+),\s*"[^"]*",\s*([-\d.]+)f,\s*([-\d.]+)f,\s*([-\d.]+)f,\s*([-\d.]+)f,\s*([-\d.]+)f\)',
                  open(table).read(), re.M)
assert len(rows) == 76, len(rows)

declaration = '<?xml version="1.0" encoding="UTF-8"?> '


def blob(text, length=None, encoding="utf-8"):
    data = text.encode(encoding)
    return struct.pack("<4si", b"VC2!", len(data) if length is None else length) + data + b"\0"


def tree(params, root="PARAMETERS"):
    return declaration + "<%s>%s</%s>" % (root, params, root)


def param(pid, value=None):
    return '<PARAM id="%s"/>' % pid if value is None else '<PARAM id="%s" value="%s"/>' % (pid, value)


def g(v):
    return ("%.6f" % v).rstrip("0").rstrip(".")


defaults = "".join(param(r[0], g(float(r[5]))) for r in rows)
middles = "".join(param(r[0], g((float(r[1]) + float(r[2])) / 2)) for r in rows)
whole = blob(tree(defaults))
rng = random.Random(1)

seeds = {
    "valid-defaults": whole,
    "valid-middle-values": blob(tree(middles)),
    "valid-subset": blob(tree(param("midVol", "-6") + param("mix", "50") + param("rightFlip", "1"))),
    "valid-empty-root": blob(declaration + "<PARAMETERS/>"),
    "valid-without-values": blob(tree(param("leftPan") + param("midFilterQ2"))),
    "valid-lowercase-root": blob(tree(param("output", "-3"), "parameters")),
    "valid-no-declaration": blob("<PARAMETERS>%s</PARAMETERS>" % param("input", "4")),
    "odd-out-of-range": blob(tree(param("mix", "1000") + param("width", "-5") + param("midFilterFreq1", "1e30"))),
    "odd-between-steps": blob(tree(param("midDistColor", "2.4") + param("midPhase", "0.7") + param("midVol", "1.234"))),
    "odd-not-numbers": blob(tree(param("midVol", "loud") + param("mix", "nan") + param("midPan", "inf")
                                 + param("rightPan", "-inf") + param("leftFilterFreq1", ""))),
    "odd-unknown-and-nested": blob(tree(param("volume", "3") + '<KNOB id="midVol" value="3"/>'
                                        + '<PARAM id="leftVol" value="5" x="y"><PARAM id="rightVol" value="5"/></PARAM>')),
    "odd-duplicates": blob(tree(param("sync", "0") + param("sync", "1"))),
    "odd-base64-value": blob(tree('<PARAM id="mix" base64:value="2.AAAA"/>')),
    # Without a '.' a "base64:" value is text, saved with references.
    "odd-text-named-like-a-block": blob(tree('<PARAM id="mix" value="5" base64:note="2>AAAA" base64:x="&#233;"/>')),
    "odd-length-beyond-whole-text": blob(tree(param("width", "33")), 100000),
    "odd-vst3-component-state": whole + b"\0" * 8 + b"JUCEPrivateData",
    "refused-empty": b"",
    "refused-header-only": whole[:8],
    "refused-wrong-magic": b"VC3!" + whole[4:],
    "refused-length-zero": whole[:4] + struct.pack("<i", 0) + whole[8:],
    "refused-length-negative": whole[:4] + struct.pack("<i", -1) + whole[8:],
    "refused-data-cut-off": whole[: len(whole) // 2],
    "refused-cut-last-tag": whole[:4] + struct.pack("<i", len(whole) - 10) + whole[8:],
    "refused-other-root": blob(tree(param("mix", "1"), "PARAMETERSX")),
    "refused-not-xml": blob("PARAMETERS mix=1"),
    "refused-random": bytes(rng.randrange(256) for _ in range(300)),
    # The parser recurses once per level: deep enough to overflow its stack
    # without the nesting bound, and within the fuzzer's -max_len.
    "refused-deep-nesting": blob(tree(param("width", "20") + "<a>" * 30000 + "</a>" * 30000)),
    "refused-deep-nesting-in-a-reference": blob(tree("&" + "<a>" * 30000 + ";")),
    # An instruction then text inside an element sends the parser round for ever.
    "refused-instruction-loop": blob(tree("<?x?>a")),
    "refused-instruction-loop-after-param": blob(tree(param("width", "20") + "<?pi?>x")),
    # Each '&' without a ';' makes the parser read the rest of the text.
    "refused-stray-ampersands": blob(tree("&" * 50000)),
    "refused-block-negative-size": blob(tree('<PARAM id="mix" base64:value="-5."/>')),
    "refused-many-names": blob(tree('<PARAM id="mix" value="1"%s/>' % "".join(' n%d=""' % i for i in range(5000)))),
    "odd-markup-in-text": blob(declaration + '<!-- <a> --><PARAMETERS><PARAM <!-- c --> id="midVol" value="-6" note="<a>&amp;&#60;"/>'
                               '<![CDATA[<a><?x?>]]>text &amp; more</PARAMETERS><?x?>after'),
    "refused-not-utf8": blob('<?x' + '\xff' * 120 + 'ml version="1.0" encoding="UTF-8"?> <PARAMETERS>'
                             + param("width", "33") + '</PARAMETER\xc0S>', None, "latin-1"),
}

# Seeds written by hand (inputs a long fuzzing run found) stay as they are.
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name + ".blob"), "wb") as f:
        f.write(data)
print("wrote %d seeds to %s" % (len(seeds), out))
